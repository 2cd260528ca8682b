// A JSON-RPC client for the tests: one keep-alive HTTP connection to a server on loopback.
#pragma once

#include "objv/wire/json.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Client;
}

namespace objv::server::testing {

struct HttpReply {
    int status = 0; // 0 when the connection failed
    std::string body;
};

class RpcClient {
public:
    RpcClient(const std::string& host, int port);
    ~RpcClient();

    // Posts a request for `method` and reads the reply; a transport failure becomes an error.
    wire::RpcResponse call(std::string_view method, nlohmann::json params);
    HttpReply post(const std::string& path, const std::string& body,
                   const std::string& content_type = std::string(wire::json_content_type));
    HttpReply get(const std::string& path);

    // Signs in at the server's login endpoint; on success every later request carries the
    // session as "Authorization: Bearer TOKEN". Returns the login reply.
    HttpReply sign_in(const std::string& user, const std::string& password);
    // Sends this token from now on (empty: none).
    void set_token(std::string token) { token_ = std::move(token); }
    const std::string& token() const { return token_; }
    // Sends this header with every later request (an empty value: no longer).
    void set_header(std::string name, std::string value);

private:
    std::unique_ptr<httplib::Client> http_;
    int next_id_ = 1;
    std::string token_;
    std::vector<std::pair<std::string, std::string>> headers_;
};

} // namespace objv::server::testing

// A JSON-RPC client for the tests: one keep-alive HTTP connection to a server on loopback.
#pragma once

#include "objv/wire/json.hpp"

#include <memory>
#include <string>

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
    HttpReply post(const std::string& path, const std::string& body);
    HttpReply get(const std::string& path);

private:
    std::unique_ptr<httplib::Client> http_;
    int next_id_ = 1;
};

} // namespace objv::server::testing

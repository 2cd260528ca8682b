/*
 * Sends JSON-RPC calls and plain HTTP requests over one client connection and turns transport
 * failures into values a test can check. call() wraps its method and parameters in a request and
 * goes through post(), as does sign_in(), whose token post() then adds to later requests. A status
 * of 0 marks a request that got no reply.
 */
#include "support/rpc_client.hpp"

#include "objv/wire/sign_in.hpp"

#include <httplib.h>

#include <csignal>

namespace objv::server::testing {

RpcClient::RpcClient(const std::string& host, int port)
    : http_(std::make_unique<httplib::Client>(host, port)) {
    // The client library writes without MSG_NOSIGNAL: a server that answers a request before
    // its body is sent and closes (a 413) must give the test a failed post, not a SIGPIPE.
    static const bool sigpipe_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipe_ignored;
    // Without it each call waits for the server's delayed ACK.
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive(true);
    http_->set_read_timeout(60, 0);
}

RpcClient::~RpcClient() = default;

// Only status 0 is turned into an error here; with any other status, the body is parsed as a
// JSON-RPC response, so an error status does not stop it.
wire::RpcResponse RpcClient::call(std::string_view method, nlohmann::json params) {
    const int id = next_id_++;
    HttpReply reply =
        post(std::string(wire::rpc_path), wire::dump_wire(wire::make_request(id, method, params)));
    if (reply.status == 0) {
        wire::RpcResponse r;
        r.error = wire::RpcError{wire::rpc_code::internal_error, "no connection"};
        return r;
    }
    return wire::parse_response_body(reply.body);
}

void RpcClient::set_header(std::string name, std::string value) {
    // Dropping the old entry first makes a repeated name replace its value; names are compared
    // with case.
    std::erase_if(headers_, [&](const auto& h) { return h.first == name; });
    if (!value.empty())
        headers_.emplace_back(std::move(name), std::move(value));
}

HttpReply RpcClient::post(const std::string& path, const std::string& body,
                          const std::string& content_type) {
    httplib::Headers headers(headers_.begin(), headers_.end());
    if (!token_.empty())
        headers.emplace("Authorization", "Bearer " + token_);
    auto res = http_->Post(path, headers, body, content_type);
    if (!res)
        return {};
    return {res->status, res->body};
}

HttpReply RpcClient::get(const std::string& path) {
    auto res = http_->Get(path);
    if (!res)
        return {};
    return {res->status, res->body};
}

HttpReply RpcClient::sign_in(const std::string& user, const std::string& password) {
    HttpReply r = post(std::string(wire::login_path),
                       nlohmann::json{{"usuario", user}, {"senha", password}}.dump());
    // A refused sign-in leaves the earlier token in place. A 200 reply without a "token" string
    // throws.
    if (r.status == 200)
        token_ = nlohmann::json::parse(r.body).at("token").get<std::string>();
    return r;
}

} // namespace objv::server::testing

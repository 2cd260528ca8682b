#include "objv/host/server_post.hpp"

#include "http_client.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

#include <strings.h>

#include <chrono>
#include <thread>

namespace objv::host {

namespace {

// A refusal's body is a short JSON-RPC error: more than this is not one.
constexpr std::size_t max_refusal_bytes = 1024 * 1024;

ServerReply send(const std::string& target, const std::string& body,
                 const std::string& content_type, int timeout_seconds, const BodySink* sink) {
    const ShellConfig& c = shell_config();
    auto client = detail::make_http_client(c.server_host, c.server_port, timeout_seconds);
    ServerReply out;
    bool answered = false; // the server's status line came, so any failure came after it
    auto post = [&] {
        httplib::Request req;
        req.method = "POST";
        req.path = target;
        req.body = body;
        req.headers.emplace("Content-Type", content_type);
        if (const std::string& token = server_sign_in().token(); !token.empty())
            req.headers.emplace("Authorization", "Bearer " + token);
        out.body.clear();
        answered = false;
        int status = 0;
        if (sink) {
            req.response_handler = [&](const httplib::Response& r) {
                status = r.status;
                answered = true;
                return true;
            };
            req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t,
                                       std::uint64_t) {
                if (status == 200)
                    return (*sink)(std::string_view(data, n));
                if (out.body.size() + n > max_refusal_bytes)
                    return false;
                out.body.append(data, n);
                return true;
            };
        }
        return client->send(req);
    };
    auto res = post();
    if (res && res->status == 401) {
        const auto refusal = wire::parse_response_body(sink ? out.body : res->body);
        if (!refusal.ok() && refusal.error->code == wire::rpc_code::unauthorized &&
            server_sign_in().sign_in_interactively(refusal.error->message))
            res = post();
    }
    // A server busy with other files, or at its connection limit, answers 503 before it reads
    // anything and asks to try again in a moment: the shell does, a few times, before saying so
    // (a job that has just sent its last byte may still hold its place for an instant).
    for (const int wait_ms : {200, 500, 1000}) {
        if (!res || res->status != 503)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        res = post();
    }
    if (!res) {
        out.body.clear();
        out.error = answered ? std::string("A resposta do servidor de aplicação foi interrompida.")
                             : "Não foi possível falar com o servidor de aplicação (" +
                                   c.server_host + ":" + std::to_string(c.server_port) + ").";
        return out;
    }
    out.status = res->status;
    if (!sink)
        out.body = res->body;
    for (const auto& [name, value] : res->headers)
        out.headers.emplace_back(name, value);
    return out;
}

} // namespace

std::string ServerReply::header(std::string_view name) const {
    for (const auto& [n, value] : headers)
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0)
            return value;
    return {};
}

ServerReply post_to_server(const std::string& target, const std::string& body,
                           const std::string& content_type, int timeout_seconds) {
    return send(target, body, content_type, timeout_seconds, nullptr);
}

ServerReply post_to_server(const std::string& target, const std::string& body,
                           const std::string& content_type, int timeout_seconds,
                           const BodySink& sink) {
    return send(target, body, content_type, timeout_seconds, &sink);
}

} // namespace objv::host

#include "objv/host/server_post.hpp"

#include "http_client.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

namespace objv::host {

ServerReply post_to_server(const std::string& target, const std::string& body,
                           const std::string& content_type, int timeout_seconds) {
    const ShellConfig& c = shell_config();
    auto client = detail::make_http_client(c.server_host, c.server_port, timeout_seconds);
    auto post = [&] {
        httplib::Headers headers;
        if (const std::string& token = server_sign_in().token(); !token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return client->Post(target, headers, body, content_type);
    };
    auto res = post();
    if (res && res->status == 401) {
        const auto refusal = wire::parse_response_body(res->body);
        if (!refusal.ok() && refusal.error->code == wire::rpc_code::unauthorized &&
            server_sign_in().sign_in_interactively(refusal.error->message))
            res = post();
    }
    ServerReply out;
    if (!res) {
        out.error = "Não foi possível falar com o servidor de aplicação (" + c.server_host + ":" +
                    std::to_string(c.server_port) + ").";
        return out;
    }
    out.status = res->status;
    out.body = res->body;
    return out;
}

} // namespace objv::host

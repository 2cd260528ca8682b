#include "import_route_reply.hpp"

#include "objv/host/server_post.hpp"
#include "objv/wire/json.hpp"

namespace objv::shell {

ImportRouteReply post_to_import_route(const std::string& target, const std::string& bytes) {
    ImportRouteReply out;
    const host::ServerReply reply =
        host::post_to_server(target, bytes, "application/octet-stream", 3600);
    if (reply.status == 0) {
        out.failure = "Nada foi importado: " + reply.error;
        return out;
    }
    out.answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (reply.status != 200 || !out.answer.is_object() || !out.answer.contains("aceito")) {
        const wire::RpcResponse refusal = wire::parse_response_body(reply.body);
        out.failure = "Nada foi importado: " +
                      (refusal.error ? refusal.error->message
                                     : "resposta inesperada do servidor de aplicação.");
    }
    return out;
}

} // namespace objv::shell

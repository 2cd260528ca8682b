// A file sent to one of a server's import routes, and the route's answer read back.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace objv::shell {

// The object a route answers for a file it checked (`aceito`, `relatorio`, counts), or, with
// `failure` set, why there is none: "Nada foi importado: " and the reason.
struct ImportRouteReply {
    nlohmann::json answer;
    std::string failure;
};

ImportRouteReply post_to_import_route(const std::string& target, const std::string& bytes);

} // namespace objv::shell

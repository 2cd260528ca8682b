// The wire form of server call arguments (private to the host).
#pragma once

#include "objv/host/connection.hpp"

#include <nlohmann/json.hpp>

namespace objv::host::detail {

// The positional params array of a JSON-RPC call.
nlohmann::json args_to_json(const std::vector<ServerArg>& args);

} // namespace objv::host::detail

// Signing in to a server that requires it: the two small endpoints beside the JSON-RPC one, and
// how a call without a valid session is refused.
//
// POST /login   {"usuario":"ana","senha":"..."}
//   200 {"token":"...","usuario":"ana","perfil":"planejador","ocioso_segundos":28800,
//        "filiais":[{"codigo":"0001","nome":"Filial Um"}]}   (every branch for an administrator)
//   401 a JSON-RPC error "Usuário ou senha inválidos."; 429 after repeated failures.
// POST /logout  with the session's "Authorization: Bearer TOKEN": 200 {} and the token is gone.
// Every JSON-RPC call carries "Authorization: Bearer TOKEN"; a missing, unknown or expired one
// gets HTTP 401 with a JSON-RPC error of code `unauthorized`.
#pragma once

#include <string_view>

namespace objv::wire {

inline constexpr std::string_view login_path = "/login";
inline constexpr std::string_view logout_path = "/logout";

namespace rpc_code {
inline constexpr int unauthorized = -32001; // no valid session: sign in again
} // namespace rpc_code

inline constexpr std::string_view session_invalid_message =
    "Sessão expirada ou inválida. Entre novamente.";
inline constexpr std::string_view bad_credentials_message = "Usuário ou senha inválidos.";

} // namespace objv::wire

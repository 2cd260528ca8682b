// The stores' web panel at /painel: its pages, its sign-in kept in a cookie, and its read-only
// JSON API, which other systems call with a bearer token (docs/panel-api.md).
//
// Every data reply is for the caller's branches only (the checks of access.hpp), carries
// `Cache-Control: no-store`, and every reply of the panel a strict Content-Security-Policy. The
// session is the shells' own: the token of Gatekeeper::sign_in, here in an HttpOnly,
// SameSite=Strict cookie (Secure under TLS) whose path is the panel's, so the browser sends it
// nowhere else and the server takes it nowhere else.
#pragma once

#include "access/gatekeeper.hpp"
#include "../http/http.hpp"
#include "storage/storage.hpp"

#include <string>
#include <string_view>

namespace objv::server::panel {

inline constexpr std::string_view root = "/painel";
inline constexpr std::string_view sign_in_path = "/painel/entrar";
inline constexpr std::string_view sign_out_path = "/painel/sair";
inline constexpr std::string_view api_prefix = "/painel/api/";
inline constexpr std::string_view cookie_name = "objv_painel";

// The Authorization a request stands for: its own header, or on the panel's paths the session
// cookie as "Bearer TOKEN"; empty when neither.
std::string authorization_of(const http::Request& req);

// The panel's routes, on a server with sign-in.
void add_routes(http::Router& router, Storage& storage, Gatekeeper& gatekeeper, Clock clock);

// On a server without sign-in there is nobody to show branches to: /painel says so.
void add_unavailable(http::Router& router);

} // namespace objv::server::panel

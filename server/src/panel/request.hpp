// The small pieces of HTTP the panel reads and writes: query values, cookies and the headers of
// its replies.
#pragma once

#include "../http/http.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace objv::server::panel {

// The decoded value of `name` in the request's query ("/p?a=1&b=x%20y"); nullopt when absent.
std::optional<std::string> query_value(std::string_view target, std::string_view name);

// The value of cookie `name` in a Cookie header ("a=1; b=2"), empty when absent.
std::string cookie_value(std::string_view header, std::string_view name);

// The headers every reply of the panel carries; `data`: a reply with someone's figures, which
// no cache may keep.
void add_security_headers(http::Response& res, bool data);

// The Content-Security-Policy of every reply of the panel: only its own files, no inline
// script or style, no framing.
inline constexpr std::string_view content_security_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

} // namespace objv::server::panel

// The percent-escapes of a database URL's parts ("p%40ss" is "p@ss"), for every engine's URL.
#pragma once

#include <string>
#include <string_view>

namespace objv::server {

namespace detail {
inline int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace detail

// percent_decode() — Each "%XY" of two hex digits as its byte; anything else as it stands.
inline std::string percent_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && detail::hex_digit(s[i + 1]) >= 0 &&
            detail::hex_digit(s[i + 2]) >= 0) {
            out +=
                static_cast<char>(detail::hex_digit(s[i + 1]) * 16 + detail::hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace objv::server

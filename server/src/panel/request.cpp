/*
 * Picks single values out of a request's query string and Cookie header, and adds the panel's
 * fixed headers to a response. Both lookups walk the text as views, pair by pair, and the first
 * pair with the wanted name wins.
 */
#include "request.hpp"

#include "storage/url_text.hpp"

namespace objv::server::panel {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Names are compared as they arrive, without decoding. A name present without an equals sign
// yields an empty text to decode, whereas an absent name gives nullopt.
std::optional<std::string> query_value(std::string_view target, std::string_view name) {
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name) {
            std::string value(eq == std::string_view::npos ? std::string_view()
                                                           : pair.substr(eq + 1));
            // Plus signs become spaces before percent decoding, so an encoded plus survives:
            // "a%2Bb+c" becomes "a+b c".
            for (char& ch : value)
                if (ch == '+')
                    ch = ' ';
            return percent_decode(value);
        }
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

std::string cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t semi = header.find(';');
        const std::string_view pair = trim(header.substr(0, semi));
        const std::size_t eq = pair.find('=');
        // Only the first equals sign separates name from value, so a value may contain more of
        // them.
        if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name)
            return std::string(trim(pair.substr(eq + 1)));
        if (semi == std::string_view::npos)
            break;
        header.remove_prefix(semi + 1);
    }
    return {};
}

// The headers are appended, not replaced, so calling this twice on one response would repeat them.
void add_security_headers(http::Response& res, bool data) {
    res.headers.emplace_back("Content-Security-Policy", std::string(content_security_policy));
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    res.headers.emplace_back("X-Frame-Options", "DENY");
    res.headers.emplace_back("Referrer-Policy", "no-referrer");
    // The pages themselves hold nothing of anyone, but must follow a new server at once.
    res.headers.emplace_back("Cache-Control", data ? "no-store" : "no-cache");
}

} // namespace objv::server::panel

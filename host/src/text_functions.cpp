// Text helpers of the host: blank tests and the left fill of codes and day numbers.
#include "objv/host/functions.hpp"

namespace objv::host {

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}
} // namespace

bool EmptyString(std::string_view text) {
    return trimmed(text).empty();
}

std::string Ajusta(std::string_view text, int width) {
    auto t = trimmed(text);
    // A blank text stays empty, so that a missing code is still seen as missing by the checks
    // that follow.
    if (t.empty())
        return {};
    std::string out(t);
    if (static_cast<int>(out.size()) < width)
        out.insert(0, static_cast<std::size_t>(width) - out.size(), '0');
    return out;
}

} // namespace objv::host

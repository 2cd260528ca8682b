// Text helpers of the host: blank tests, the left fill of codes and day numbers, and lists.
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

std::vector<std::string> split_list(std::string_view list, char separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        auto end = list.find(separator, start);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > start)
            items.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

} // namespace objv::host

#include "objv/screens/plan_text.hpp"

#include "objv/toolkit/number_entry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace objv::planning {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> items(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t to = std::min(text.find(';', from), text.size());
        out.push_back(trimmed(text.substr(from, to - from)));
        from = to + 1;
    }
    return out;
}

} // namespace

std::optional<double> parse_amount(std::string_view text) {
    return objv::tk::read_typed_number(text).value;
}

std::optional<std::vector<double>> parse_weights(std::string_view text) {
    std::vector<double> out;
    for (std::string_view item : items(text)) {
        const auto v = parse_amount(item);
        if (!v || *v < 0)
            return std::nullopt;
        out.push_back(*v);
    }
    if (out.size() != 7)
        return std::nullopt;
    return out;
}

std::optional<std::vector<unsigned>> parse_closed_days(std::string_view text, unsigned last_day) {
    std::vector<unsigned> out;
    if (trimmed(text).empty())
        return out;
    std::set<unsigned> seen;
    for (std::string_view item : items(text)) {
        unsigned d = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), d);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || d < 1 ||
            d > last_day || !seen.insert(d).second)
            return std::nullopt;
        out.push_back(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> parse_typed_shares(std::string_view text) {
    std::string out;
    if (trimmed(text).empty())
        return out;
    std::set<std::string_view> seen;
    for (std::string_view item : items(text)) {
        const auto slash = item.find('/'), eq = item.find('=');
        if (slash != 4 || eq == std::string_view::npos || eq <= slash + 1)
            return std::nullopt;
        const std::string_view store = trimmed(item.substr(slash + 1, eq - slash - 1));
        const auto v = parse_amount(item.substr(eq + 1));
        if (store.empty() || !v || *v < 0 || *v > 100 || !seen.insert(item.substr(0, eq)).second)
            return std::nullopt;
        char number[32];
        const auto end = std::to_chars(number, number + sizeof number, *v).ptr;
        out.append(out.empty() ? "" : ";")
            .append(item.substr(0, 5))
            .append(store)
            .append("=")
            .append(number, end);
    }
    return out;
}

std::string_view weekday_abbreviation(unsigned sunday_first) {
    static constexpr std::string_view names[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    return names[sunday_first % 7];
}

} // namespace objv::planning

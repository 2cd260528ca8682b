/*
 * Turns the server's tab-separated store lines into PlannedStore records and lays such records out
 * as an aligned text table. Parsing is all or nothing: one malformed line discards the whole
 * answer, so a partial list is not mistaken for the full one. The table is built in two passes,
 * first formatting the cells while measuring the columns, then padding each line to those widths.
 */
#include "objv/screens/plan_stores.hpp"

#include "objv/wire/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace objv::planning {

namespace {

// Keeps empty pieces, so n separators give n + 1 pieces and an empty field still holds its place.
// A line break at the end of the text therefore adds an empty last line, which the parser refuses
// for its field count.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> out;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t to = std::min(text.find(by, from), text.size());
        out.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return out;
}

template <typename T> std::optional<T> number(std::string_view s) {
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "30" is accepted, while "30x", "3100,00" for a double and
    // an empty text give none.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

// Characters on screen, not bytes: names carry accents ("Loja Três").
std::size_t width(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx; skipping them
        // counts "Três", five bytes, as 4.
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

std::string pad_right(std::string_view s, std::size_t w) {
    // min() keeps the unsigned subtraction from wrapping when the text is wider than the column;
    // it is then returned uncut.
    return std::string(s) + std::string(w - std::min(w, width(s)), ' ');
}

std::string pad_left(std::string_view s, std::size_t w) {
    return std::string(w - std::min(w, width(s)), ' ') + std::string(s);
}

} // namespace

std::optional<std::vector<PlannedStore>> parse_planned_stores(std::string_view text) {
    std::vector<PlannedStore> out;
    // An empty text is a valid answer with no stores, distinct from the nullopt of a malformed
    // one.
    if (text.empty())
        return out;
    for (std::string_view line : split(text, '\n')) {
        const auto f = split(line, '\t');
        if (f.size() != 5)
            return std::nullopt;
        const auto total = number<double>(f[3]);
        const auto days = number<long long>(f[4]);
        if (!total || !days)
            return std::nullopt;
        out.push_back({std::string(f[0]), std::string(f[1]), std::string(f[2]), *total, *days});
    }
    return out;
}

std::string planned_stores_text(const std::vector<PlannedStore>& stores, long long more) {
    const std::string h_store = "Loja", h_name = "Nome", h_total = "Total do mês", h_days = "Dias";
    std::vector<std::array<std::string, 4>> rows;
    // The widths start from the headings, so a column is at least as wide as its title even with
    // no stores.
    std::array<std::size_t, 4> w{width(h_store), width(h_name), width(h_total), width(h_days)};
    for (const PlannedStore& s : stores) {
        rows.push_back({s.branch + "/" + s.store, s.name, wire::brazilian_number(s.total),
                        std::to_string(s.days)});
        for (std::size_t k = 0; k < 4; ++k)
            w[k] = std::max(w[k], width(rows.back()[k]));
    }
    auto line = [&](const std::array<std::string, 4>& r) {
        std::string out = pad_right(r[0], w[0]) + "  " + pad_right(r[1], w[1]) + "  " +
                          pad_left(r[2], w[2]) + "  " + pad_left(r[3], w[3]);
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out + "\n";
    };
    std::string text = line({h_store, h_name, h_total, h_days});
    for (const auto& r : rows)
        text += line(r);
    if (more > 0)
        text += "… e mais " + std::to_string(more) + " lojas\n";
    return text;
}

} // namespace objv::planning

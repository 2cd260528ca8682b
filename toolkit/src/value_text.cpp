#include "value_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace objv::tk {

std::string format_number(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc())
        return std::to_string(v);
    return std::string(buf, end);
}

std::string format_date(wire::Date d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", static_cast<unsigned>(d.day()),
                  static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
    return buf;
}

std::string format_value(const wire::Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(wire::Date d) const { return format_date(d); }
        std::string operator()(double d) const { return format_number(d); }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
    };
    return std::visit(Visitor{}, v);
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<double> parse_number(std::string_view text) {
    std::string s(trim(text));
    if (s.empty())
        return std::nullopt;
    for (char& c : s)
        if (c == ',')
            c = '.';
    const char* first = s.data();
    if (*first == '+')
        ++first; // from_chars refuses a leading plus
    double v = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<wire::Date> parse_date(std::string_view text) {
    std::string_view s = trim(text);
    if (s.size() == 10 && s[4] == '-')
        return wire::parse_iso_date(s);
    if (s.size() != 10 || s[2] != '/' || s[5] != '/')
        return std::nullopt;
    int d = 0, m = 0, y = 0;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9')
            return std::nullopt;
    std::from_chars(s.data(), s.data() + 2, d);
    std::from_chars(s.data() + 3, s.data() + 5, m);
    std::from_chars(s.data() + 6, s.data() + 10, y);
    const wire::Date date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                          std::chrono::day(static_cast<unsigned>(d))};
    if (!date.ok())
        return std::nullopt;
    return date;
}

bool column_fits(wire::FieldType column, wire::FieldType field) {
    return column == field ||
           (field == wire::FieldType::Float && column == wire::FieldType::Integer);
}

bool fit_cell(wire::Value& v, wire::FieldType field) {
    switch (v.index()) {
    case 0:
        return true;
    case 1:
        return field == wire::FieldType::String;
    case 2:
        return field == wire::FieldType::Date;
    case 3:
        return field == wire::FieldType::Float;
    case 4:
        if (field == wire::FieldType::Float) {
            v = static_cast<double>(std::get<std::int64_t>(v));
            return true;
        }
        return field == wire::FieldType::Integer;
    case 5:
        return field == wire::FieldType::Boolean;
    default:
        return false;
    }
}

} // namespace objv::tk

/*
 * Turns typed values into text and text back into values, and decides whether a packet cell suits
 * a field. The parsers trim their input, insist that the rest of it is used up and answer nullopt
 * otherwise, so "12abc" does not pass as 12. Finite numbers and dates written by the formatters
 * are in forms the parsers read too. The functions share no state.
 */
#include "value_text.hpp"
#include "objv/wire/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace objv::tk {

// to_chars writes the shortest digits that read back as the same double, so 21.0 becomes "21" and
// 0.1 stays "0.1". It adds no terminator, hence the string built from the range.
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

// An empty value gives the same text as an empty string, so the two cannot be told apart
// afterwards.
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

using wire::trim;

// Drops the thousands dots of a Brazilian integer part ("1.725" of "1.725,50"): the first group
// holds one to three digits, every later one exactly three. False when the dots group nothing.
bool drop_group_dots(std::string& digits) {
    // The result is collected apart, so digits keeps its text when the grouping is refused.
    std::string out;
    std::size_t group = 0;
    bool first = true;
    std::size_t begin = 0;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        out += digits[0];
        begin = 1;
    }
    for (std::size_t i = begin; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c == '.') {
            // Judges the group that ends at this dot. In "1.72.500" the second dot closes a group
            // of two and the text is refused.
            if (group == 0 || group > 3 || (!first && group != 3))
                return false;
            first = false;
            group = 0;
            continue;
        }
        out += c;
        ++group;
    }
    // The last group has no dot after it and is judged here; without any dot, first is still true
    // and any length passes.
    if (!first && group != 3)
        return false;
    digits = std::move(out);
    return true;
}

} // namespace

// "1.725,50" becomes "1725.50" and gives 1725.5; "1.725.000" gives 1725000, but "1.725" with its
// single dot gives 1.725.
std::optional<double> parse_number(std::string_view text) {
    std::string s(trim(text));
    if (s.empty())
        return std::nullopt;
    // A comma is the decimal separator and dots before it group thousands; without a comma one
    // dot is the decimal point (the plain form of scripts and packets), several group thousands.
    const auto comma = s.find(',');
    const auto dots = static_cast<std::size_t>(std::count(s.begin(), s.end(), '.'));
    if (comma != std::string::npos) {
        // A second comma or a dot after the comma is refused, as in "1,725.50". From here on every
        // dot belongs to the integer part.
        if (s.find(',', comma + 1) != std::string::npos || s.find('.', comma) != std::string::npos)
            return std::nullopt;
        std::string whole = s.substr(0, comma);
        if (dots > 0 && !drop_group_dots(whole))
            return std::nullopt;
        s = whole + '.' + s.substr(comma + 1);
    } else if (dots > 1 && !drop_group_dots(s)) {
        return std::nullopt;
    }
    const char* first = s.data();
    if (*first == '+')
        ++first; // from_chars refuses a leading plus
    double v = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end is compared as well. It
    // also accepts "inf" and "nan", which isfinite keeps out.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// No separators are understood here: "1.725" and "7,0" are refused, as is a number beyond 64 bits.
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
    // The length is tested first, so the fixed positions read below exist.
    if (s.size() == 10 && s[4] == '-')
        return wire::parse_iso_date(s);
    if (s.size() != 10 || s[2] != '/' || s[5] != '/')
        return std::nullopt;
    int d = 0, m = 0, y = 0;
    // The results of from_chars below go unchecked; this loop makes that possible, as two or four
    // plain digits cannot fail or overflow an int.
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9')
            return std::nullopt;
    std::from_chars(s.data(), s.data() + 2, d);
    std::from_chars(s.data() + 3, s.data() + 5, m);
    std::from_chars(s.data() + 6, s.data() + 10, y);
    const wire::Date date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                          std::chrono::day(static_cast<unsigned>(d))};
    // Digits alone do not make a date: 31/02/2024 is turned away here.
    if (!date.ok())
        return std::nullopt;
    return date;
}

// Widening goes one way only, as an integer column may fill a floating-point field but not the
// reverse. fit_cell applies the same rule to each cell.
bool column_fits(wire::FieldType column, wire::FieldType field) {
    return column == field ||
           (field == wire::FieldType::Float && column == wire::FieldType::Integer);
}

bool fit_cell(wire::Value& v, wire::FieldType field) {
    // The case numbers are positions in the wire::Value variant, so reordering its alternatives
    // would silently change what is accepted.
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
            // The cell is replaced in place, 5 becoming 5.0, so that the field holds one kind of
            // value. Integers beyond 2^53 may be rounded.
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

/*
 * Looks up fields by name and converts dates and field types to and from their wire text. Packets
 * and change sets share one case-blind lookup, and the JSON readers and both JSON writers use the
 * same conversions, so the forms agree. Parsing reports bad text as an empty optional and leaves
 * the error message to the caller.
 */
#include "objv/wire/packet.hpp"
#include "objv/wire/text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace objv::wire {

namespace {

// The first match wins if names repeat, and -1 means not found.
int find_field(const std::vector<FieldDef>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (iequals(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// The digit check is needed because from_chars also accepts a minus sign. A number too large for
// int fails through `ec`.
bool parse_digits(std::string_view text, int& out) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && ptr == text.data() + text.size();
}

} // namespace

int DataPacket::field_index(std::string_view name) const {
    return find_field(fields, name);
}
int ChangeSet::field_index(std::string_view name) const {
    return find_field(fields, name);
}

std::string format_iso_date(Date d) {
    // By hand: every date of every packet row passes here, and snprintf is slow.
    std::string out(10, '0');
    const int y = static_cast<int>(d.year());
    // Years outside four digits do not fit the fixed layout below. They are still written, as in
    // "10000-01-01", but parse_iso_date refuses them.
    if (y < 0 || y > 9999) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, static_cast<unsigned>(d.month()),
                      static_cast<unsigned>(d.day()));
        return buf;
    }
    const unsigned m = static_cast<unsigned>(d.month()), day = static_cast<unsigned>(d.day());
    // For 2026 the four digits come from 2026 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and 2026 % 10
    // = 6.
    out[0] = static_cast<char>('0' + y / 1000);
    out[1] = static_cast<char>('0' + y / 100 % 10);
    out[2] = static_cast<char>('0' + y / 10 % 10);
    out[3] = static_cast<char>('0' + y % 10);
    out[4] = '-';
    out[5] = static_cast<char>('0' + m / 10);
    out[6] = static_cast<char>('0' + m % 10);
    out[7] = '-';
    out[8] = static_cast<char>('0' + day / 10);
    out[9] = static_cast<char>('0' + day % 10);
    return out;
}

// Checks the shape first, then the calendar: "2026-02-30" has the right shape but fails ok().
// Single-digit months and trailing text are refused by the length.
std::optional<Date> parse_iso_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    if (!parse_digits(text.substr(0, 4), y) || !parse_digits(text.substr(5, 2), m) ||
        !parse_digits(text.substr(8, 2), d))
        return std::nullopt;
    Date date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
              std::chrono::day{static_cast<unsigned>(d)}};
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string_view field_type_name(FieldType t) {
    switch (t) {
    case FieldType::String:
        return "string";
    case FieldType::Date:
        return "date";
    case FieldType::Float:
        return "float";
    case FieldType::Integer:
        return "integer";
    case FieldType::Boolean:
        return "boolean";
    }
    return "string";
}

// Searches through field_type_name, so the names are written in one place. A new type must be
// added to this list as well as to that switch. Case matters.
std::optional<FieldType> parse_field_type(std::string_view name) {
    for (auto t : {FieldType::String, FieldType::Date, FieldType::Float, FieldType::Integer,
                   FieldType::Boolean})
        if (field_type_name(t) == name)
            return t;
    return std::nullopt;
}

} // namespace objv::wire

/*
 * Looks up fields for packets and change sets, and converts dates and field types to and from
 * their text. Field lookup ignores ASCII case, whereas type names must match exactly. Dates are
 * handled digit by digit as YYYY-MM-DD, and reading refuses whatever is not a real calendar day,
 * so a valid date from year 0 to 9999 survives the round trip.
 */
#include "objv/wire/packet.hpp"
#include "objv/wire/text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace objv::wire {

namespace {

// With repeated names the first field wins; -1 means none matches, so check it before using the
// result as an index.
int find_field(const std::vector<FieldDef>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (iequals(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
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
    // The digit arithmetic below holds only for years of exactly four digits; others take the
    // slower snprintf path and may come out longer than ten characters.
    const int y = static_cast<int>(d.year());
    if (y < 0 || y > 9999) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, static_cast<unsigned>(d.month()),
                      static_cast<unsigned>(d.day()));
        return buf;
    }
    const unsigned m = static_cast<unsigned>(d.month()), day = static_cast<unsigned>(d.day());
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

std::optional<Date> parse_iso_date(std::string_view text) {
    // By hand as well, without branches per digit: every date a query reads passes here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // The subtraction is unsigned so that one comparison with 9 rejects bytes on both sides of the
    // digits. The length check above keeps each index within the text.
    const auto digit = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(text[i])) - unsigned{'0'};
    };
    const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3), m0 = digit(5),
                   m1 = digit(6), d0 = digit(8), d1 = digit(9);
    // A byte below '0' wrapped around to a large value.
    if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9))
        return std::nullopt;
    const unsigned y = y0 * 1000 + y1 * 100 + y2 * 10 + y3, m = m0 * 10 + m1, d = d0 * 10 + d1;
    static constexpr unsigned char days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes `days`.
    if (m < 1 || m > 12 || d < 1)
        return std::nullopt;
    // Century years are leap only when divisible by 400: 2000-02-29 is accepted and 1900-02-29
    // refused.
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (d > days[m - 1] + (m == 2 && leap ? 1u : 0u))
        return std::nullopt;
    return Date{std::chrono::year{static_cast<int>(y)}, std::chrono::month{m}, std::chrono::day{d}};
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
    // Reached only by a value outside the enumerators, which is then named as a string.
    return "string";
}

// Searches through field_type_name, so the two directions cannot disagree; a new type must be
// added to this list too, or its name will not be read back.
std::optional<FieldType> parse_field_type(std::string_view name) {
    for (auto t : {FieldType::String, FieldType::Date, FieldType::Float, FieldType::Integer,
                   FieldType::Boolean})
        if (field_type_name(t) == name)
            return t;
    return std::nullopt;
}

} // namespace objv::wire

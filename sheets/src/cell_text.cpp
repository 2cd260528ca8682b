/*
 * Converts between the text or serial number of a cell and the dates and numbers the program works
 * with, in both directions. The append functions add to a string the caller owns, and br_date and
 * br_number wrap them for a single value. The readers trim their text first and report bad input
 * through the return value instead of throwing. UTF-8 checking, column names and the guard against
 * texts that run as formulas are separate helpers without shared state.
 */
#include "cell_text.hpp"
#include "objv/wire/text.hpp"

#include <charconv>
#include <cmath>

namespace objv::sheets::detail {

namespace {

// `v` must be below 100: a larger tens part would run past '9' into other characters.
void append_two(std::string& out, unsigned v) {
    out.push_back(static_cast<char>('0' + v / 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

// Digits only, 1..max_len of them.
bool read_digits(std::string_view s, std::size_t max_len, int& out) {
    // The length limit also keeps `v` from overflowing, as callers ask for at most four digits.
    // `out` is written only on success.
    if (s.empty() || s.size() > max_len)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

const std::chrono::sys_days serial_epoch = std::chrono::sys_days(std::chrono::year(1899) / 12 / 30);

} // namespace

void append_br_date(std::string& out, Date d) {
    append_two(out, static_cast<unsigned>(d.day()));
    out.push_back('/');
    append_two(out, static_cast<unsigned>(d.month()));
    out.push_back('/');
    int y = static_cast<int>(d.year());
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, y);
    // Pads the year to four digits, so year 987 comes out as "0987".
    for (auto n = r.ptr - buf; n < 4; ++n)
        out.push_back('0');
    out.append(buf, r.ptr);
}

void append_br_number(std::string& out, double v) {
    char buf[400]; // a fixed-form double has at most 309 integer digits
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // and the fixed form rules out an exponent: 1500.5 becomes "1500,5", with no thousands dots.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    for (char* p = buf; p != r.ptr; ++p)
        out.push_back(*p == '.' ? ',' : *p);
}

std::string br_date(Date d) {
    std::string s;
    append_br_date(s, d);
    return s;
}

std::string br_number(double v) {
    std::string s;
    append_br_number(s, v);
    return s;
}

// `col` counts from 0. Letters have no zero digit, hence the `c - 1` at each step: 0 gives "A", 25
// gives "Z", and 26 starts with c = 27, yielding "A" twice, so "AA".
std::string column_letters(std::size_t col) {
    std::string s;
    for (std::size_t c = col + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string quoted(std::string_view s) {
    constexpr std::size_t shown = 40;
    std::string out = "\"";
    out.append(s.substr(0, shown));
    if (s.size() > shown)
        out += "…";
    return out + "\"";
}

// Malformed means the text has neither form; Impossible means the form is right but the day is not
// usable. `out` stays untouched in both cases except for a real day before 1900, so a caller has
// to set it beforehand to tell the two kinds of Impossible apart.
DateReading read_date(std::string_view text, Date& out) {
    text = trim(text);
    int d = 0, m = 0, y = 0;
    // With slashes, day and month may have one digit, but the year needs exactly four: "1/2/2026"
    // is read, while "1/2/26" is malformed rather than taken as year 26. The test for a missing
    // second slash comes first because the later ones compute with `s2`.
    if (auto s1 = text.find('/'); s1 != std::string_view::npos) {
        auto s2 = text.find('/', s1 + 1);
        if (s2 == std::string_view::npos || !read_digits(text.substr(0, s1), 2, d) ||
            !read_digits(text.substr(s1 + 1, s2 - s1 - 1), 2, m) || text.size() - s2 - 1 != 4 ||
            !read_digits(text.substr(s2 + 1), 4, y))
            return DateReading::Malformed;
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        if (!read_digits(text.substr(0, 4), 4, y) || !read_digits(text.substr(5, 2), 2, m) ||
            !read_digits(text.substr(8, 2), 2, d))
            return DateReading::Malformed;
    } else {
        return DateReading::Malformed;
    }
    Date date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
              std::chrono::day(static_cast<unsigned>(d))};
    if (!date.ok())
        return DateReading::Impossible;
    // A day before 1900 exists, but no spreadsheet date is that old: `out` tells it.
    out = date;
    return y < 1900 ? DateReading::Impossible : DateReading::Ok;
}

std::optional<double> read_number(std::string_view text) {
    text = trim(text);
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    // Each character of the text adds at most one here, so the 64 accepted above always fit.
    char buf[72];
    std::size_t n = 0;
    // A comma anywhere makes the dots thousands separators; without one, a dot is the decimal
    // point. "1.500,50" is therefore 1500.5, but "1.500" is 1.5.
    const bool comma_decimal = text.find(',') != std::string_view::npos;
    std::size_t digits_since_dot = 0;
    bool seen_dot = false, seen_comma = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (comma_decimal && c == '.') {
            // A thousands dot: never first, never after the comma, three digits to the next one.
            if (n == 0 || seen_comma || (seen_dot && digits_since_dot != 3) || buf[n - 1] < '0' ||
                buf[n - 1] > '9')
                return std::nullopt;
            seen_dot = true;
            digits_since_dot = 0;
            continue;
        }
        if (comma_decimal && c == ',') {
            // The last thousands group must be complete when the comma arrives: "1.50,5" is
            // refused.
            if (seen_comma || (seen_dot && digits_since_dot != 3))
                return std::nullopt;
            seen_comma = true;
            // from_chars knows only the point as decimal mark, whatever the locale.
            c = '.';
        } else if (c >= '0' && c <= '9') {
            ++digits_since_dot;
        } else if (c != '-' && c != '.' && c != 'e' && c != 'E' && c != '+') {
            return std::nullopt;
        }
        buf[n++] = c;
    }
    if (comma_decimal && seen_dot && !seen_comma && digits_since_dot != 3)
        return std::nullopt;
    double v = 0;
    const char* first = buf;
    // from_chars accepts a leading minus but not a plus.
    if (n > 0 && buf[0] == '+')
        ++first;
    auto r = std::from_chars(first, buf + n, v);
    // Signs and exponents were let through wherever they stood; requiring the whole buffer to be
    // consumed refuses "12-3", and the error code refuses overflow such as "1e999".
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double to_serial(Date d) {
    return static_cast<double>((std::chrono::sys_days(d) - serial_epoch).count());
}

// Serial 61 is 1900-03-01. Below it, spreadsheets count a 29 February 1900 that never existed, so
// their serials would be a day off from this epoch. The upper limit is 9999-12-31.
std::optional<Date> from_serial(double serial) {
    // A time of day, if any, is not part of a target's date.
    if (!std::isfinite(serial) || serial < 61 || serial > 2958465)
        return std::nullopt;
    // Dropping the fraction keeps the day: 61.75 is still 1900-03-01. The range check above must
    // come first, since casting a NaN or a huge double to long is undefined.
    auto days = std::chrono::days(static_cast<long>(std::floor(serial)));
    return Date(serial_epoch + days);
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned cp = 0;
        // C0 and C1 could only begin overlong forms, and bytes from F5 up only code points past
        // U+10FFFF; they fall to the final else, as does a continuation byte with no lead.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte brings six bits: C3 A7 gives 3 << 6 | 0x27 = U+00E7, "ç".
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

namespace {

bool starts_formula(char c) {
    // The guard character counts as well, so a text that already begins with it gets a second one
    // and comes back unchanged when one is removed.
    return c == '=' || c == '+' || c == '-' || c == '@' || c == formula_guard;
}

} // namespace

bool needs_formula_guard(std::string_view text) {
    return !text.empty() && starts_formula(text.front());
}

std::string_view without_formula_guard(std::string_view text) {
    // Only a guard followed by a character that needs one is taken away; a leading guard character
    // before an ordinary letter belongs to the text and stays.
    if (text.size() >= 2 && text.front() == formula_guard && starts_formula(text[1]))
        text.remove_prefix(1);
    return text;
}

std::string_view trim(std::string_view s) {
    return wire::trim(s);
}

} // namespace objv::sheets::detail

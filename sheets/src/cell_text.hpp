// The text forms of dates and numbers in Brazilian spreadsheets, both ways, and the day numbers
// of spreadsheet dates.
#pragma once

#include "objv/sheets/targets.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace objv::sheets::detail {

// "dd/mm/aaaa".
void append_br_date(std::string& out, Date d);
// Decimal comma, no thousands separator, as few digits as give the same double back.
void append_br_number(std::string& out, double v);
// The same, as texts of their own, for the problems a line is refused with.
std::string br_date(Date d);
std::string br_number(double v);
// A column's letters as a spreadsheet names it: 0 is "A", 26 is "AA".
std::string column_letters(std::size_t col);
// A cell's text in quotes, its first 40 characters at most ("…" after them), for a problem.
std::string quoted(std::string_view s);

enum class DateReading { Ok, Impossible, Malformed };
// "dd/mm/aaaa" (one-digit day and month too) or "aaaa-mm-dd". Impossible: the form is right
// but the day does not exist (31/02/2026), or lies before 1900 (then `out` holds it).
DateReading read_date(std::string_view text, Date& out);

// A number with a decimal comma (dots then group thousands: "1.500,25") or a decimal point
// ("1500.25"); blanks around it are ignored. nullopt when it is not a finite number.
std::optional<double> read_number(std::string_view text);

// Days since 30/12/1899, the day count spreadsheets store dates as (with its fictitious
// 29/02/1900 before 01/03/1900 left aside: targets are not that old).
double to_serial(Date d);
std::optional<Date> from_serial(double serial);

// True when the bytes are well-formed UTF-8.
bool valid_utf8(std::string_view s);

// The text without blanks at either end.
std::string_view trim(std::string_view s);

// A spreadsheet opening a CSV file runs a text that begins with "=", "+", "-" or "@" as a
// formula. Such a text is written with an apostrophe before it, which spreadsheets show as a
// character and never run; so is a text that begins with an apostrophe, so that reading takes
// back exactly the one apostrophe written: from a text that begins with one followed by
// another or by one of those four.
bool needs_formula_guard(std::string_view text);
constexpr char formula_guard = '\'';
std::string_view without_formula_guard(std::string_view text);

} // namespace objv::sheets::detail

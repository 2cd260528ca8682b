// How the reports write numbers, dates, weekdays and periods: Brazilian Portuguese, the same on
// every machine (no locale is consulted).
#pragma once

#include "objv/wire/number_text.hpp"
#include "objv/wire/packet.hpp"

#include <chrono>
#include <string>

namespace objv::report {

// 1725.5 -> "1.725,50" (two decimals unless told otherwise).
using wire::brazilian_number;
// 0.0523 -> "5,23%".
std::string brazilian_percent(double share);
// 0 = "domingo" ... 6 = "sábado".
const std::string& weekday_name(unsigned weekday);
// The weekday of a date, 0 = Sunday.
unsigned weekday_of(wire::Date d);
bool is_weekend(wire::Date d);
// "03/2026".
std::string month_text(std::chrono::year_month ym);
// "03/2026" for one month, "01/2026 a 03/2026" for a range.
std::string period_text(std::chrono::year_month first, std::chrono::year_month last);
// "18/12/2026".
std::string date_text(wire::Date d);
// "Página 2 de 5".
std::string page_label(int page, int page_count);
// Orders store codes as numbers when both are numbers ("2" before "10"), else as texts.
bool store_code_less(const std::string& a, const std::string& b);

} // namespace objv::report

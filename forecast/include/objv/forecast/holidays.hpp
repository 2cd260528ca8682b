// The national holidays of Brazil in a month, and the weekday alignment of a planning history.
//
// Fixed dates, plus the three movable ones counted from Easter Sunday (Gregorian computus):
// Carnaval (Tuesday, 47 days before), Sexta-feira Santa (2 days before) and Corpus Christi
// (60 days after). The Dia Nacional de Zumbi e da Consciência Negra is national from 2024 on.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace objv::forecast {

struct Holiday {
    std::chrono::year_month_day date;
    std::string name;
};

// easter_sunday() — Easter Sunday of a Gregorian year.
std::chrono::year_month_day easter_sunday(std::chrono::year year);

// national_holidays() — The holidays falling in the month, in date order.
std::vector<Holiday> national_holidays(std::chrono::year_month month);

// history_date() — The day `years` years back that fell on the same weekday: 364 days a year, so
// that a Monday maps to a Monday across year boundaries and leap days.
std::chrono::year_month_day history_date(std::chrono::year_month_day day, int years);

} // namespace objv::forecast

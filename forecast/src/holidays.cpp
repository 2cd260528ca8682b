/*
 * Works out Brazil's national holidays for a month, from a table of fixed dates and from offsets
 * to Easter Sunday, and shifts dates back by whole-week years.
 */
#include "objv/forecast/holidays.hpp"

#include <algorithm>

namespace objv::forecast {

using namespace std::chrono;

year_month_day easter_sunday(year y) {
    // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int Y = static_cast<int>(y);
    // For 2025, a = 11, h = 23, l = 6 and m = 0, so the sum below is 143: 143 / 31 gives month 4
    // and 143 % 31 + 1 gives day 20, 20 April.
    const int a = Y % 19, b = Y / 100, c = Y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month_number = (h + l - 7 * m + 114) / 31;
    const int day_number = (h + l - 7 * m + 114) % 31 + 1;
    return year_month_day{y, month(static_cast<unsigned>(month_number)),
                          day(static_cast<unsigned>(day_number))};
}

std::vector<Holiday> national_holidays(year_month ym) {
    const year y = ym.year();
    struct Fixed {
        unsigned month, day;
        const char* name;
        int from_year;
    };
    static constexpr Fixed fixed[] = {
        {1, 1, "Confraternização Universal", 0},
        {4, 21, "Tiradentes", 0},
        {5, 1, "Dia do Trabalho", 0},
        {9, 7, "Independência do Brasil", 0},
        {10, 12, "Nossa Senhora Aparecida", 0},
        {11, 2, "Finados", 0},
        {11, 15, "Proclamação da República", 0},
        {11, 20, "Dia Nacional de Zumbi e da Consciência Negra", 2024},
        {12, 25, "Natal", 0},
    };
    std::vector<Holiday> all;
    for (const Fixed& f : fixed)
        if (static_cast<int>(y) >= f.from_year)
            all.push_back({year_month_day{y, month(f.month), day(f.day)}, f.name});
    // Easter on 20 April 2025 puts Carnaval on 4 March, Sexta-feira Santa on 18 April and Corpus
    // Christi on 19 June. They can land in different months, so the year's list is built first and
    // filtered afterwards.
    const sys_days easter{easter_sunday(y)};
    all.push_back({year_month_day{easter - days(47)}, "Carnaval"});
    all.push_back({year_month_day{easter - days(2)}, "Sexta-feira Santa"});
    all.push_back({year_month_day{easter + days(60)}, "Corpus Christi"});

    std::vector<Holiday> in_month;
    for (Holiday& h : all)
        if (h.date.year() == ym.year() && h.date.month() == ym.month())
            in_month.push_back(std::move(h));
    std::sort(in_month.begin(), in_month.end(), [](const Holiday& a, const Holiday& b) {
        return sys_days(a.date) < sys_days(b.date);
    });
    return in_month;
}

// 364 days are 52 weeks, so the weekday stays and the date drifts: 1 January 2025 goes back to 3
// January 2024, both Wednesdays.
year_month_day history_date(year_month_day d, int years) {
    return year_month_day{sys_days(d) - days(364 * years)};
}

} // namespace objv::forecast

// The forecast of a store's month from its daily actual sales (docs/forecast.md has the formulas).
//
// Sales are read as level × weekday × yearly pattern × holiday × event. From up to three years
// before the cut-off: the weekday profile (each day against the mean of its centred week), the
// level and trend (the mean weekday-adjusted sales of each of the last years, a straight line
// through them), the yearly pattern (the same days 364, 728 and 1092 days back, so that weekdays
// align, against the level line there), and each holiday's effect (by name, so that Carnaval,
// Sexta-feira Santa and Corpus Christi are aligned by their date rule, not by the calendar).
// Holidays, closed days and days with events never enter the level, weekday or yearly figures.
#pragma once

#include "objv/forecast/calendar.hpp"
#include "objv/forecast/series.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <set>
#include <vector>

namespace objv::forecast {

// Monday first; 0 for a weekday the store does not open. The open weekdays average 1.
using WeekdayProfile = std::array<double, 7>;

// Which method gave the month, the simpler ones for stores with little history.
enum class Method {
    Full,      // two years or more: level, trend, weekday profile and yearly pattern
    OneYear,   // one year: level, weekday profile and yearly pattern, no trend
    Recent,    // under a year: the last eight weeks' level and the weekday profile
    NoHistory, // under two weeks of sales: no forecast
};

// The days a method needs before the cut-off, in the order of the methods above.
inline constexpr int kUsableDaysPerYear = 364 / 2; // days with sales a year's level needs
inline constexpr int kRecentDays = 56;             // the weeks the recent level reads
inline constexpr int kRecentMinimum = 14;          // days with sales the recent level needs

struct MonthRequest {
    std::chrono::year_month month;
    // Only the sales before this day are read (the first day of the month, or the day after
    // the last day with sales when planning ahead); at most three years of them.
    std::chrono::sys_days cutoff;
    std::set<std::chrono::sys_days> closed; // days of the month the store does not open
    double uplift_percent = 0;
    const DayEffects* effects = nullptr; // the store's events, on the history and the month
};

struct MonthForecast {
    Method method = Method::NoHistory;
    std::vector<double> days; // day 1 of the month first; 0 on a closed day
    double total = 0;
    WeekdayProfile profile{};
};

// forecast_month() — The forecast of the month from the series' days before the cut-off. The
// calendar must cover the month and the three years before the cut-off.
MonthForecast forecast_month(const DailySeries& sales, const MonthRequest& request,
                             const HolidayCalendar& calendar);

// weekday_profile() — The store's weekday profile from the year before the cut-off; absent
// for a store with under two weeks of sales.
std::optional<WeekdayProfile> weekday_profile(const DailySeries& sales,
                                              std::chrono::sys_days cutoff,
                                              const HolidayCalendar& calendar,
                                              const DayEffects* effects = nullptr);

// method_text() — The method as the preview names it.
const char* method_text(Method m);

} // namespace objv::forecast

// How a store's month stands against its targets: the figures the sales-target screen's footer,
// the tracking screen, the reports and the store panel show, computed in one place so they agree.
#pragma once

#include <optional>
#include <span>

namespace objv::wire {

// One day of the month: its target and what was actually sold, each absent when not stored.
struct DayFigures {
    std::optional<double> target;
    std::optional<double> actual;
};

struct Attainment {
    double month_target = 0;   // every target of the month
    double target_to_date = 0; // the targets of the days counted
    double actual_to_date = 0; // the sales of the days counted
    // actual_to_date ÷ target_to_date; absent while nothing is targeted up to the day.
    std::optional<double> attainment;
    // The sales so far plus the remaining days' targets at the pace so far (at the target
    // itself while there is no pace yet).
    double projection = 0;
    // projection ÷ month_target; absent for a month without targets.
    std::optional<double> projected_attainment;
    // What each remaining open day must sell to meet the month (0 once it is met); absent when
    // no open day remains.
    std::optional<double> needed_per_day;
    int remaining_open_days = 0; // days after the ones counted with a target above zero
};

// measure_month() — `days[i]` is day i+1; days 1..`through_day` are counted (0 counts none, a day
// past the month counts all). A day after them is open when its target is above zero: a day
// planned at zero or left without a target is a closed day.
Attainment measure_month(std::span<const DayFigures> days, int through_day);

// What measure_month() sums from the days, for a caller that sums them where they are stored
// (the tracking rows of thousands of stores, grouped by the database).
struct MonthTotals {
    double month_target = 0;     // every target of the month
    double target_to_date = 0;   // the targets of the days counted
    double actual_to_date = 0;   // the sales of the days counted
    int remaining_open_days = 0; // days after the ones counted with a target above zero
};
// measure_totals() — The same figures as measure_month() of the days the totals were summed from.
Attainment measure_totals(const MonthTotals& totals);

// The last day with stored sales, 0 when none: the footer of a store's month counts up to it.
int last_day_with_sales(std::span<const DayFigures> days);

// The colour bands: below 90 %, from 90 % to below 100 %, from 100 %. No attainment yet is
// `None`.
enum class AttainmentBand { None, Below90, Below100, From100 };
AttainmentBand attainment_band(std::optional<double> attainment);

} // namespace objv::wire

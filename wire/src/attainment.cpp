/*
 * Sums a month's daily targets and actuals into totals, then derives the ratios, projection and
 * needed daily pace from those totals alone. A ratio whose target is not positive stays empty, and
 * the banding accepts that empty value.
 */
#include "objv/wire/attainment.hpp"

#include <algorithm>

namespace objv::wire {

// Actuals after `through_day` are ignored: those days add only their target, and count as open
// when it is positive.
Attainment measure_month(std::span<const DayFigures> days, int through_day) {
    MonthTotals t;
    const auto counted = static_cast<std::size_t>(
        std::clamp<long long>(through_day, 0, static_cast<long long>(days.size())));
    for (std::size_t i = 0; i < days.size(); ++i) {
        const double target = days[i].target.value_or(0);
        t.month_target += target;
        if (i < counted) {
            t.target_to_date += target;
            t.actual_to_date += days[i].actual.value_or(0);
        } else if (target > 0) {
            ++t.remaining_open_days;
        }
    }
    return measure_totals(t);
}

Attainment measure_totals(const MonthTotals& t) {
    Attainment a;
    a.month_target = t.month_target;
    a.target_to_date = t.target_to_date;
    a.actual_to_date = t.actual_to_date;
    a.remaining_open_days = t.remaining_open_days;
    if (a.target_to_date > 0)
        a.attainment = a.actual_to_date / a.target_to_date;
    // With 3000 for the month, 1000 to date and 900 sold, attainment is 0.9 and the projection 900
    // + 2000 * 0.9 = 2700; without an attainment the rest counts at full target.
    const double remaining_target = a.month_target - a.target_to_date;
    a.projection = a.actual_to_date + remaining_target * a.attainment.value_or(1.0);
    if (a.month_target > 0)
        a.projected_attainment = a.projection / a.month_target;
    if (a.remaining_open_days > 0)
        a.needed_per_day = std::max(0.0, a.month_target - a.actual_to_date) / a.remaining_open_days;
    return a;
}

// The result counts days from 1, as `through_day` does; a recorded zero is still an actual, and 0
// means no day has one.
int last_day_with_sales(std::span<const DayFigures> days) {
    for (std::size_t i = days.size(); i > 0; --i)
        if (days[i - 1].actual)
            return static_cast<int>(i);
    return 0;
}

AttainmentBand attainment_band(std::optional<double> attainment) {
    if (!attainment)
        return AttainmentBand::None;
    // Compared in hundredths of a per cent, so that 0.9 read back from a text such as "90,00"
    // falls in the band it names.
    const double hundredths = *attainment * 10000.0;
    if (hundredths < 9000.0 - 1e-6)
        return AttainmentBand::Below90;
    if (hundredths < 10000.0 - 1e-6)
        return AttainmentBand::Below100;
    return AttainmentBand::From100;
}

} // namespace objv::wire

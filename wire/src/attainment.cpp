#include "objv/wire/attainment.hpp"

#include <algorithm>

namespace objv::wire {

Attainment measure_month(std::span<const DayFigures> days, int through_day) {
    Attainment a;
    const auto counted = static_cast<std::size_t>(
        std::clamp<long long>(through_day, 0, static_cast<long long>(days.size())));
    double remaining_target = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const double target = days[i].target.value_or(0);
        a.month_target += target;
        if (i < counted) {
            a.target_to_date += target;
            a.actual_to_date += days[i].actual.value_or(0);
        } else {
            remaining_target += target;
            if (target > 0)
                ++a.remaining_open_days;
        }
    }
    if (a.target_to_date > 0)
        a.attainment = a.actual_to_date / a.target_to_date;
    a.projection = a.actual_to_date + remaining_target * a.attainment.value_or(1.0);
    if (a.month_target > 0)
        a.projected_attainment = a.projection / a.month_target;
    if (a.remaining_open_days > 0)
        a.needed_per_day = std::max(0.0, a.month_target - a.actual_to_date) / a.remaining_open_days;
    return a;
}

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

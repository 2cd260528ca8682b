#include "objv/forecast/series.hpp"

#include <algorithm>

namespace objv::forecast {

void DayEffects::add(std::chrono::sys_days from, std::chrono::sys_days to, double percent) {
    // Below −100 % would be negative sales: such an effect closes the day.
    const double f = std::max(0.0, 1.0 + percent / 100.0);
    for (std::chrono::sys_days d = from; d <= to; d += std::chrono::days(1)) {
        auto [it, fresh] = by_day_.try_emplace(d, 1.0);
        it->second *= f;
    }
}

} // namespace objv::forecast

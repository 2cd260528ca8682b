// A store's daily actual sales, and the effects of events on its days.
#pragma once

#include <chrono>
#include <map>
#include <vector>

namespace objv::forecast {

// One value per day from `first`; a day without sales (closed, or not stored) is 0.
struct DailySeries {
    std::chrono::sys_days first{};
    std::vector<double> sales;

    std::chrono::sys_days end() const {
        return first + std::chrono::days(static_cast<long>(sales.size()));
    }
    // at() — The sales of the day; 0 outside the series.
    double at(std::chrono::sys_days day) const {
        const auto i = (day - first).count();
        return i >= 0 && i < static_cast<long>(sales.size()) ? sales[static_cast<std::size_t>(i)]
                                                             : 0.0;
    }
};

// The events of a store by day as factors of its sales: +10 % is 1.1, −100 % (closed) is 0.
// Days without an event have the factor 1.
class DayEffects {
public:
    // add() — An event of `percent` on every day from..to; events on one day multiply.
    void add(std::chrono::sys_days from, std::chrono::sys_days to, double percent);
    double factor(std::chrono::sys_days day) const {
        if (by_day_.empty())
            return 1.0;
        const auto it = by_day_.find(day);
        return it == by_day_.end() ? 1.0 : it->second;
    }
    bool affects(std::chrono::sys_days day) const {
        return !by_day_.empty() && by_day_.count(day) > 0;
    }
    bool empty() const { return by_day_.empty(); }

private:
    std::map<std::chrono::sys_days, double> by_day_;
};

} // namespace objv::forecast

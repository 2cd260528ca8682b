// Series whose forecast is known: made from a rule per day, so that a test states the rule once.
#pragma once

#include "objv/forecast/series.hpp"

#include <chrono>
#include <functional>

namespace objv::forecast::testing {

using namespace std::chrono;

inline DailySeries series(sys_days first, sys_days last,
                          const std::function<double(sys_days)>& rule) {
    DailySeries s{first, {}};
    for (sys_days d = first; d <= last; d += days(1))
        s.sales.push_back(rule(d));
    return s;
}

inline std::size_t monday_first(sys_days d) {
    return (weekday(d).c_encoding() + 6) % 7;
}

} // namespace objv::forecast::testing

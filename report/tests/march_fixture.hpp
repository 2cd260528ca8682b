// One store's March 2026 with targets on six days: two Mondays, two Tuesdays, a Saturday and a
// Sunday (1 March 2026 is a Sunday). Total 10.225,50 over 6 days: 1.704,25 a day.
#pragma once

#include "objv/report/builders.hpp"

namespace objv::report::test {

inline Scope march_scope() {
    using namespace std::chrono;
    return {"0001", "Matriz Centro", "12", "Loja Doze", 2026y / March, 2026y / March};
}

inline StoreDays march_store() {
    using namespace std::chrono;
    return {"12",
            "Loja Doze",
            {{2026y / March / 2, 1000},
             {2026y / March / 3, 1725.5},
             {2026y / March / 7, 2500},
             {2026y / March / 8, 3000},
             {2026y / March / 16, 1200},
             {2026y / March / 31, 800}}};
}

// The days of the fixture that hold a target, and which of them fall on a weekend.
inline constexpr unsigned march_target_days[] = {2, 3, 7, 8, 16, 31};
inline constexpr unsigned march_weekend_target_days[] = {7, 8};

inline const char* const printed_at = "18/12/2026 18:40";

} // namespace objv::report::test

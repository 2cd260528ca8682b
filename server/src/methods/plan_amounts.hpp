// The money arithmetic of planning a month: spreading a store's total over its open days by
// weekday weights, and scaling a value by an uplift, always in whole cents.
#pragma once

#include "objv/wire/cents.hpp"

#include <array>
#include <span>
#include <vector>

namespace objv::server {

// Monday first, as planners read a week.
using WeekdayWeights = std::array<double, 7>;

// The spreading and scaling live in wire/ (cents.hpp), where the screens' sheet uses them too.
using wire::distribute_cents;
using wire::uplifted_cents;

// check_uplift() — Throws Refusal unless -99.99 <= uplift_percent <= 1000.
void check_uplift(double uplift_percent);

using wire::from_cents;
using wire::to_cents;

} // namespace objv::server

// The money arithmetic of planning a month: spreading a store's total over its open days by
// weekday weights, and scaling a value by an uplift, always in whole cents.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace objv::server {

// Monday first, as planners read a week.
using WeekdayWeights = std::array<double, 7>;

// distribute_cents() — Splits total_cents over the days whose weights are given, each share
// rounded to the nearest cent, so that the shares add up to total_cents exactly: the rounding
// remainder goes to the largest share (the first of equal ones). When every weight is zero the
// days share equally. Weights must be finite and not negative; total_cents not negative.
std::vector<long long> distribute_cents(long long total_cents, std::span<const double> weights);

// uplifted_cents() — value_cents × (1 + uplift_percent / 100), rounded to the nearest cent
// (halves away from zero).
long long uplifted_cents(long long value_cents, double uplift_percent);

// check_uplift() — Throws Refusal unless -99.99 <= uplift_percent <= 1000.
void check_uplift(double uplift_percent);

// Amounts travel as numbers with two decimals; these convert without drifting a cent.
long long to_cents(double amount);
double from_cents(long long cents);

} // namespace objv::server

// The money arithmetic shared by the server's plans and the screens' sheet: spreading a total
// over days by weights and scaling a value by a percentage, always in whole cents, so that what
// a planner sees adds up to what is stored.
#pragma once

#include <span>
#include <vector>

namespace objv::wire {

// distribute_cents() — Splits total_cents over the days whose weights are given, each share
// rounded to the nearest cent, so that the shares add up to total_cents exactly: the rounding
// remainder goes to the largest share (the first of equal ones). When every weight is zero the
// days share equally. Weights must be finite and not negative; total_cents not negative.
std::vector<long long> distribute_cents(long long total_cents, std::span<const double> weights);

// uplifted_cents() — value_cents × (1 + uplift_percent / 100), rounded to the nearest cent
// (halves away from zero).
long long uplifted_cents(long long value_cents, double uplift_percent);

// Amounts travel as numbers with two decimals; these convert without drifting a cent.
long long to_cents(double amount);
double from_cents(long long cents);

} // namespace objv::wire

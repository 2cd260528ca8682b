#include "objv/wire/cents.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace objv::wire {

namespace {

std::size_t largest(const std::vector<long long>& shares) {
    return static_cast<std::size_t>(std::max_element(shares.begin(), shares.end()) -
                                    shares.begin());
}

} // namespace

std::vector<long long> distribute_cents(long long total_cents, std::span<const double> weights) {
    std::vector<long long> shares(weights.size(), 0);
    if (weights.empty())
        return shares;
    double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    const bool equal = !(sum > 0.0);
    if (equal)
        sum = static_cast<double>(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double w = equal ? 1.0 : weights[i];
        shares[i] = std::llround(static_cast<double>(total_cents) * w / sum);
    }
    long long remainder = total_cents - std::accumulate(shares.begin(), shares.end(), 0LL);
    const std::size_t top = largest(shares);
    if (shares[top] + remainder >= 0) {
        shares[top] += remainder;
        return shares;
    }
    // Rounding up many tiny shares can overshoot by more than the largest share holds; take the
    // excess back a cent at a time from the largest, so that no share goes below zero.
    for (; remainder < 0; ++remainder)
        --shares[largest(shares)];
    return shares;
}

long long uplifted_cents(long long value_cents, double uplift_percent) {
    return std::llround(static_cast<double>(value_cents) * (1.0 + uplift_percent / 100.0));
}

long long to_cents(double amount) {
    return std::llround(amount * 100.0);
}

double from_cents(long long cents) {
    return static_cast<double>(cents) / 100.0;
}

} // namespace objv::wire

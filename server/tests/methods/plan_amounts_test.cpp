/*
 * Checks the whole-cent arithmetic of distributing a total over weighted days and of raising an
 * amount by a percentage. One table gives exact shares for small cases, a second test holds a
 * month of awkward totals to general rules, and the last covers rounding. In both distribution
 * tests the shares must add up to the total exactly, since rounding each part alone can miss it by
 * some cents.
 */
#include "methods/plan_amounts.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using objv::server::distribute_cents;

// 0LL makes accumulate add in long long; a plain 0 would add in int.
long long sum(const std::vector<long long>& v) {
    return std::accumulate(v.begin(), v.end(), 0LL);
}

TEST(PlanAmounts, DistributedTotalsAreMetToTheCent) {
    struct Case {
        const char* what;
        long long total;
        std::vector<double> weights;
        std::vector<long long> expected;
    };
    // 1001 over {1, 3, 2} is 166.83, 500.5 and 333.67: the smaller two round to 167 and 334 and
    // the largest takes the 500 left. 5 over ten equal days is 0.5 each; rounding them all up
    // would give 10, so five days must end at 0.
    const Case cases[] = {
        {"thirds leave a cent for the largest", 100, {1, 1, 1}, {34, 33, 33}},
        {"weights proportional", 100000, {2, 1, 1}, {50000, 25000, 25000}},
        {"remainder to the largest, not the first", 1001, {1, 3, 2}, {167, 500, 334}},
        {"zero weights share equally", 10, {0, 0, 0, 0}, {1, 3, 3, 3}},
        {"a zero-weight day gets nothing", 500, {1, 0, 1}, {250, 0, 250}},
        {"overshoot taken back without going negative",
         5,
         std::vector<double>(10, 1.0),
         {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {"nothing to share", 0, {1, 2}, {0, 0}},
        {"one open day takes everything", 172550, {3}, {172550}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shares = distribute_cents(c.total, c.weights);
        EXPECT_EQ(shares, c.expected);
        EXPECT_EQ(sum(shares), c.total);
    }
}

TEST(PlanAmounts, AwkwardTotalsOverAMonthOfWeekdayWeights) {
    // 31 days of a month starting on a Sunday, weighted by weekday as a store sells.
    const double by_weekday[7] = {0.9, 1.0, 1.05, 1.1, 1.4, 1.8, 1.25}; // Monday first
    std::vector<double> weights;
    // Day 0 is a Sunday: (0 + 6) % 7 = 6 picks 1.25, and day 1 gives 0, Monday's 0.9.
    for (int d = 0; d < 31; ++d)
        weights.push_back(by_weekday[(d + 6) % 7]);
    for (long long total : {1LL, 31LL, 99999LL, 123456789LL, 100000001LL, 3333333LL}) {
        SCOPED_TRACE(total);
        const auto shares = distribute_cents(total, weights);
        EXPECT_EQ(sum(shares), total);
        for (long long s : shares)
            EXPECT_GE(s, 0);
        // Every share is within a cent of its exact part, but the largest, which takes the rest.
        const double all = std::accumulate(weights.begin(), weights.end(), 0.0);
        // For a total of 1 each exact part is under 0.05, so the day that gets the cent is still
        // within one cent.
        int off = 0;
        for (std::size_t i = 0; i < shares.size(); ++i)
            if (std::abs(static_cast<double>(shares[i]) - total * weights[i] / all) > 1.0)
                ++off;
        EXPECT_LE(off, 1);
    }
}

TEST(PlanAmounts, UpliftRoundsToTheNearestCent) {
    using objv::server::uplifted_cents;
    EXPECT_EQ(uplifted_cents(172550, 0), 172550);
    EXPECT_EQ(uplifted_cents(172550, 10), 189805);
    EXPECT_EQ(uplifted_cents(1999, 10), 2199); // 2198.9
    EXPECT_EQ(uplifted_cents(15, 50), 23);     // 22.5, half away from zero
    EXPECT_EQ(uplifted_cents(100000, -99.99), 10);
    EXPECT_EQ(objv::server::to_cents(1725.5), 172550);
    // Cutting off instead of rounding would give 28 here.
    EXPECT_EQ(objv::server::to_cents(0.29), 29); // 28.999999… in binary
}

} // namespace

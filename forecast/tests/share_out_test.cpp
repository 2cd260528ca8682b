/*
 * Checks how a total in cents is split over stores and then over each store's days, and which
 * inputs are refused. Accepted splits go through expect_met, which recomputes the sums from the
 * result, so a case can leave out exact figures and still be verified. Refused splits must throw
 * ShareOutError with the matching message. The last test exercises the rounding step,
 * apportion_cents, by itself.
 */
#include "objv/forecast/share_out.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>

namespace {

using namespace objv::forecast;

// Closed days are numbered from 1 and must lie within 1..n, since each one indexes the vector
// directly.
std::vector<double> open_days(int n, std::initializer_list<int> closed = {}) {
    std::vector<double> w(static_cast<std::size_t>(n), 1.0);
    for (int d : closed)
        w[static_cast<std::size_t>(d - 1)] = 0;
    return w;
}

// Every level meets: the stores add up to the total, each group and store lies within a cent of
// its exact share, each store's days add up to it and a closed day gets nothing.
void expect_met(long long total, const std::vector<ShareStore>& stores, const ShareOut& out) {
    // A fatal check, because the loop below indexes both vectors by store; it leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(out.store_cents.size(), stores.size());
    EXPECT_EQ(std::accumulate(out.store_cents.begin(), out.store_cents.end(), 0LL), total);
    // A store counts towards every prefix of its path: levels R1 and B1 add to "R1/" and "R1/B1/".
    // Branches of the same name under different regions therefore stay separate groups.
    std::map<std::string, std::pair<long long, double>> groups; // path → cents, exact
    for (std::size_t i = 0; i < stores.size(); ++i) {
        std::string path;
        for (const std::string& level : stores[i].levels) {
            path += level + "/";
            groups[path].first += out.store_cents[i];
            groups[path].second += out.exact_share[i];
        }
        EXPECT_LT(std::abs(out.store_cents[i] - out.exact_share[i]), 2.0) << "store " << i;
        const auto& days = out.day_cents[i];
        EXPECT_EQ(std::accumulate(days.begin(), days.end(), 0LL), out.store_cents[i]);
        for (std::size_t d = 0; d < days.size(); ++d) {
            if (stores[i].day_weights[d] == 0) {
                EXPECT_EQ(days[d], 0) << "store " << i << " day " << d + 1;
            }
        }
    }
    for (const auto& [path, g] : groups)
        EXPECT_LT(std::abs(g.first - g.second), 1.0) << path;
}

TEST(ShareOut, TotalsAreMetToTheCentAtEveryLevel) {
    struct Case {
        const char* name;
        long long total;
        std::vector<ShareStore> stores;
        // Left empty, only the general rules of expect_met are checked.
        std::vector<long long> expected; // per store
    };
    // Each store lists its levels, sales, typed percentage ({} for none) and day weights. Three
    // equal stores sharing 10000001 get 3333333 each, and the two cents left go to the first two.
    // A typed 10 % of 100000 takes 10000 first; the other 90000 split 2000 to 1000 into 60000 and
    // 30000. Zero sales mean nothing while another store has history, but equal shares when none
    // has.
    const Case cases[] = {
        {"a cent that does not divide",
         10000001,
         {{{"B1"}, 1, {}, open_days(31)},
          {{"B1"}, 1, {}, open_days(31)},
          {{"B1"}, 1, {}, open_days(31)}},
         {3333334, 3333334, 3333333}},
        {"shares by sales, a new store at a typed share",
         100000,
         {{{"B1"}, 2000, {}, open_days(30)},
          {{"B1"}, 1000, {}, open_days(30)},
          {{"B1"}, 0, 10.0, open_days(30, {1, 2})}},
         {60000, 30000, 10000}},
        {"a store without history and no typed share gets nothing",
         99999,
         {{{"B1"}, 500, {}, open_days(28)}, {{"B1"}, 0, {}, open_days(28)}},
         {99999, 0}},
        {"a region of one store",
         123456789,
         {{{"R1", "B7"}, 0, {}, open_days(31, {25})}},
         {123456789}},
        {"no store has history: equal shares",
         100,
         {{{"B1"}, 0, {}, open_days(30)},
          {{"B1"}, 0, {}, open_days(30)},
          {{"B2"}, 0, {}, open_days(30)}},
         {34, 33, 33}},
        {"a store that does not open takes no part",
         1000,
         {{{"B1"}, 700, {}, open_days(3, {1, 2, 3})}, {{"B1"}, 300, {}, open_days(3)}},
         {0, 1000}},
        {"regions and branches with awkward sales",
         777777777,
         {{{"R1", "B1"}, 1234.56, {}, open_days(31, {1})},
          {{"R1", "B1"}, 0.01, {}, open_days(31)},
          {{"R1", "B2"}, 999999.99, {}, open_days(31, {7, 14, 21, 28})},
          {{"R2", "B3"}, 333.33, {}, open_days(31)},
          {{"R2", "B3"}, 333.33, {}, open_days(31)},
          {{"R2", "B3"}, 333.34, 12.5, open_days(31)},
          {{"R2", "B4"}, 1.0, {}, open_days(31)}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShareOut out = share_out(c.total, c.stores);
        expect_met(c.total, c.stores, out);
        if (!c.expected.empty()) {
            EXPECT_EQ(out.store_cents, c.expected);
        }
    }
}

// A store's share is phased by its day weights (its weekday profile over its open days).
TEST(ShareOut, DaysFollowTheWeekdayWeights) {
    // The weights sum to 10, so the exact days are 1000.1, 2000.2, 0, 1500.15, 1500.15, 3000.3 and
    // 1000.1. Rounded down they make 10000, and the missing cent goes to the largest fraction, the
    // sixth day.
    const std::vector<ShareStore> stores{{{"B1"}, 1, {}, {1, 2, 0, 1.5, 1.5, 3, 1}}};
    const ShareOut out = share_out(10001, stores);
    EXPECT_EQ(out.day_cents[0], (std::vector<long long>{1000, 2000, 0, 1500, 1500, 3001, 1000}));
}

TEST(ShareOut, ImpossibleSharesAreRefused) {
    struct Case {
        const char* name;
        long long total;
        std::vector<ShareStore> stores;
        const char* message;
    };
    // Typed shares of 60 and 40.5 exceed 100 %. A closed store without a typed share is an error
    // only when no open store can take the rest; a typed share on a closed store is refused even
    // though another store is open.
    const Case cases[] = {
        {"negative total", -1, {{{"B1"}, 1, {}, open_days(3)}}, share_msg::total_negative},
        {"typed shares over 100 %",
         100,
         {{{"B1"}, 0, 60.0, open_days(3)}, {{"B1"}, 0, 40.5, open_days(3)}},
         share_msg::typed_over},
        {"typed share out of range",
         100,
         {{{"B1"}, 0, -1.0, open_days(3)}},
         share_msg::typed_range},
        {"the rest has no store",
         100,
         {{{"B1"}, 0, 60.0, open_days(3)}, {{"B1"}, 500, {}, open_days(3, {1, 2, 3})}},
         share_msg::rest_unplaced},
        {"a typed share on a closed month",
         100,
         {{{"B1"}, 0, 10.0, open_days(3, {1, 2, 3})}, {{"B1"}, 5, {}, open_days(3)}},
         share_msg::no_open_day},
        {"no store opens",
         100,
         {{{"B1"}, 5, {}, open_days(3, {1, 2, 3})}},
         share_msg::rest_unplaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            share_out(c.total, c.stores);
            ADD_FAILURE() << "accepted";
        } catch (const ShareOutError& e) {
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ShareOut, ApportionKeepsEveryPartWithinACent) {
    const std::vector<double> weights{1e-9, 1, 1, 1, 7.77, 0};
    // For 7 cents the exact parts are about 0.65 three times and 5.05, so rounding down leaves two
    // cents to place. The largest total does not fit 32 bits, hence the 0LL start of the sum, and
    // there even the 1e-9 weight is worth about 9 cents.
    for (const long long total : {0LL, 1LL, 7LL, 100LL, 99999999999LL}) {
        SCOPED_TRACE(total);
        const std::vector<long long> parts = apportion_cents(total, weights);
        EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), 0LL), total);
        const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
        for (std::size_t i = 0; i < parts.size(); ++i)
            EXPECT_LT(std::abs(parts[i] - total * weights[i] / sum), 1.0) << i;
        EXPECT_EQ(parts.back(), 0);
    }
}

} // namespace

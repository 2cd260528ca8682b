// A month against its targets: pace, projection and what the remaining days need.
#include "objv/wire/attainment.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace objv::wire {
namespace {

using Days = std::vector<DayFigures>;
// Stands for a missing figure on both sides of the table: a day without a target or without sales,
// and a result that cannot be worked out.
constexpr std::optional<double> none;

// In each day the target comes first and the sales second. For "half the pace", 50 sold against
// 100 gives 0.5, the remaining targets of 300 are projected at that pace to 50 + 150 = 200, and
// the missing 350 is spread over two open days. With no ratio yet, the remaining targets count in
// full: 80 + 100 = 180.
TEST(Attainment, AwkwardMonthsGiveTheFiguresAPlannerExpects) {
    const struct {
        const char* name;
        Days days;
        int through_day;
        double target_to_date, actual_to_date;
        std::optional<double> attainment;
        double projection;
        std::optional<double> needed_per_day;
        int remaining_open_days;
    } cases[] = {
        {"no sales yet", {{100, none}, {100, none}, {200, none}}, 0, 0, 0, none, 400, 400.0 / 3, 3},
        {"half the pace",
         {{100, 50}, {100, none}, {200, none}},
         1,
         100,
         50,
         0.5,
         50 + 300 * 0.5,
         350.0 / 2,
         2},
        {"a day with sales and no target", {{none, 80}, {100, none}}, 1, 0, 80, none, 180, 20, 1},
        {"over 200 %", {{100, 250}, {100, none}}, 1, 100, 250, 2.5, 250 + 100 * 2.5, 0, 1},
        {"closed days do not need sales",
         {{100, 100}, {0, none}, {none, none}, {300, none}},
         1,
         100,
         100,
         1.0,
         400,
         300,
         1},
        {"the month is over", {{100, 90}, {100, 120}}, 31, 200, 210, 1.05, 210, none, 0},
        {"the month has no targets", {{none, 10}, {none, none}}, 1, 0, 10, none, 10, none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The day may be 0, before any day counts, or lie past the end of the list: 31 with two
        // days sums both.
        const Attainment a = measure_month(c.days, c.through_day);
        EXPECT_DOUBLE_EQ(a.target_to_date, c.target_to_date);
        EXPECT_DOUBLE_EQ(a.actual_to_date, c.actual_to_date);
        // The assertion ends the test on a mismatch, so the dereference below cannot reach an
        // empty optional.
        ASSERT_EQ(a.attainment.has_value(), c.attainment.has_value());
        if (c.attainment) {
            EXPECT_DOUBLE_EQ(*a.attainment, *c.attainment);
        }
        EXPECT_DOUBLE_EQ(a.projection, c.projection);
        ASSERT_EQ(a.needed_per_day.has_value(), c.needed_per_day.has_value());
        if (c.needed_per_day) {
            EXPECT_DOUBLE_EQ(*a.needed_per_day, *c.needed_per_day);
        }
        EXPECT_EQ(a.remaining_open_days, c.remaining_open_days);
        // Without a month target there is nothing to divide by, so the projected ratio has to be
        // empty.
        if (a.month_target > 0) {
            EXPECT_DOUBLE_EQ(*a.projected_attainment, a.projection / a.month_target);
        } else {
            EXPECT_FALSE(a.projected_attainment);
        }
    }
}

TEST(Attainment, TheFooterCountsUpToTheLastDayWithSales) {
    EXPECT_EQ(last_day_with_sales(Days{{100, none}, {100, none}}), 0);
    // Recorded sales of 0 count as sales, and the gap on day 2 does not end the search, so the
    // result is day 3, counted from 1.
    EXPECT_EQ(last_day_with_sales(Days{{100, 5}, {100, none}, {100, 0}, {100, none}}), 3);
}

TEST(Attainment, BandsSplitAt90And100PerCent) {
    EXPECT_EQ(attainment_band(none), AttainmentBand::None);
    EXPECT_EQ(attainment_band(0.0), AttainmentBand::Below90);
    EXPECT_EQ(attainment_band(0.8999), AttainmentBand::Below90);
    EXPECT_EQ(attainment_band(0.9), AttainmentBand::Below100);
    // The computed quotient has to land in the same band as the literal 0.9, because the lower
    // bound belongs to the band.
    EXPECT_EQ(attainment_band(90.0 / 100.0), AttainmentBand::Below100);
    EXPECT_EQ(attainment_band(0.9999), AttainmentBand::Below100);
    EXPECT_EQ(attainment_band(1.0), AttainmentBand::From100);
    EXPECT_EQ(attainment_band(2.5), AttainmentBand::From100);
}

} // namespace
} // namespace objv::wire

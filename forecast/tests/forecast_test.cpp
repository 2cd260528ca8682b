#include "objv/forecast/forecast.hpp"

#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using namespace std::chrono;
using namespace objv::forecast;
using objv::forecast::testing::monday_first;
using objv::forecast::testing::series;

const HolidayCalendar& calendar() {
    static const HolidayCalendar c{year{2018}, year{2027}};
    return c;
}

MonthForecast forecast(const DailySeries& s, year_month m, sys_days cutoff) {
    return forecast_month(s, MonthRequest{.month = m, .cutoff = cutoff, .closed = {}}, calendar());
}

void expect_days(const MonthForecast& f, year_month m, const std::function<double(sys_days)>& truth,
                 double relative) {
    const sys_days first{m / day{1}};
    for (std::size_t i = 0; i < f.days.size(); ++i) {
        const sys_days d = first + days(static_cast<long>(i));
        SCOPED_TRACE("day " + std::to_string(i + 1));
        EXPECT_NEAR(f.days[i], truth(d), relative * std::max(1.0, truth(d)));
    }
}

// A weekday pattern at a steady level, holidays sold like any day: every method that has enough
// history gives the pattern back, a Sunday the store never opens included.
TEST(Forecast, PureWeekdayPatternIsReproducedByEveryMethod) {
    struct Case {
        const char* name;
        sys_days first;
        Method method;
        std::array<double, 7> pattern;
    };
    const std::array<double, 7> week{0.8, 0.9, 1.0, 1.0, 1.2, 1.5, 0.6};
    const std::array<double, 7> closed_sunday{0.8, 0.9, 1.0, 1.0, 1.2, 1.5, 0.0};
    const Case cases[] = {
        {"three years", sys_days{2022y / May / 2}, Method::Full, week},
        {"three years, closed on Sundays", sys_days{2022y / May / 2}, Method::Full, closed_sunday},
        {"fourteen months", sys_days{2024y / March / 4}, Method::OneYear, week},
        {"five weeks", sys_days{2025y / March / 24}, Method::Recent, week},
        {"five weeks, closed on Sundays", sys_days{2025y / March / 24}, Method::Recent,
         closed_sunday},
    };
    const sys_days cutoff{2025y / May / 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto truth = [&](sys_days d) { return 1000 * c.pattern[monday_first(d)]; };
        const DailySeries s = series(c.first, cutoff - days(1), truth);
        const MonthForecast f = forecast(s, 2025y / May, cutoff);
        EXPECT_EQ(f.method, c.method);
        expect_days(f, 2025y / May, truth, 1e-9);
    }
}

// A straight line with no weekday or yearly pattern: the level line goes on along it, also past
// a gap between the last sales and the month.
TEST(Forecast, LinearTrendIsCarriedOn) {
    const sys_days origin{2022y / January / 3};
    const auto truth = [&](sys_days d) { return 500 + 1.5 * (d - origin).count(); };
    struct Case {
        const char* name;
        sys_days first, cutoff;
        year_month month;
    };
    const Case cases[] = {
        {"three years, the next month", origin, sys_days{2025y / July / 1}, 2025y / July},
        {"two years, two months ahead", sys_days{2023y / June / 5}, sys_days{2025y / June / 1},
         2025y / August},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DailySeries s = series(c.first, c.cutoff - days(1), truth);
        const MonthForecast f = forecast(s, c.month, c.cutoff);
        EXPECT_EQ(f.method, Method::Full);
        expect_days(f, c.month, truth, 1e-9);
    }
}

// The three moving holidays sell differently from their weekday, and Easter moves between the
// years: each falls where its date rule puts it this year, not where it fell a year back.
TEST(Forecast, MovingHolidaysFollowTheirDateRule) {
    const std::array<double, 7> week{0.8, 0.9, 1.0, 1.0, 1.2, 1.5, 0.6};
    const auto truth = [&](sys_days d) {
        const double normal = 1000 * week[monday_first(d)];
        const int h = calendar().holiday(d);
        if (h < 0)
            return normal;
        const std::string& name = calendar().names()[static_cast<std::size_t>(h)];
        if (name == "Carnaval")
            return 0.0; // closed
        if (name == "Sexta-feira Santa")
            return 0.3 * normal;
        if (name == "Corpus Christi")
            return 0.5 * normal;
        return normal;
    };
    const sys_days cutoff{2025y / March / 1};
    const DailySeries s = series(sys_days{2022y / March / 7}, cutoff - days(1), truth);
    for (const year_month m : {2025y / March, 2025y / April, 2025y / June}) {
        SCOPED_TRACE(static_cast<unsigned>(m.month()));
        const MonthForecast f = forecast(s, m, cutoff);
        EXPECT_EQ(f.method, Method::Full);
        expect_days(f, m, truth, 1e-9);
    }
    // Where the holidays fell a year back (aligned by weekday) is an ordinary day now.
    const MonthForecast march = forecast(s, 2025y / March, cutoff);
    EXPECT_NEAR(march.days[27], 1000 * week[4], 1e-6);                   // 28 March 2025
    EXPECT_DOUBLE_EQ(march.days[3], 0.0);                                // Carnaval 2025
    EXPECT_NEAR(forecast(s, 2025y / April, cutoff).days[17], 360, 1e-6); // Good Friday 2025
}

// Closed days give nothing, an event moves its days by its per cent, the uplift scales the rest;
// a promotion in the history does not raise the level it reads.
TEST(Forecast, ClosedDaysEventsAndUpliftShapeTheMonth) {
    const sys_days cutoff{2025y / July / 1};
    DayEffects fx;
    fx.add(sys_days{2024y / November / 4}, sys_days{2024y / November / 10}, 50); // in the history
    fx.add(sys_days{2025y / July / 5}, sys_days{2025y / July / 6}, 20);
    fx.add(sys_days{2025y / July / 20}, sys_days{2025y / July / 20}, -100);
    const auto truth = [&](sys_days d) { return 1000.0 * fx.factor(d); };
    const DailySeries s = series(sys_days{2022y / July / 4}, cutoff - days(1), truth);
    MonthRequest r{.month = 2025y / July,
                   .cutoff = cutoff,
                   .closed = {sys_days{2025y / July / 10}},
                   .uplift_percent = 10,
                   .effects = &fx};
    const MonthForecast f = forecast_month(s, r, calendar());
    ASSERT_EQ(f.days.size(), 31u);
    double total = 0;
    for (unsigned day = 1; day <= 31; ++day) {
        SCOPED_TRACE(day);
        const double expected = day == 10 || day == 20 ? 0.0 : day == 5 || day == 6 ? 1320 : 1100;
        EXPECT_NEAR(f.days[day - 1], expected, 1e-6);
        total += expected;
    }
    EXPECT_NEAR(f.total, total, 1e-6);
}

TEST(Forecast, StoreWithoutHistoryGetsNoForecast) {
    const sys_days cutoff{2025y / July / 1};
    for (const int sold_days : {0, 10}) {
        SCOPED_TRACE(sold_days);
        const DailySeries s =
            series(cutoff - days(sold_days), cutoff - days(1), [](sys_days) { return 900.0; });
        const MonthForecast f = forecast(s, 2025y / July, cutoff);
        EXPECT_EQ(f.method, Method::NoHistory);
        EXPECT_EQ(f.total, 0.0);
        EXPECT_FALSE(weekday_profile(s, cutoff, calendar()).has_value());
    }
}

} // namespace

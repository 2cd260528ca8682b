#include "objv/forecast/backtest.hpp"

#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace std::chrono;
using namespace objv::forecast;
using objv::forecast::testing::monday_first;
using objv::forecast::testing::series;

const HolidayCalendar& calendar() {
    static const HolidayCalendar c{year{2018}, year{2027}};
    return c;
}

constexpr auto ly = static_cast<std::size_t>(BacktestMethod::LastYearSameWeekday);
constexpr auto ly_trend = static_cast<std::size_t>(BacktestMethod::LastYearTrend);
constexpr auto fc = static_cast<std::size_t>(BacktestMethod::Forecast);

// 80 a day in 2023, 100 in 2024, 110 in January 2025. A year back gives 100 for each of the 31
// days; the trend is October to December 2024 (91 days of 100) against the same weeks a year
// before (4 October 2023 to 2 January 2024: 89 days of 80 and two of 100).
TEST(Backtest, LastYearMethodsOnAStepInTheLevel) {
    const DailySeries s =
        series(sys_days{2023y / January / 2}, sys_days{2025y / January / 31}, [](sys_days d) {
            const year y = year_month_day{d}.year();
            return y == 2023y ? 80.0 : y == 2024y ? 100.0 : 110.0;
        });
    const std::vector<year_month> months{2025y / January};
    const StoreBacktest b = backtest_store(s, months, calendar());
    EXPECT_EQ(b.months_scored, 1);
    EXPECT_NEAR(last_year_trend(s, sys_days{2025y / January / 1}), 9100.0 / 7320.0, 1e-12);
    EXPECT_NEAR(b.by_method[ly].actual, 31 * 110.0, 1e-9);
    EXPECT_NEAR(b.by_method[ly].absolute, 31 * 10.0, 1e-9);
    EXPECT_NEAR(*b.by_method[ly].wape(), 310.0 / 3410.0, 1e-12);
    EXPECT_NEAR(*b.by_method[ly_trend].wape(), 31 * std::abs(110 - 100 * 9100.0 / 7320.0) / 3410.0,
                1e-12);
    EXPECT_NEAR(b.by_method[fc].actual, 3410.0, 1e-9);
}

// A weekday pattern with Carnaval closed and a weak Good Friday: a year back by weekday misses
// each moving holiday twice (the day it falls on now, and the day it fell on then), the
// forecast none. Months before a year of history are not scored.
TEST(Backtest, ShiftedEasterCostsLastYearAndNotTheForecast) {
    const std::array<double, 7> week{0.8, 0.9, 1.0, 1.0, 1.2, 1.5, 0.6};
    const auto normal = [&](sys_days d) { return 1000 * week[monday_first(d)]; };
    const auto truth = [&](sys_days d) {
        const int h = calendar().holiday(d);
        const std::string name = h < 0 ? "" : calendar().names()[static_cast<std::size_t>(h)];
        return name == "Carnaval" ? 0.0 : name == "Sexta-feira Santa" ? 0.3 * normal(d) : normal(d);
    };
    const DailySeries s = series(sys_days{2022y / March / 7}, sys_days{2025y / April / 30}, truth);
    const std::vector<year_month> months{2021y / May, 2025y / February, 2025y / March,
                                         2025y / April};
    const StoreBacktest b = backtest_store(s, months, calendar());
    EXPECT_EQ(b.months_scored, 3);
    double actual = 0;
    for (sys_days d{2025y / February / 1}; d <= sys_days{2025y / April / 30}; d += days(1))
        actual += s.at(d);
    // 11 Feb 2025 (Carnaval 2024 a year back), 4 Mar (Carnaval now), 28 Mar (Good Friday 2024),
    // 18 Apr (Good Friday now).
    const double missed = 1000 * (0.9 + 0.9 + 0.7 * 1.2 + 0.7 * 1.2);
    EXPECT_NEAR(b.by_method[ly].actual, actual, 1e-6);
    EXPECT_NEAR(b.by_method[ly].absolute, missed, 1e-6);
    EXPECT_NEAR(b.by_method[fc].absolute, 0.0, 1e-6);
    EXPECT_NEAR(*b.by_method[fc].wape(), 0.0, 1e-9);
}

} // namespace

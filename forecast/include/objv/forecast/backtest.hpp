// The backtest: each held-out month of a store forecast from the months before it by three
// methods, and the error against what it actually sold.
//
// WAPE = Σ|actual − forecast| / Σ actual, over the days of the months scored. A store's month
// is scored when the series holds the whole month and the same weeks a year back (so that every
// method forecasts it); an event-closed day is left out of both sums.
#pragma once

#include "objv/forecast/calendar.hpp"
#include "objv/forecast/series.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <span>

namespace objv::forecast {

enum class BacktestMethod {
    LastYearSameWeekday, // the day 364 days back
    LastYearTrend,       // the same, times the last 13 weeks' growth against a year before
    Forecast,            // forecast_month()
};
inline constexpr std::array kBacktestMethods{
    BacktestMethod::LastYearSameWeekday, BacktestMethod::LastYearTrend, BacktestMethod::Forecast};

// backtest_method_text() — The method as the report names it.
const char* backtest_method_text(BacktestMethod m);

struct Errors {
    double absolute = 0; // Σ|actual − forecast|
    double actual = 0;   // Σ actual
    Errors& operator+=(const Errors& o) {
        absolute += o.absolute;
        actual += o.actual;
        return *this;
    }
    // wape() — absent when nothing was sold in what was scored.
    std::optional<double> wape() const {
        return actual > 0 ? std::optional<double>(absolute / actual) : std::nullopt;
    }
};

struct StoreBacktest {
    std::array<Errors, kBacktestMethods.size()> by_method; // in the order of kBacktestMethods
    int months_scored = 0;
    StoreBacktest& operator+=(const StoreBacktest& o);
};

// backtest_store() — Scores the months of the store; each is forecast with the cut-off at its
// first day. The calendar must cover the months and the three years before them.
StoreBacktest backtest_store(const DailySeries& sales,
                             std::span<const std::chrono::year_month> months,
                             const HolidayCalendar& calendar, const DayEffects* effects = nullptr);

// last_year_trend() — The growth "last year + trend" applies: the last 13 weeks before the
// cut-off against the same weeks a year before; 1 when a year back holds no sales.
double last_year_trend(const DailySeries& sales, std::chrono::sys_days cutoff);

} // namespace objv::forecast

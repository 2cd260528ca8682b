/*
 * Replays past months of one store and measures how far three predictions miss the actual daily
 * sales: the same weekday a year back, that value scaled by last_year_trend, and forecast_month.
 * Errors and actual sales pile up per method, so stores can be summed with += before a ratio is
 * taken.
 */
#include "objv/forecast/backtest.hpp"

#include "objv/forecast/forecast.hpp"

#include <cmath>

namespace objv::forecast {

using namespace std::chrono;

namespace {
constexpr int kYear = 364;
constexpr int kTrendDays = 91;
} // namespace

const char* backtest_method_text(BacktestMethod m) {
    switch (m) {
    case BacktestMethod::LastYearSameWeekday:
        return "ano anterior, mesmo dia da semana";
    case BacktestMethod::LastYearTrend:
        return "ano anterior + tendência";
    case BacktestMethod::Forecast:
        break;
    }
    return "previsão";
}

StoreBacktest& StoreBacktest::operator+=(const StoreBacktest& o) {
    for (std::size_t i = 0; i < by_method.size(); ++i)
        by_method[i] += o.by_method[i];
    months_scored += o.months_scored;
    return *this;
}

double last_year_trend(const DailySeries& s, sys_days cutoff) {
    double recent = 0, before = 0;
    for (sys_days d = cutoff - days(kTrendDays); d < cutoff; d += days(1)) {
        recent += s.at(d);
        before += s.at(d - days(kYear));
    }
    // Falls back to no growth when the year-back window sold nothing or the series starts after
    // it. With 9100 sold recently against 7320 a year earlier, the factor is about 1.243.
    return before > 0 && cutoff - days(kTrendDays + kYear) >= s.first ? recent / before : 1.0;
}

StoreBacktest backtest_store(const DailySeries& s, std::span<const year_month> months,
                             const HolidayCalendar& calendar, const DayEffects* effects) {
    StoreBacktest out;
    for (const year_month m : months) {
        const sys_days first{m / day{1}}, last{m / std::chrono::last};
        if (first - days(kYear) < s.first || last >= s.end())
            continue;
        // The cut-off is the month's first day, so the forecast can't read the sales it is scored
        // against.
        MonthRequest r{.month = m, .cutoff = first, .closed = {}, .effects = effects};
        const MonthForecast f = forecast_month(s, r, calendar);
        const double growth = last_year_trend(s, first);
        for (sys_days d = first; d <= last; d += days(1)) {
            if (effects && effects->factor(d) == 0)
                continue;
            const double actual = s.at(d);
            const double year_back = s.at(d - days(kYear));
            // The order must match the values of BacktestMethod, which index by_method.
            const double forecasts[] = {year_back, year_back * growth,
                                        f.days[static_cast<std::size_t>((d - first).count())]};
            for (std::size_t i = 0; i < out.by_method.size(); ++i) {
                out.by_method[i].absolute += std::abs(actual - forecasts[i]);
                out.by_method[i].actual += actual;
            }
        }
        ++out.months_scored;
    }
    return out;
}

} // namespace objv::forecast

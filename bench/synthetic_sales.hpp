// A chain's daily actual sales made up for measuring the forecast: each store with its own
// level, growth (which may turn), weekday profile, yearly pattern, holiday habits, paydays,
// opening ramp, lasting swings of its level, rare closed days and daily noise. Seeded, so a run
// is repeatable.
#pragma once

#include "objv/forecast/calendar.hpp"
#include "objv/forecast/series.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace objv::bench {

struct SyntheticStore {
    forecast::DailySeries sales;
};

struct SyntheticChain {
    std::vector<SyntheticStore> stores;
};

// make_chain() — `stores` stores selling from `first` to `last`; a tenth of them open later.
inline SyntheticChain make_chain(int stores, std::chrono::sys_days first,
                                 std::chrono::sys_days last,
                                 const forecast::HolidayCalendar& calendar,
                                 unsigned seed = 20240601) {
    using namespace std::chrono;
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> uniform(0, 1);
    // Monday first; the chain's habit, which each store bends.
    const std::array<double, 7> chain_week{0.85, 0.8, 0.85, 0.95, 1.15, 1.45, 0.95};
    // By month, January first: the season of a shop selling for the home.
    const std::array<double, 12> chain_year{0.88, 0.85, 0.95, 0.96, 1.06, 1.0,
                                            1.02, 0.98, 0.97, 1.0,  1.08, 1.3};
    SyntheticChain chain;
    const long span = (last - first).count() + 1;
    for (int s = 0; s < stores; ++s) {
        const double level = 20000 * std::exp(0.5 * normal(rng));
        const double growth = 0.04 + 0.08 * normal(rng);                   // a year
        const double turn = uniform(rng) < 0.3 ? 0.06 * normal(rng) : 0.0; // growth turning
        const long turn_day = static_cast<long>(uniform(rng) * static_cast<double>(span));
        std::array<double, 7> week{};
        for (std::size_t k = 0; k < 7; ++k)
            week[k] = chain_week[k] * (1 + 0.08 * normal(rng));
        if (uniform(rng) < 0.15)
            week[6] = 0; // closed on Sundays
        const double season = 0.5 + uniform(rng);
        const bool closes_on_holidays = uniform(rng) < 0.3;
        std::vector<double> holiday_effect(calendar.names().size());
        for (double& e : holiday_effect)
            e = closes_on_holidays && uniform(rng) < 0.5 ? 0.0 : 0.4 + 0.5 * uniform(rng);
        const double payday = 1 + 0.08 * uniform(rng);
        const long opens =
            uniform(rng) < 0.1 ? static_cast<long>(uniform(rng) * 2 * 364) : 0; // a later store
        double swing = 0; // a lasting swing of the level (weather, works nearby, a rival)
        forecast::DailySeries series{first + days(opens), {}};
        for (long i = 0; i < span; ++i) {
            swing = 0.97 * swing + 0.015 * normal(rng);
            if (i < opens)
                continue;
            const sys_days d = first + days(i);
            const year_month_day ymd{d};
            const std::size_t wd = (weekday(d).c_encoding() + 6) % 7;
            const double years_in = static_cast<double>(i) / 365.25;
            const double trend =
                std::pow(1 + growth, years_in) *
                (i > turn_day ? std::pow(1 + turn, static_cast<double>(i - turn_day) / 365.25)
                              : 1.0);
            // The season moves smoothly from month to month.
            const double m = static_cast<double>(static_cast<unsigned>(ymd.month()) - 1) +
                             (static_cast<double>(static_cast<unsigned>(ymd.day())) - 15) / 30.0;
            const int m0 = static_cast<int>(std::floor(m));
            const double frac = m - m0;
            const double yearly = 1 + season * ((1 - frac) * chain_year[(m0 + 12) % 12] +
                                                frac * chain_year[(m0 + 13) % 12] - 1);
            double v = level * trend * week[wd] * yearly * std::exp(swing);
            const unsigned dom = static_cast<unsigned>(ymd.day());
            const unsigned month_days = static_cast<unsigned>(
                year_month_day{ymd.year() / ymd.month() / std::chrono::last}.day());
            if ((dom >= 5 && dom <= 7) || dom + 1 >= month_days)
                v *= payday;
            if (ymd.month() == December && dom >= 15 && dom <= 24)
                v *= 1 + 0.04 * (dom - 14);
            if (const int h = calendar.holiday(d); h >= 0)
                v *= holiday_effect[static_cast<std::size_t>(h)];
            if (i - opens < 60)
                v *= 0.6 + 0.4 * static_cast<double>(i - opens) / 60;
            if (uniform(rng) < 0.003)
                v = 0; // closed for the day
            v *= std::exp(0.12 * normal(rng));
            series.sales.push_back(std::round(v * 100) / 100);
        }
        chain.stores.push_back({std::move(series)});
    }
    return chain;
}

} // namespace objv::bench

// The forecast's accuracy on a made-up chain (synthetic_sales.hpp): every store's held-out
// months forecast from the months before them by each method of the backtest, and the overall
// WAPE of each. The goal: the forecast's WAPE at least 15 % lower than a year back by weekday.
#include "synthetic_sales.hpp"

#include "objv/forecast/backtest.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <vector>

int main(int argc, char** argv) {
    using namespace std::chrono;
    namespace fc = objv::forecast;
    CLI::App app{"forecast accuracy on a synthetic chain"};
    int stores = 300, months = 12;
    unsigned seed = 20240601;
    app.add_option("--stores", stores, "stores of the chain")->check(CLI::Range(1, 100000));
    app.add_option("--months", months, "held-out months at the end")->check(CLI::Range(1, 12));
    app.add_option("--seed", seed, "seed of the made-up sales");
    CLI11_PARSE(app, argc, argv);

    // Four years: the held-out months of the last one have three years before them.
    const sys_days first{2022y / January / 1}, last{2025y / December / 31};
    const fc::HolidayCalendar calendar{2021y, 2026y};
    const auto chain = objv::bench::make_chain(stores, first, last, calendar, seed);
    std::vector<year_month> held_out;
    for (int k = months; k >= 1; --k)
        held_out.push_back(2026y / January - std::chrono::months(k));

    fc::StoreBacktest all;
    for (const auto& s : chain.stores)
        all += fc::backtest_store(s.sales, held_out, calendar);
    fmt::print(
        "{} stores, {} days each, {} held-out months ({}-{:02} to {}-{:02}), {} store "
        "months scored\n",
        stores, (last - first).count() + 1, months, static_cast<int>(held_out.front().year()),
        static_cast<unsigned>(held_out.front().month()), static_cast<int>(held_out.back().year()),
        static_cast<unsigned>(held_out.back().month()), all.months_scored);
    const double base = all.by_method[0].wape().value_or(0);
    for (std::size_t i = 0; i < fc::kBacktestMethods.size(); ++i) {
        const double w = all.by_method[i].wape().value_or(0);
        fmt::print("  {:<36} WAPE {:6.2f} %   {:+6.1f} % against a year back\n",
                   fc::backtest_method_text(fc::kBacktestMethods[i]), 100 * w,
                   base > 0 ? 100 * (w - base) / base : 0.0);
    }
    const double f = all.by_method[2].wape().value_or(0);
    const bool met = base > 0 && f <= 0.85 * base;
    fmt::print("goal (forecast at least 15 % lower than a year back): {}\n",
               met ? "met" : "NOT met");
    return met ? 0 : 1;
}

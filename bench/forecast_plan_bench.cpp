// setPlanPrevisao forecasting March 2026 for 10,000 stores from three years of daily actual
// sales (10.9 million rows), against reading that history once with a bare SELECT, in the same
// database and run. Goal: the forecast within 3 times the read.
//
//   build/bin/forecast_plan_bench
//
// The forecast call is a simulation over HTTP: it reads every store's history, forecasts its
// month, scores its forecast over the three months before (three more forecasts a store),
// writes the 310,000 days and rolls them back.
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>
#include <soci/soci.h>

#include <memory>
#include <vector>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

constexpr int store_count = 10'000;
constexpr int history_days = 3 * 364;

struct ForecastWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("forecast.db");
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;

    ForecastWorld() {
        objv::server::init_database(url,
                                    "scale:stores=" + std::to_string(store_count) + ",products=10");
        sql = objv::server::open_session(url);
        // The 1,092 days up to 2026-02-28: a weekday pattern, a trend and a store's own level.
        *sql << "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < " +
                    std::to_string(history_days - 1) +
                    ")"
                    " INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                    " SELECT L.CDFILIAL, L.CDLOJA, date(julianday('2026-02-28') - " +
                    std::to_string(history_days - 1) +
                    " + N.I),"
                    " ROUND((1000 + LENGTH(L.CDLOJA) * 10 + N.I * 0.2)"
                    " * (0.8 + 0.1 * (N.I % 7)), 2) FROM LOJA L CROSS JOIN N";
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }
};

ForecastWorld& world() {
    static ForecastWorld w;
    return w;
}

void BM_Forecast_setPlanPrevisao(benchmark::State& state) {
    ForecastWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    const nlohmann::json params = {"", "T", "", "T", "2026-03-01", 0.0, "", true, true};
    for (auto _ : state) {
        const nlohmann::json r = poster.call("setPlanPrevisao", params);
        benchmark::DoNotOptimize(r);
    }
    state.counters["stores_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count, benchmark::Counter::kIsRate);
}

void BM_Forecast_readHistoryOnce(benchmark::State& state) {
    ForecastWorld& w = world();
    for (auto _ : state) {
        std::vector<std::string> branch(10'000), store(10'000), day(10'000);
        std::vector<double> value(10'000);
        soci::statement st =
            (w.sql->prepare << "SELECT CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL FROM VNDREALLOJA"
                               " WHERE DTVNDREAL BETWEEN '2023-03-01' AND '2026-02-28'"
                               " ORDER BY CDFILIAL, CDLOJA, DTVNDREAL",
             soci::into(branch), soci::into(store), soci::into(day), soci::into(value));
        st.execute();
        long long rows = 0;
        double sum = 0;
        while (st.fetch()) {
            rows += static_cast<long long>(value.size());
            for (double v : value)
                sum += v;
            value.resize(10'000);
            branch.resize(10'000);
            store.resize(10'000);
            day.resize(10'000);
        }
        if (rows != static_cast<long long>(store_count) * history_days)
            state.SkipWithError("the read missed rows");
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * store_count * history_days,
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Forecast_readHistoryOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Forecast_setPlanPrevisao)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// setPlanTotalRede sharing one chain total out to 10,000 stores and their 31 days of March
// 2026 (by February's targets, phased by each store's weekday profile from its last year of
// daily sales, 3.6 million rows), against bare statements that write the same 310,000 rows, in
// the same database and run. Goal: at most 1.5 times the bare statements.
//
//   build/bin/topdown_plan_bench
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>
#include <soci/soci.h>

#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

constexpr int store_count = 10'000;
// The bare statement writes out 30 (the last day offset) and 310000 (stores × days), so those
// literals must change together with these constants.
constexpr int days = 31;

struct TopDownWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("topdown.db");
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;

    TopDownWorld() {
        objv::server::init_database(url,
                                    "scale:stores=" + std::to_string(store_count) + ",products=10");
        // N runs 0 to 363, which is 52 whole weeks from 2025-03-02 to 2026-02-28, so each weekday
        // keeps one factor: Sunday 0.8 up to Saturday 1.4. A store with a one-character code sells
        // 1010 × 0.8 = 808.00 on Sundays and 1414.00 on Saturdays.
        sql = objv::server::open_session(url);
        // A year of sales up to 2026-02-28 with a weekday pattern, and one February target.
        *sql << "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 363)"
                " INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                " SELECT L.CDFILIAL, L.CDLOJA, date(julianday('2026-02-28') - 363 + N.I),"
                " ROUND((1000 + LENGTH(L.CDLOJA) * 10) * (0.8 + 0.1 * (N.I % 7)), 2)"
                " FROM LOJA L CROSS JOIN N";
        *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " SELECT CDFILIAL, CDLOJA, '2026-02-10', 1000 + LENGTH(CDLOJA) FROM LOJA";
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }

    long long planned_rows() {
        long long n = 0;
        *sql << "SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'",
            soci::into(n);
        return n;
    }
    // The February targets lie before the bound and survive, so each iteration shares out by the
    // same basis.
    void clear_plan() { *sql << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'"; }
};

// Seeding happens on the first call, which both benchmarks make ahead of their timed loops.
TopDownWorld& world() {
    static TopDownWorld w;
    return w;
}

void check_rows(benchmark::State& state) {
    // Expects 310,000 rows. Only the count is compared, not the amounts or their sum.
    if (world().planned_rows() != static_cast<long long>(store_count) * days)
        state.SkipWithError("the run did not write 31 days for every store");
}

void BM_TopDown_setPlanTotalRede(benchmark::State& state) {
    TopDownWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    // The total is the one the bare statement divides, and 2026-02-01 names the month of the
    // seeded targets.
    const nlohmann::json params = {"",  "",           "T", "2026-03-01", 123456789.01,
                                   "M", "2026-02-01", "",  "",           false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(poster.call("setPlanTotalRede", params));
        // Counting and deleting stay off the clock; the count has to come first, and the delete
        // leaves March empty for the next iteration.
        state.PauseTiming();
        check_rows(state);
        w.clear_plan();
        state.ResumeTiming();
    }
}

// Every row gets the same amount, 123456789.01 / 310000 rounded to 398.25. The rows add up to
// 123,457,500 rather than the total, which is enough for a baseline of the writing alone.
void BM_TopDown_bareInsertSelect(benchmark::State& state) {
    TopDownWorld& w = world();
    for (auto _ : state) {
        *w.sql << "BEGIN IMMEDIATE";
        *w.sql << "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 30)"
                  " INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                  " SELECT L.CDFILIAL, L.CDLOJA, date(julianday('2026-03-01') + N.I),"
                  " ROUND(123456789.01 / 310000, 2) FROM LOJA L CROSS JOIN N";
        *w.sql << "COMMIT";
        state.PauseTiming();
        check_rows(state);
        w.clear_plan();
        state.ResumeTiming();
    }
}

// Real time counts the work done on the server's threads, which the client thread's CPU time
// leaves out.
BENCHMARK(BM_TopDown_setPlanTotalRede)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TopDown_bareInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// setPlanHistorico planning March 2026 for 10,000 stores from each store's own March of a year
// before (31 days each), against a bare INSERT ... SELECT of the same rows in the same database,
// in the same run.
//
//   build/bin/server_plan_bench
//
// The server call includes everything a plan does: HTTP and JSON, the destination and history
// checks, the fill-only test of every day, and the copy in one transaction.
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

constexpr int store_count = 10'000;
constexpr int days = 31;

struct PlanWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("plan.db");
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;

    PlanWorld() {
        objv::server::init_database(url,
                                    "scale:stores=" + std::to_string(store_count) + ",products=10");
        sql = objv::server::open_session(url);
        // Every store's history: 2025-03-02 .. 2025-04-01, which 364 days later is March 2026.
        *sql << "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 30)"
                " INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " SELECT L.CDFILIAL, L.CDLOJA, date(julianday('2025-03-02') + N.I), 1000 + N.I"
                " FROM LOJA L CROSS JOIN N";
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
    void clear_plan() { *sql << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'"; }
};

PlanWorld& world() {
    static PlanWorld w;
    return w;
}

void check_rows(benchmark::State& state) {
    if (world().planned_rows() != static_cast<long long>(store_count) * days)
        state.SkipWithError("the plan did not write 31 days for every store");
}

void BM_Plan_setPlanHistorico(benchmark::State& state) {
    PlanWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    const nlohmann::json params = {"", "T", "", "T", "2026-03-01", 1, 10.0, "", false, false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(poster.call("setPlanHistorico", params));
        state.PauseTiming();
        check_rows(state);
        w.clear_plan();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

void BM_Plan_bareInsertSelect(benchmark::State& state) {
    PlanWorld& w = world();
    for (auto _ : state) {
        *w.sql << "BEGIN IMMEDIATE";
        *w.sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                  " SELECT M.CDFILIAL, M.CDLOJA, date(julianday(M.DTMETAVNDLOJ) + 364),"
                  " ROUND(M.VRMETAVNDLOJ * 1.1, 2) FROM METAVNDLOJA M"
                  " WHERE M.DTMETAVNDLOJ BETWEEN '2025-03-02' AND '2025-04-01'";
        *w.sql << "COMMIT";
        state.PauseTiming();
        check_rows(state);
        w.clear_plan();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Plan_setPlanHistorico)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Plan_bareInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

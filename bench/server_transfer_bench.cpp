// getConfMetaVndLoja copying 31 days to 10,000 stores on SQLite, against a bare INSERT ... SELECT
// of the same rows in the same database, in the same run.
//
//   build/bin/server_transfer_bench
//
// The server call includes everything a transfer does: HTTP and JSON, the period checks, the
// origin and destination checks, the copy and the batch kept for undoing it, in one
// transaction. A second server on the same file keeps no batch: the pair shows what keeping it
// costs.
#include "server_bench_support.hpp"
#include "transfer_origin.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

constexpr int store_count = 10'000;
// Tied to the literal January and March dates in the params and the SQL below, so a change here
// needs those changed as well.
constexpr int days = 31;

// url is built from dir, so dir must stay declared above it; destruction runs in reverse and ends
// the servers and the session before dir.
struct TransferWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("transfer.db");
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;
    std::unique_ptr<objv::server::Server> server_without_batch;

    TransferWorld() {
        objv::server::init_database(url,
                                    "scale:stores=" + std::to_string(store_count) + ",products=10");
        sql = objv::server::open_session(url);
        objv::bench::seed_transfer_origin(*sql, days);
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
        // Changed only once the first server is built, so the pair differ in this option alone.
        o.keep_transfer_batches = false;
        server_without_batch = std::make_unique<objv::server::Server>(o);
    }

    // Counts from 1 March with no upper bound: the January origin stays out, and rows written past
    // the 31st would show.
    long long destination_rows() {
        long long n = 0;
        *sql << "SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'",
            soci::into(n);
        return n;
    }
    void clear_destination() {
        *sql << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'";
        // Emptied whole, so that what one iteration leaves here does not pile up under the next.
        for (const char* t : {"LOTETRANSFDIA", "LOTETRANSFLOJA", "LOTETRANSF", "AUDITMETAVND"})
            *sql << "DELETE FROM " << t;
    }
};

// Built on first use, which each benchmark makes before its timed loop, so the seeding is not
// timed.
TransferWorld& world() {
    static TransferWorld w;
    return w;
}

void check_rows(benchmark::State& state) {
    // 10,000 × 31 = 310,000 rows. This must run before clear_destination(), which brings the count
    // to 0.
    if (world().destination_rows() != static_cast<long long>(store_count) * days)
        state.SkipWithError("the copy did not write 31 days for every store");
}

void run_transfers(benchmark::State& state, const objv::server::Server& server) {
    TransferWorld& w = world();
    Poster poster(server.host(), server.port());
    const nlohmann::json params = {"2026-03-01", "2026-03-31", "",           "T",          "",
                                   "1",          "T",          "2026-01-01", "2026-01-31", "0001"};
    for (auto _ : state) {
        // The reply is not inspected here; a call that wrote nothing shows up as a wrong count in
        // check_rows().
        benchmark::DoNotOptimize(poster.call("getConfMetaVndLoja", params));
        state.PauseTiming();
        check_rows(state);
        w.clear_destination();
        state.ResumeTiming();
    }
    // Five iterations give 5 × 310,000 = 1,550,000 rows, divided by the measured time.
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

void BM_Transfer_getConfMetaVndLoja(benchmark::State& state) {
    run_transfers(state, *world().server);
}

void BM_Transfer_getConfMetaVndLoja_noBatch(benchmark::State& state) {
    run_transfers(state, *world().server_without_batch);
}

// 1 January plus 59 days (31 + 28) is 1 March, and 31 January becomes 31 March. The 31 origin rows
// crossed with 10,000 stores give the 310,000 that check_rows() expects.
void BM_Transfer_bareInsertSelect(benchmark::State& state) {
    TransferWorld& w = world();
    for (auto _ : state) {
        *w.sql << "BEGIN IMMEDIATE";
        *w.sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                  " SELECT L.CDFILIAL, L.CDLOJA, date(julianday(M.DTMETAVNDLOJ) + 59),"
                  " M.VRMETAVNDLOJ FROM METAVNDLOJA M CROSS JOIN LOJA L"
                  " WHERE M.CDFILIAL = '0001' AND M.CDLOJA = '1'"
                  " AND M.DTMETAVNDLOJ BETWEEN '2026-01-01' AND '2026-01-31'";
        *w.sql << "COMMIT";
        state.PauseTiming();
        check_rows(state);
        w.clear_destination();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

// Wall time, because the copy runs on the server's threads and the calling thread's CPU time would
// miss it.
BENCHMARK(BM_Transfer_getConfMetaVndLoja)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_Transfer_getConfMetaVndLoja_noBatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_Transfer_bareInsertSelect)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

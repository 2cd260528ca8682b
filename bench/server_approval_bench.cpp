// setAprovaMes approving March 2026 of a branch of 10,000 stores (31 daily targets and one
// product target each: 320,000 rows kept as the original plan), against a bare
// INSERT ... SELECT of the same rows into the same tables in the same database, in the same run.
//
//   build/bin/server_approval_bench
//
// The server call includes everything an approval does: HTTP and JSON, the right, the lock, the
// month's row, the copy of both tables in one transaction, its history and audit rows.
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

// Each benchmark copies one month's targets into the two original-plan tables, the first through
// the server and the second with plain SQL on a direct session to the same file. After every copy
// the clock is paused, the copied rows are counted and the tables are emptied, so each iteration
// starts from the same state. The SQL that fills the world spells out 10000, 30 and the March
// dates, so a change to these constants has to be made there too.
constexpr int store_count = 10'000;
constexpr int days = 31;
// 10,000 * (31 + 1) = 320,000: the extra one is the product target of each store. The cast makes
// the multiplication run in long long.
constexpr long long rows = static_cast<long long>(store_count) * (days + 1);

// dir comes first because url is made from it, and because members are destroyed in reverse: the
// server and the session go before the folder is removed.
struct ApprovalWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("approval.db");
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;

    ApprovalWorld() {
        objv::server::init_database(url, "scale:stores=1,products=10");
        // The stores added through this session have codes starting with B, and the later inserts
        // pick them by that prefix. The day counter runs from 0 to 30, so each store's targets go
        // from 1000 on 2026-03-01 to 1030 on 2026-03-31. All of it is committed before the server
        // starts.
        sql = objv::server::open_session(url);
        *sql << "BEGIN";
        *sql << "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10000)"
                " INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA)"
                " SELECT '0001', 'B' || N.I, 'Loja ' || N.I FROM N";
        *sql << "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 30)"
                " INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " SELECT L.CDFILIAL, L.CDLOJA, date(julianday('2026-03-01') + N.I), 1000 + N.I"
                " FROM LOJA L CROSS JOIN N WHERE L.CDLOJA LIKE 'B%'";
        *sql << "INSERT INTO METAVNDPRODLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO,"
                " QTOBJPRODVENDA) SELECT L.CDFILIAL, L.CDLOJA, '2026-03-01',"
                " (SELECT MIN(CDPRODUTO) FROM PRODUTO), 5 FROM LOJA L WHERE L.CDLOJA LIKE 'B%'";
        *sql << "COMMIT";
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }

    // Counts both tables whole, without a branch or month filter, so rows left from an earlier
    // copy would make check_rows fail as surely as missing ones.
    long long original_rows() {
        long long d = 0, p = 0;
        *sql << "SELECT COUNT(*) FROM METAVNDLOJAORIG", soci::into(d);
        *sql << "SELECT COUNT(*) FROM METAVNDPRODLOJAORIG", soci::into(p);
        return d + p;
    }
    void clear_original() {
        *sql << "DELETE FROM METAVNDLOJAORIG";
        *sql << "DELETE FROM METAVNDPRODLOJAORIG";
    }
};

ApprovalWorld& world() {
    static ApprovalWorld w;
    return w;
}

void check_rows(benchmark::State& state) {
    if (world().original_rows() != rows)
        state.SkipWithError("the original plan does not hold every target of the month");
}

void BM_Approval_setAprovaMes(benchmark::State& state) {
    ApprovalWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    for (auto _ : state) {
        benchmark::DoNotOptimize(poster.call("setAprovaMes", {"0001", "2026-03-01", true}));
        // The order below matters: the rows are counted while the copy is still there, then the
        // month is reopened so that the next iteration can approve it again, and the tables are
        // emptied last. The final iteration does this too, which leaves them empty for the bare
        // copy.
        state.PauseTiming();
        check_rows(state);
        poster.call("setReabreMes", {"0001", "2026-03-01", "medida"});
        w.clear_original();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * rows, benchmark::Counter::kIsRate);
}

void BM_Approval_bareInsertSelect(benchmark::State& state) {
    ApprovalWorld& w = world();
    for (auto _ : state) {
        *w.sql << "BEGIN IMMEDIATE";
        *w.sql << "INSERT INTO METAVNDLOJAORIG (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                  " SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ FROM METAVNDLOJA"
                  " WHERE CDFILIAL = '0001' AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'";
        *w.sql << "INSERT INTO METAVNDPRODLOJAORIG (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO,"
                  " QTOBJPRODVENDA) SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO,"
                  " QTOBJPRODVENDA FROM METAVNDPRODLOJA WHERE CDFILIAL = '0001'"
                  " AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'";
        *w.sql << "COMMIT";
        // The COMMIT comes before the pause, so the cost of making the copy durable is part of the
        // measured time, while the count and the deletes are not.
        state.PauseTiming();
        check_rows(state);
        w.clear_original();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * rows, benchmark::Counter::kIsRate);
}

// Wall time is used because the approval runs in the server's threads, which the CPU time of the
// benchmark's own thread would leave out.
BENCHMARK(BM_Approval_setAprovaMes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Approval_bareInsertSelect)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

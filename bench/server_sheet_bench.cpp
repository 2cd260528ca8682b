// The sheet on the server, at 1,000 stores × 31 days of March 2026: reading the month
// (getPlanilhaObjVenda) and saving 31,000 changed cells as one batch (setPlanilhaObjVenda),
// against a bare multi-row upsert of the same 31,000 rows in one transaction, in the same
// database and run.
//
//   build/bin/server_sheet_bench
//
// The save includes everything it does: HTTP and JSON, the change set's checks, the comparison
// of every cell with what the sheet read, the batch's copy of the rows it replaces, and the
// writes. The bare upsert is INSERT ... ON CONFLICT DO UPDATE, 500 rows a statement, with the
// values in the statement's text.
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>

namespace {

using nlohmann::json;
using objv::bench::Poster;
using objv::bench::ScratchDir;

constexpr int store_count = 1'000;
constexpr int days = 31;

// The database, its server and the round counter shared by the benchmarks. Whatever writes the
// month must also advance round, because the next change set and the check both derive the stored
// values from it.
struct SheetWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("sheet.db");
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;
    std::vector<std::pair<std::string, std::string>> stores;
    // Starts at 0 because the constructor stores 1000 in every cell, which is value(0).
    int round = 0; // the stored values are value(round)

    SheetWorld() {
        objv::server::init_database(url,
                                    "scale:stores=" + std::to_string(store_count) + ",products=10");
        sql = objv::server::open_session(url);
        // The store codes are read back rather than assumed, so the change set and the bare rows
        // name stores that exist.
        soci::rowset<soci::row> rs = (sql->prepare << "SELECT CDFILIAL, CDLOJA FROM LOJA"
                                                      " ORDER BY CDFILIAL, CDLOJA");
        for (const soci::row& r : rs)
            stores.emplace_back(r.get<std::string>(0), r.get<std::string>(1));
        *sql << "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 30)"
                " INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " SELECT L.CDFILIAL, L.CDLOJA, date(julianday('2026-03-01') + N.I), 1000"
                " FROM LOJA L CROSS JOIN N";
        // The server starts last, once the recursive query has given each store its 31 days (N
        // runs from 0 to 30).
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }

    // Alternates between 1000.0 on even rounds and 1000.5 on odd ones, so each round really
    // changes every cell. Both values are exact in binary, which lets rows_at compare with plain
    // equality.
    static double value(int r) { return 1000.0 + r % 2 * 0.5; }

    // Every cell typed over: from what round `round` stored to the next round's value.
    json changes() const {
        json list = json::array();
        for (const auto& [branch, store] : stores)
            for (int d = 1; d <= days; ++d) {
                const std::string date = fmt::format("2026-03-{:02}", d);
                // The save compares each cell with its old value, so old must be what the database
                // holds now. In round 0 every cell goes from 1000.0 to 1000.5.
                list.push_back({{"op", "modify"},
                                {"old", {branch, store, date, value(round)}},
                                {"new", {branch, store, date, value(round + 1)}}});
            }
        // Values in the old and new rows are matched to these fields by position, so the two
        // orders must change together.
        return {{"fields",
                 {{{"name", "CDFILIAL"}, {"type", "string"}, {"size", 4}},
                  {{"name", "CDLOJA"}, {"type", "string"}, {"size", 10}},
                  {{"name", "DTMETAVNDLOJ"}, {"type", "date"}, {"size", 0}},
                  {{"name", "VRMETAVNDLOJ"}, {"type", "float"}, {"size", 0}}}},
                {"changes", list}};
    }

    // Counts through the world's own session, so it sees what has been committed to the database
    // and not what a reply claims.
    long long rows_at(double v) {
        long long n = 0;
        *sql << "SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'"
                " AND VRMETAVNDLOJ = :V",
            soci::use(v), soci::into(n);
        return n;
    }
};

SheetWorld& world() {
    static SheetWorld w;
    return w;
}

// Call it after round has advanced. A cell that was missed still holds the previous round's value,
// which always differs, so the count falls below 31,000.
bool check_saved(benchmark::State& state) {
    SheetWorld& w = world();
    if (w.rows_at(SheetWorld::value(w.round)) == static_cast<long long>(w.stores.size()) * days)
        return true;
    state.SkipWithError("not every cell was written");
    return false;
}

void BM_Sheet_getPlanilhaObjVenda(benchmark::State& state) {
    SheetWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    const json params = {"", "T", "", "T", "2026-03-01"};
    for (auto _ : state) {
        const json rows = poster.call("getPlanilhaObjVenda", params);
        // The size check is kept out of the time, which covers the call and the parsing of its
        // reply.
        state.PauseTiming();
        if (rows.at("rows").size() != w.stores.size() * days) {
            state.SkipWithError("the month is not whole");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_Sheet_setPlanilhaObjVenda31000Cells(benchmark::State& state) {
    SheetWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    for (auto _ : state) {
        state.PauseTiming();
        // Rebuilt for each iteration, since the old values depend on the round, and built with the
        // clock stopped so that only the call is timed.
        const json params = {"2026-03-01", w.changes()};
        state.ResumeTiming();
        benchmark::DoNotOptimize(poster.call("setPlanilhaObjVenda", params));
        state.PauseTiming();
        ++w.round;
        // A range-for over the state does not stop by itself after SkipWithError, hence the
        // explicit break.
        if (!check_saved(state))
            break;
        state.ResumeTiming();
    }
    // kIsRate divides the total by the elapsed time: 5 iterations of 31,000 cells in 2.5 seconds
    // would show 62,000 a second.
    state.counters["cells_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

void BM_Sheet_bareMultiRowUpsert31000Rows(benchmark::State& state) {
    SheetWorld& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> statements;
        std::string sql;
        int n = 0;
        // The next round's value, so the upsert changes every row as the sheet's save does.
        const double v = SheetWorld::value(w.round + 1);
        for (const auto& [branch, store] : w.stores)
            for (int d = 1; d <= days; ++d) {
                sql += fmt::format("{}('{}', '{}', '2026-03-{:02}', {})", n ? ", " : "", branch,
                                   store, d, v);
                // 31,000 rows fill exactly 62 groups of 500. The moved-from string is cleared
                // before reuse, and n back at 0 keeps the next group from starting with a comma.
                if (++n == 500) {
                    statements.push_back(std::move(sql));
                    sql.clear();
                    n = 0;
                }
            }
        // Holds the last, shorter group if the row count stops being a multiple of 500.
        if (n)
            statements.push_back(std::move(sql));
        // Composing the text stays outside the time; the transaction, with SQLite's parsing of
        // each statement, is inside it.
        state.ResumeTiming();
        *w.sql << "BEGIN IMMEDIATE";
        for (const std::string& values : statements)
            *w.sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                      " VALUES " +
                          values +
                          " ON CONFLICT (CDFILIAL, CDLOJA, DTMETAVNDLOJ)"
                          " DO UPDATE SET VRMETAVNDLOJ = excluded.VRMETAVNDLOJ";
        *w.sql << "COMMIT";
        state.PauseTiming();
        // Keeps the counter in step with the table, so a save that runs afterwards still sends the
        // right old values.
        ++w.round;
        if (!check_saved(state))
            break;
        state.ResumeTiming();
    }
    state.counters["cells_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Sheet_getPlanilhaObjVenda)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_Sheet_setPlanilhaObjVenda31000Cells)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_Sheet_bareMultiRowUpsert31000Rows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The "Resumo por loja" of a branch of 10,000 stores with 31 days of targets each (310,000 rows)
// on SQLite: getResumoObjVenda over HTTP through the in-process server, against a bare GROUP BY
// of the same rows in the same database, in the same run; and the report's PDF of those totals.
//
//   build/bin/report_summary_bench
//
// The server call includes HTTP and JSON, the join that names every store (stores without a
// target included) and the packet of 10,000 rows; the bare query only groups and reads the rows.
#include "server_bench_support.hpp"

#include "objv/report/builders.hpp"
#include "objv/report/render.hpp"
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

// The three benchmarks share one world, built on first use: a scratch SQLite file filled through a
// direct session, then a server opened on that same file. One benchmark asks the server for the
// summary, one runs the grouping on the direct session, and the PDF one takes only the folder from
// the world and makes up its own totals. The first two check that 10,000 stores came back and
// report their rate in target rows, so their figures compare directly.
constexpr int store_count = 10'000;
constexpr int days = 31;

// The order of the members matters: url is made from dir, and destruction runs in reverse, so the
// server and the session are gone before the folder is removed.
struct SummaryWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("summary.db");
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;

    SummaryWorld() {
        objv::server::init_database(url, "");
        sql = objv::server::open_session(url);
        *sql << "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Filial Grande')";
        // SOCI runs an insert once for each element of the bound vectors, so vectors used in one
        // statement must have equal lengths: 10,000 for the stores, 310,000 for the targets.
        std::vector<std::string> codes, names, store_of_row, dates;
        std::vector<double> values;
        for (int s = 1; s <= store_count; ++s) {
            codes.push_back(std::to_string(s));
            names.push_back("Loja " + std::to_string(s));
            for (int d = 1; d <= days; ++d) {
                store_of_row.push_back(codes.back());
                // The day is padded to two digits (3 gives 2026-01-03) so that the dates, compared
                // as text, sort in calendar order for the BETWEEN of the bare query.
                dates.push_back("2026-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
                // Store 100 on day 31 gets 1000 + 3 + 31 = 1034.
                values.push_back(1000.0 + s % 97 + d);
            }
        }
        // One transaction for all 320,000 inserts, instead of a commit for each row. It has to be
        // committed before the server starts, since another connection sees only committed rows.
        soci::transaction tx(*sql);
        *sql << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', :C, :N)",
            soci::use(codes), soci::use(names);
        *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " VALUES ('0001', :L, :D, :V)",
            soci::use(store_of_row), soci::use(dates), soci::use(values);
        tx.commit();
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }
};

// Callers fetch the world before their loop, so filling the database stays out of the measured
// time.
SummaryWorld& world() {
    static SummaryWorld w;
    return w;
}

const nlohmann::json params = {"0001", "", "2026-01-01", "2026-01-31"};

void BM_Summary_getResumoObjVenda(benchmark::State& state) {
    SummaryWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    for (auto _ : state) {
        const nlohmann::json result = poster.call("getResumoObjVenda", params);
        if (result["rows"].size() != static_cast<std::size_t>(store_count))
            state.SkipWithError("the summary did not hold every store");
    }
    // Counts the targets summed up, not the rows returned: each iteration adds 10,000 * 31 =
    // 310,000. With UseRealTime the rate is over wall time, which includes the work done in the
    // server's threads.
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

void BM_Summary_bareGroupBy(benchmark::State& state) {
    SummaryWorld& w = world();
    for (auto _ : state) {
        // SOCI reads at most as many rows as the vectors hold and then shrinks them to the number
        // read. The spare element lets a result of more than 10,000 groups show up as a wrong
        // size, and the shrinking is why the vectors are made anew in each iteration.
        std::vector<std::string> store(store_count + 1);
        std::vector<long long> count(store_count + 1);
        std::vector<double> total(store_count + 1), low(store_count + 1), high(store_count + 1);
        *w.sql << "SELECT CDLOJA, COUNT(*), SUM(VRMETAVNDLOJ), MIN(VRMETAVNDLOJ),"
                  " MAX(VRMETAVNDLOJ) FROM METAVNDLOJA WHERE CDFILIAL = '0001'"
                  " AND DTMETAVNDLOJ BETWEEN '2026-01-01' AND '2026-01-31' GROUP BY CDLOJA",
            soci::into(store), soci::into(count), soci::into(total), soci::into(low),
            soci::into(high);
        if (store.size() != static_cast<std::size_t>(store_count))
            state.SkipWithError("the bare query did not group every store");
        benchmark::DoNotOptimize(total.data());
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

void BM_Summary_pdf(benchmark::State& state) {
    SummaryWorld& w = world();
    namespace rp = objv::report;
    using namespace std::chrono;
    std::vector<rp::StoreTotals> stores;
    for (int s = 1; s <= store_count; ++s)
        stores.push_back({std::to_string(s), "Loja " + std::to_string(s), days, 40000.0 + s, 1000,
                          1200, std::nullopt});
    const rp::Scope scope{"0001", "Filial Grande", "", "", 2026y / January, 2026y / January};
    // substr(7) drops the "sqlite:" prefix that sqlite_url puts before the path, so the PDF lands
    // beside the database and goes away with the scratch folder.
    const auto file = std::filesystem::path(w.url.substr(7)).parent_path() / "resumo.pdf";
    std::size_t pages = 0;
    for (auto _ : state) {
        const rp::Report r = rp::store_summary_report(scope, stores, "18/12/2026 18:40");
        rp::write_pdf(r, file);
        pages = r.pages.size();
    }
    // Both counters describe the last report written; they are not summed over the iterations.
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

BENCHMARK(BM_Summary_getResumoObjVenda)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_Summary_bareGroupBy)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Summary_pdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// getConfMetaVndLoja copying 31 days to 10,000 stores on Firebird, against a bare
// INSERT ... SELECT of the same rows in the same database, in the same run; and the same copy
// with the destination stores given as a list.
//
//   export OBJV_BENCH_FB=$(FB_CACHE_PAGES=32768 bash scripts/fb-server.sh start /tmp/fb-bench)
//   build/bin/server_firebird_transfer_bench
//   bash scripts/fb-server.sh stop /tmp/fb-bench
//
// OBJV_BENCH_FB is the URL fb-server.sh prints (a folder of databases on a Firebird server);
// each benchmark makes a database of its own there, with the same rows, and drops nothing (the
// server's folder goes with the server). Each iteration copies January into another month of
// 31 days: deleting the copied rows between iterations would leave Firebird row versions to
// collect, which slow the next copy by an amount that depends on when collection runs. The
// server call includes everything a transfer does: HTTP and JSON, the checks, the copy and the
// batch kept for undoing it, in one transaction. The page cache of 32,768 pages (256 MiB) holds
// the table and its key as they grow to 1.6 million rows; with the tests' 2,048 the copy reads
// index pages back from the file once they no longer fit, at different iterations for the two
// databases.
#include "server_bench_support.hpp"
#include "transfer_origin.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using objv::bench::Poster;

constexpr int store_count = 10'000;
constexpr int days = 31;

struct TransferWorld {
    std::string url;
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;

    TransferWorld(const std::string& folder, const std::string& name)
        : url(folder + "/" + name + "_" + std::to_string(::getpid()) + ".fdb") {
        objv::server::init_database(url,
                                    "scale:stores=" + std::to_string(store_count) + ",products=10");
        sql = objv::server::open_session(url);
        objv::bench::seed_transfer_origin(*sql, days);
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }

    long long rows_of(const std::string& first, const std::string& last) {
        long long n = 0;
        std::string a = first, b = last;
        *sql << "SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ BETWEEN :A AND :B",
            soci::use(a), soci::use(b), soci::into(n);
        return n;
    }
};

// The months of 31 days after January, with their distance in days from January 1st.
struct Month {
    const char *first, *last;
    int shift;
};
constexpr Month months[] = {{"2026-03-01", "2026-03-31", 59},  {"2026-05-01", "2026-05-31", 120},
                            {"2026-07-01", "2026-07-31", 181}, {"2026-08-01", "2026-08-31", 212},
                            {"2026-10-01", "2026-10-31", 273}, {"2026-12-01", "2026-12-31", 334}};

// The databases of the run. They are closed before main returns: the Firebird client shuts
// itself down at exit, before static objects are destroyed, and a session closed after that
// ends the program with an exception.
std::map<std::string, std::unique_ptr<TransferWorld>>& worlds() {
    static std::map<std::string, std::unique_ptr<TransferWorld>> all;
    return all;
}

TransferWorld* world(benchmark::State& state, const std::string& name) {
    const char* folder = std::getenv("OBJV_BENCH_FB");
    if (!folder || !*folder) {
        state.SkipWithError("OBJV_BENCH_FB is not set (bash scripts/fb-server.sh start DIR)");
        return nullptr;
    }
    auto& w = worlds()[name];
    if (!w)
        w = std::make_unique<TransferWorld>(folder, name);
    return w.get();
}

void check_rows(benchmark::State& state, TransferWorld& w, const Month& m) {
    if (w.rows_of(m.first, m.last) != static_cast<long long>(store_count) * days)
        state.SkipWithError("the copy did not write 31 days for every store");
}

// Copies January of store "1" into the next month of 31 days of every destination store, one call
// an iteration: "all stores" when `store_list` is empty, else the stores it names.
void transfer_each_iteration(benchmark::State& state, TransferWorld& w,
                             const std::string& store_list) {
    Poster poster(w.server->host(), w.server->port());
    const std::string all_stores = store_list.empty() ? "T" : "";
    std::size_t i = 0;
    for (auto _ : state) {
        const Month& m = months[i++ % std::size(months)];
        const nlohmann::json params = {m.first, m.last,     "",           "T",          store_list,
                                       "1",     all_stores, "2026-01-01", "2026-01-31", "0001"};
        benchmark::DoNotOptimize(poster.call("getConfMetaVndLoja", params));
        state.PauseTiming();
        check_rows(state, w, m);
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

void BM_FirebirdTransfer_getConfMetaVndLoja(benchmark::State& state) {
    if (TransferWorld* w = world(state, "transfer"))
        transfer_each_iteration(state, *w, "");
}

// The same copy to the 10,000 stores named one by one: a list of 78,929 characters, which
// reaches Firebird as a text BLOB split by the server's OBJV_ITENS.
void BM_FirebirdTransfer_getConfMetaVndLojaStoreList(benchmark::State& state) {
    TransferWorld* w = world(state, "list");
    if (!w)
        return;
    std::string list;
    {
        soci::rowset<soci::row> rs = (w->sql->prepare << "SELECT CDFILIAL, CDLOJA FROM LOJA");
        for (const soci::row& r : rs)
            (list += list.empty() ? "" : ";") += r.get<std::string>(0) + r.get<std::string>(1);
    }
    transfer_each_iteration(state, *w, list);
}

// The same rows in one statement, committed by itself (the session commits each statement).
void BM_FirebirdTransfer_bareInsertSelect(benchmark::State& state) {
    TransferWorld* w = world(state, "bare");
    if (!w)
        return;
    std::size_t i = 0;
    for (auto _ : state) {
        const Month& m = months[i++ % std::size(months)];
        *w->sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                   " SELECT L.CDFILIAL, L.CDLOJA, M.DTMETAVNDLOJ + " +
                       std::to_string(m.shift) +
                       ", M.VRMETAVNDLOJ FROM METAVNDLOJA M CROSS JOIN LOJA L"
                       " WHERE M.CDFILIAL = '0001' AND M.CDLOJA = '1'"
                       " AND M.DTMETAVNDLOJ BETWEEN '2026-01-01' AND '2026-01-31'";
        state.PauseTiming();
        check_rows(state, *w, m);
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * store_count * days, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FirebirdTransfer_getConfMetaVndLoja)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_FirebirdTransfer_getConfMetaVndLojaStoreList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_FirebirdTransfer_bareInsertSelect)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    worlds().clear();
    return 0;
}

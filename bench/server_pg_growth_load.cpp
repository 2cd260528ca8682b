// Load driver: getObjVenda on PostgreSQL with 1,000 rows in the table against the same call with
// 1,000,000 rows, in the same run.
//
//   build/bin/server_pg_growth_load --pg postgresql://objv@127.0.0.1:PORT/postgres
//
// Two databases on the cluster, each with 1,000 stores and its own server in this process: the
// small one holds one month of 31 days for 32 stores and a few more rows (1,000 in all), the
// large one 1,000 days for every store. Clients ask each server in turn for one month of one
// store (31 rows), rounds alternating, and the driver prints calls per second of both and their
// ratio (goal: the large table at least 0.9 of the small one).
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

using objv::bench::PgDatabase;

// Fills METAVNDLOJA with `days` consecutive days from `first` for the first `stores` stores (in
// key order, store "1" of branch 0001 among them) and refreshes the statistics.
void fill(const std::string& url, const std::string& first, int stores, int days, long long* rows) {
    auto sql = objv::server::open_session(url);
    *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
            " SELECT L.CDFILIAL, L.CDLOJA, DATE '" +
                first +
                "' + D, 1000 + D"
                " FROM (SELECT CDFILIAL, CDLOJA FROM LOJA ORDER BY CDFILIAL, CDLOJA LIMIT " +
                std::to_string(stores) + ") L CROSS JOIN generate_series(0, " +
                std::to_string(days - 1) + ") D";
    *sql << "ANALYZE METAVNDLOJA";
    *sql << "SELECT COUNT(*) FROM METAVNDLOJA", soci::into(*rows);
}

// Calls per second of `clients` keep-alive clients asking `server` for March 2024 of store 1.
double rate(const objv::server::Server& server, int clients, double seconds) {
    const std::string request = objv::wire::dump_wire(
        objv::wire::make_request(7, "getObjVenda", {"0001", "1", "2024-03-01", "2024-03-31"}));
    std::atomic<long long> calls{0};
    std::atomic<bool> stop{false};
    std::latch ready(clients + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            objv::bench::Poster poster(server.host(), server.port());
            poster.post(std::string(objv::wire::rpc_path), request);
            ready.arrive_and_wait();
            long long mine = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                const std::string body = poster.post(std::string(objv::wire::rpc_path), request);
                if (body.find("\"2024-03-31\"") == std::string::npos)
                    throw std::runtime_error("getObjVenda did not answer the month");
                ++mine;
            }
            calls += mine;
        });
    ready.arrive_and_wait();
    const auto start = clock_type::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    return static_cast<double>(calls.load()) /
           std::chrono::duration<double>(clock_type::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"getObjVenda on PostgreSQL, 1,000 against 1,000,000 rows"};
    std::string pg_admin;
    if (const char* env = std::getenv("OBJV_TEST_PG"))
        pg_admin = env;
    int clients = 8;
    int rounds = 3;
    double seconds = 3;
    app.add_option("--pg", pg_admin, "PostgreSQL cluster URL (default: $OBJV_TEST_PG)");
    app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 256));
    app.add_option("--rounds", rounds, "small and large runs")->check(CLI::Range(1, 100));
    app.add_option("--seconds", seconds, "length of each run")->check(CLI::Range(0.1, 600.0));
    CLI11_PARSE(app, argc, argv);
    if (pg_admin.empty()) {
        std::fprintf(stderr, "--pg or OBJV_TEST_PG is needed\n");
        return 2;
    }
    try {
        PgDatabase small_db(pg_admin, "objv_growth_small"), large_db(pg_admin, "objv_growth_large");
        long long small_rows = 0, large_rows = 0;
        for (const PgDatabase* db : {&small_db, &large_db})
            objv::server::init_database(db->url(), "scale:stores=1000,products=1");
        fill(small_db.url(), "2024-03-01", 32, 31, &small_rows);
        {
            // The small table gets a few more rows of other stores, to hold 1,000 in all.
            auto sql = objv::server::open_session(small_db.url());
            *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                    " SELECT CDFILIAL, CDLOJA, DATE '2025-01-01', 1 FROM LOJA"
                    " ORDER BY CDFILIAL, CDLOJA OFFSET 32 LIMIT 8";
            *sql << "ANALYZE METAVNDLOJA";
            *sql << "SELECT COUNT(*) FROM METAVNDLOJA", soci::into(small_rows);
        }
        fill(large_db.url(), "2024-01-01", 1000, 1000, &large_rows);

        auto serve = [&](const std::string& url) {
            objv::server::ServerOptions o;
            o.db = url;
            o.init = false;
            o.threads = clients + 8;
            return std::make_unique<objv::server::Server>(o);
        };
        auto small_server = serve(small_db.url());
        auto large_server = serve(large_db.url());
        for (int round = 1; round <= rounds; ++round) {
            const double small = rate(*small_server, clients, seconds);
            const double large = rate(*large_server, clients, seconds);
            std::printf("round=%d clients=%d rows_small=%lld calls_per_s_small=%.0f "
                        "rows_large=%lld calls_per_s_large=%.0f ratio=%.2f\n",
                        round, clients, small_rows, small, large_rows, large, large / small);
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

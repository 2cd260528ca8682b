// Load driver: SetObjVenda single inserts from many clients at once, on SQLite or PostgreSQL,
// against the raw one-row commit rate of the same database, in the same run.
//
//   build/bin/server_insert_load --backend sqlite --clients 8 --calls 2000 --rounds 3
//   build/bin/server_insert_load --backend sqlite --synchronous full --calls 300
//   build/bin/server_insert_load --backend sqlite --bound
//   build/bin/server_insert_load --backend postgresql --pg
//   postgresql://objv@127.0.0.1:PORT/postgres
//
// Each client has its own keep-alive connection and store and inserts one day per call, so
// every call writes. The reference is the database's own client library with statements
// prepared once (insert_references.hpp): on SQLite one connection inserting one row per
// transaction on the same file with the server's settings (WAL, and the server's synchronous
// setting, --synchronous: NORMAL waits for the disk only at checkpoints, FULL at every commit,
// where the server's group commit shares one wait among the writers of a group); on
// PostgreSQL as many connections as the server can use at once for these clients (the lesser
// of --threads and --clients), each running the server's own statement, the row and its audit
// row, for --reference-seconds. Each round runs the reference, then the server; each prints calls
// per second, the 50th and 99th percentile latency and the ratio, and at the end the process's peak
// resident size (server and clients share the process). With --bound each round also runs the
// same clients reading one day per call (getConfereDia, no write): what the HTTP layer, the
// JSON-RPC path and these clients allow at this client count, whatever the write costs. With
// --audited each round also runs a second SQLite reference that writes, in each transaction,
// what one stored call writes: the row and its audit row (and that row's index).
#include "insert_references.hpp"
#include "pg_scratch_database.hpp"
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <latch>
#include <string_view>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

using objv::bench::PgDatabase;

// Drives single-row inserts through the server from many threads and compares their rate with
// direct inserts by the database's own client library. main() creates the database and one server,
// then in each round runs the reference first and the clients after it, released together by a
// latch. Day numbers counted from 2000-01-01 turn into dates here and in iso_day(), and separate
// number ranges keep reference and client rows apart. Every successful insert is added to an
// expected total, which must equal the table's row count at the end.
nlohmann::json insert_call(int store, int n) {
    // Day 0 is 2000-01-01 and day 366 is 2001-01-01, as 2000 is a leap year.
    const auto day = std::chrono::sys_days(std::chrono::year{2000} / 1 / 1) + std::chrono::days(n);
    const objv::wire::Date date{day};
    // The five values of the row stand in the order of the five field declarations.
    objv::wire::ChangeSet cs{
        {{"CDFILIAL", objv::wire::FieldType::String, 4},
         {"CDLOJA", objv::wire::FieldType::String, 10},
         {"DTMETAVNDLOJ", objv::wire::FieldType::Date, 0},
         {"DIAVNDLOJ", objv::wire::FieldType::String, 2},
         {"VRMETAVNDLOJ", objv::wire::FieldType::Float, 0}},
        {{objv::wire::Change::Op::Insert,
          {},
          {std::string("0001"), std::to_string(store), date, std::string("01"), 1000.0 + n}}}};
    // The change set is wrapped in an array because it is the single positional parameter of the
    // call.
    return nlohmann::json::array({objv::wire::to_json(cs)});
}

std::string iso_day(int n) {
    return objv::bench::iso_day_from_2000(n);
}

// What the clients of one run saw.
struct Run {
    std::vector<double> latencies; // milliseconds, sorted
    double seconds = 0;
    double cpu_us_per_call = 0;   // the whole process's (server and clients)
    double switches_per_call = 0; // the same
    std::string failure;          // a client's, if one failed

    double rate() const { return static_cast<double>(latencies.size()) / seconds; }
    double percentile(double p) const {
        if (latencies.empty())
            return 0;
        const auto i =
            static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1) + 0.5);
        return latencies[std::min(i, latencies.size() - 1)];
    }
};

thread_local std::vector<double>* client_latencies = nullptr;

// One call, its time added to the calling client's.
void timed(objv::bench::Poster& poster, std::string_view method, nlohmann::json params) {
    const auto t0 = clock_type::now();
    poster.call(method, std::move(params));
    client_latencies->push_back(
        std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
}

// `clients` keep-alive clients, each connected first, then all started at once, each running
// `calls(poster, client)`.
Run drive(objv::server::Server& server, int clients,
          const std::function<void(objv::bench::Poster&, int)>& calls) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<std::string> failures(static_cast<std::size_t>(clients));
    std::latch ready(clients + 1);
    std::latch go(1);
    std::vector<std::thread> workers;
    for (int c = 0; c < clients; ++c)
        workers.emplace_back([&, c] {
            client_latencies = &latencies[static_cast<std::size_t>(c)];
            bool counted = false;
            try {
                objv::bench::Poster poster(server.host(), server.port());
                poster.call("getConfereDia", {"0001", "1", "1999-01-01"}); // connect first
                ready.count_down();
                counted = true;
                go.wait();
                calls(poster, c);
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(c)] = e.what();
                if (!counted)
                    ready.count_down();
            }
        });
    ready.arrive_and_wait();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = clock_type::now();
    go.count_down();
    for (auto& t : workers)
        t.join();
    Run run;
    run.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    for (const auto& f : failures)
        if (!f.empty())
            run.failure = f;
    for (const auto& l : latencies)
        run.latencies.insert(run.latencies.end(), l.begin(), l.end());
    std::sort(run.latencies.begin(), run.latencies.end());
    const auto cpu_us = [](const rusage& u) {
        return 1e6 * static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    const double n = static_cast<double>(run.latencies.size());
    run.cpu_us_per_call = (cpu_us(after) - cpu_us(before)) / n;
    run.switches_per_call =
        static_cast<double>(after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw - before.ru_nivcsw) /
        n;
    return run;
}

std::string two_places(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"SetObjVenda insert load on the application server"};
    std::string backend = "sqlite";
    std::string pg_admin;
    if (const char* env = std::getenv("OBJV_TEST_PG"))
        pg_admin = env;
    int clients = 8;
    int calls = 2000;
    int threads = 16;
    int rounds = 3;
    std::string synchronous = "normal";
    bool bound = false;
    bool audited = false;
    double reference_seconds = 3;
    app.add_option("--backend", backend, "sqlite or postgresql")
        ->check(CLI::IsMember({"sqlite", "postgresql"}));
    app.add_option("--pg", pg_admin, "PostgreSQL cluster URL (default: $OBJV_TEST_PG)");
    app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 256));
    app.add_option("--calls", calls, "inserts per client")->check(CLI::Range(1, 1000000));
    app.add_option("--threads", threads, "server threads")->check(CLI::Range(1, 1024));
    app.add_option("--rounds", rounds, "reference and server runs")->check(CLI::Range(1, 100));
    app.add_option("--synchronous", synchronous,
                   "SQLite: normal or full, for the server and the reference alike")
        ->check(CLI::IsMember({"normal", "full"}));
    app.add_option("--reference-seconds", reference_seconds,
                   "PostgreSQL: how long the reference's connections write (default 3)");
    app.add_flag("--bound", bound,
                 "after each round, the same clients reading one day each call (getConfereDia): "
                 "the rate of a call without a write through the same layer");
    app.add_flag("--audited", audited,
                 "SQLite: after each round's reference, a second one that also writes each row's "
                 "audit row in its transaction, as a stored call does");
    CLI11_PARSE(app, argc, argv);

    try {
        objv::bench::ScratchDir dir;
        std::unique_ptr<PgDatabase> pg;
        std::string url = dir.sqlite_url("insert.db");
        if (backend == "postgresql") {
            if (pg_admin.empty()) {
                std::fprintf(stderr, "--pg or OBJV_TEST_PG is needed for PostgreSQL\n");
                return 2;
            }
            pg = std::make_unique<PgDatabase>(pg_admin, "objv_bench");
            url = pg->url();
        }
        objv::server::init_database(url, "scale:stores=" + std::to_string(clients) + ",products=1");
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = threads;
        o.sqlite_synchronous = objv::server::parse_sqlite_sync(synchronous);
        objv::server::Server server(o);
        const std::string sqlite_path = url.substr(std::string("sqlite:").size());

        long long expected = 0;
        for (int round = 0; round < rounds; ++round) {
            // The reference writes as many rows as the clients together, on days of its own.
            const int raw_rows = clients * calls;
            const int raw_first = 200'000 + round * raw_rows;
            const objv::bench::ReferenceRun reference =
                backend == "sqlite"
                    ? objv::bench::sqlite_reference(sqlite_path, synchronous == "full", raw_rows,
                                                    raw_first, false)
                    : objv::bench::postgresql_reference(
                          url, std::min(threads, clients), clients,
                          (round + 10) * objv::bench::reference_day_span, reference_seconds);
            const double raw = reference.rate();
            expected += reference.rows;

            const Run inserts = drive(server, clients, [&](objv::bench::Poster& poster, int c) {
                for (int n = round * calls; n < (round + 1) * calls; ++n)
                    timed(poster, "SetObjVenda", insert_call(c + 1, n));
            });
            if (!inserts.failure.empty()) {
                std::fprintf(stderr, "a client failed: %s\n", inserts.failure.c_str());
                return 1;
            }
            expected += static_cast<long long>(inserts.latencies.size());
            std::string bound_text;
            if (audited && backend == "sqlite") {
                const double raw_audited =
                    objv::bench::sqlite_reference(sqlite_path, synchronous == "full", raw_rows,
                                                  raw_first, true)
                        .rate();
                expected += raw_rows;
                bound_text = " raw_audited_rows_per_s=" + std::to_string(std::lround(raw_audited)) +
                             " audited_ratio=" + two_places(inserts.rate() / raw_audited);
            }
            if (bound) {
                // The same clients reading one day instead: no write, the lightest call there is.
                const Run reads = drive(server, clients, [&](objv::bench::Poster& poster, int c) {
                    for (int n = 0; n < calls; ++n)
                        timed(poster, "getConfereDia",
                              {"0001", std::to_string(c + 1), iso_day(round * calls + n)});
                });
                if (!reads.failure.empty()) {
                    std::fprintf(stderr, "a client failed: %s\n", reads.failure.c_str());
                    return 1;
                }
                bound_text += " bound_calls_per_s=" + std::to_string(std::lround(reads.rate())) +
                              " bound_ratio=" + two_places(reads.rate() / raw);
            }
            std::printf("backend=%s synchronous=%s clients=%d round=%d calls=%zu calls_per_s=%.0f "
                        "p50_ms=%.3f p99_ms=%.3f cpu_us_per_call=%.0f switches_per_call=%.1f "
                        "raw_rows_per_s=%.0f ratio=%.2f%s\n",
                        backend.c_str(), backend == "sqlite" ? synchronous.c_str() : "-", clients,
                        round + 1, inserts.latencies.size(), inserts.rate(),
                        inserts.percentile(0.50), inserts.percentile(0.99), inserts.cpu_us_per_call,
                        inserts.switches_per_call, raw, inserts.rate() / raw, bound_text.c_str());
            std::fflush(stdout);
        }

        long long stored = 0;
        auto sql = objv::server::open_session(url);
        *sql << "SELECT COUNT(*) FROM METAVNDLOJA", soci::into(stored);

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("stored=%lld expected=%lld peak_rss_mib=%.1f\n", stored, expected,
                    static_cast<double>(usage.ru_maxrss) / 1024.0);
        return stored == expected ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Load driver: SetObjVenda single inserts from many clients at once, on SQLite or PostgreSQL.
//
//   build/bin/server_insert_load --backend sqlite --clients 8 --calls 2000
//   build/bin/server_insert_load --backend postgresql --pg
//   postgresql://objv@127.0.0.1:PORT/postgres
//
// Each client has its own keep-alive connection and store and inserts one day per call, so
// every call writes. Prints calls per second, the 50th and 99th percentile latency and the
// process's peak resident size (server and clients share the process).
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

// A database made for this run on the PostgreSQL cluster, dropped at the end.
class PgDatabase {
public:
    explicit PgDatabase(const std::string& admin_url) : admin_(admin_url) {
        name_ = "objv_bench_" + std::to_string(::getpid());
        auto admin = objv::server::open_session(admin_);
        *admin << "CREATE DATABASE " + name_;
        auto slash = admin_.find('/', admin_.find("://") + 3);
        url_ = admin_.substr(0, slash) + "/" + name_;
    }
    ~PgDatabase() {
        try {
            auto admin = objv::server::open_session(admin_);
            *admin << "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)";
        } catch (const std::exception&) {
            // Left behind: it is named after the process id and can be dropped by hand.
        }
    }
    const std::string& url() const { return url_; }

private:
    std::string admin_, name_, url_;
};

nlohmann::json insert_call(int store, int n) {
    const auto day = std::chrono::sys_days(std::chrono::year{2000} / 1 / 1) + std::chrono::days(n);
    const objv::wire::Date date{day};
    objv::wire::ChangeSet cs{
        {{"CDFILIAL", objv::wire::FieldType::String, 4},
         {"CDLOJA", objv::wire::FieldType::String, 10},
         {"DTMETAVNDLOJ", objv::wire::FieldType::Date, 0},
         {"DIAVNDLOJ", objv::wire::FieldType::String, 2},
         {"VRMETAVNDLOJ", objv::wire::FieldType::Float, 0}},
        {{objv::wire::Change::Op::Insert,
          {},
          {std::string("0001"), std::to_string(store), date, std::string("01"), 1000.0 + n}}}};
    return nlohmann::json::array({objv::wire::to_json(cs)});
}

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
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
    app.add_option("--backend", backend, "sqlite or postgresql")
        ->check(CLI::IsMember({"sqlite", "postgresql"}));
    app.add_option("--pg", pg_admin, "PostgreSQL cluster URL (default: $OBJV_TEST_PG)");
    app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 256));
    app.add_option("--calls", calls, "inserts per client")->check(CLI::Range(1, 1000000));
    app.add_option("--threads", threads, "server threads")->check(CLI::Range(1, 1024));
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
            pg = std::make_unique<PgDatabase>(pg_admin);
            url = pg->url();
        }
        objv::server::init_database(url, "scale:stores=" + std::to_string(clients) + ",products=1");
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = threads;
        objv::server::Server server(o);

        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
        std::vector<std::string> failures(static_cast<std::size_t>(clients));
        std::latch ready(clients + 1);
        std::latch go(1);
        std::vector<std::thread> workers;
        for (int c = 0; c < clients; ++c)
            workers.emplace_back([&, c] {
                auto& mine = latencies[static_cast<std::size_t>(c)];
                mine.reserve(static_cast<std::size_t>(calls));
                bool counted = false;
                try {
                    objv::bench::Poster poster(server.host(), server.port());
                    poster.call("getConfereDia", {"0001", "1", "1999-01-01"}); // connect first
                    ready.count_down();
                    counted = true;
                    go.wait();
                    for (int n = 0; n < calls; ++n) {
                        const auto t0 = clock_type::now();
                        poster.call("SetObjVenda", insert_call(c + 1, n));
                        mine.push_back(
                            std::chrono::duration<double, std::milli>(clock_type::now() - t0)
                                .count());
                    }
                } catch (const std::exception& e) {
                    failures[static_cast<std::size_t>(c)] = e.what();
                    if (!counted)
                        ready.count_down();
                }
            });
        ready.arrive_and_wait();
        const auto start = clock_type::now();
        go.count_down();
        for (auto& t : workers)
            t.join();
        const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();

        for (const auto& f : failures)
            if (!f.empty()) {
                std::fprintf(stderr, "a client failed: %s\n", f.c_str());
                return 1;
            }
        std::vector<double> all;
        for (const auto& l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());

        long long stored = 0;
        auto sql = objv::server::open_session(url);
        *sql << "SELECT COUNT(*) FROM METAVNDLOJA", soci::into(stored);

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("backend=%s clients=%d calls=%zu stored=%lld seconds=%.2f calls_per_s=%.0f "
                    "p50_ms=%.3f p99_ms=%.3f peak_rss_mib=%.1f\n",
                    backend.c_str(), clients, all.size(), stored, seconds,
                    static_cast<double>(all.size()) / seconds, percentile(all, 0.50),
                    percentile(all, 0.99), static_cast<double>(usage.ru_maxrss) / 1024.0);
        return stored == static_cast<long long>(all.size()) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

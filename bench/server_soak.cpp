// A soak of objvenda-server in its default configuration: 64 keep-alive clients mixing reads and
// writes for a bounded time. Says whether every client was served, the errors, the latencies and
// the server's resident memory at the start and at the end.
//
//   build-rel/bin/server_soak --seconds 30
//
// The server runs as its own process (the objvenda-server built beside this program) over a
// fresh SQLite file with the demo data, or over --db. Each client reads a month of one store
// (getObjVenda) four times out of five and otherwise writes: it inserts a day of its own and
// deletes it again on its next write, so the tables stay the same size.
#include "server_bench_support.hpp"
#include "server_process.hpp"

#include "objv/wire/json.hpp"

#include <CLI/CLI.hpp>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;

json day_change(const char* op, int client, int day) {
    const std::string store = std::to_string(client % 12 + 1);
    const std::string branch = "000" + std::to_string(client / 12 % 4 + 1);
    // Each client writes in a year of its own: no two clients touch the same row.
    char date[40];
    std::snprintf(date, sizeof date, "%04d-01-%02d", 2100 + client, day % 28 + 1);
    const json row = {branch, store, date, 100.0 + day};
    json change = {{"op", op}};
    change[std::string(op) == "insert" ? "new" : "old"] = row;
    return json::array({{{"fields",
                          {{{"name", "CDFILIAL"}, {"type", "string"}, {"size", 4}},
                           {{"name", "CDLOJA"}, {"type", "string"}, {"size", 10}},
                           {{"name", "DTMETAVNDLOJ"}, {"type", "date"}},
                           {{"name", "VRMETAVNDLOJ"}, {"type", "float"}}}},
                         {"changes", json::array({change})}}});
}

// Written by one client thread alone and read by main after the join, so it needs no lock.
struct ClientResult {
    long calls = 0;
    long errors = 0;
    std::vector<double> latency_ms;
};

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server soak: 64 keep-alive clients, reads and writes"};
    int clients = 64;
    int seconds = 30;
    std::string db;
    std::string server_binary = OBJV_SERVER_BINARY;
    app.add_option("--clients", clients, "keep-alive clients (default 64)");
    app.add_option("--seconds", seconds, "how long the load runs (default 30)");
    app.add_option("--db", db, "database URL (default: a fresh SQLite file with the demo data)");
    app.add_option("--server", server_binary, "the objvenda-server to start");
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    if (db.empty())
        db = dir.sqlite_url("soak.db");
    const std::string log = dir.sqlite_url("server.log").substr(std::string_view("sqlite:").size());
    const objv::bench::StartedServer server = objv::bench::start_server(
        server_binary, {"--listen", "127.0.0.1:0", "--db", db, "--init", "--seed", "demo"}, log);
    const pid_t pid = server.pid;
    const int port = server.port;
    if (port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const long rss_start = objv::bench::status_kib(pid, "VmRSS");

    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            ClientResult& r = results[static_cast<std::size_t>(c)];
            httplib::Client http("127.0.0.1", port);
            http.set_tcp_nodelay(true);
            http.set_keep_alive(true);
            http.set_read_timeout(30, 0);
            const std::string store = std::to_string(c % 12 + 1);
            const std::string read = objv::wire::dump_wire(objv::wire::make_request(
                1, "getObjVenda", {"0001", store, "2026-03-01", "2026-03-31"}));
            int day = 0;
            bool inserted = false;
            for (long i = 0; !stop; ++i) {
                std::string body = read;
                if (i % 5 == 4) {
                    body = objv::wire::dump_wire(objv::wire::make_request(
                        2, "SetObjVenda", day_change(inserted ? "delete" : "insert", c, day)));
                    if (inserted)
                        ++day;
                    inserted = !inserted;
                }
                const auto start = std::chrono::steady_clock::now();
                auto res = http.Post(std::string(objv::wire::rpc_path), body, "application/json");
                r.latency_ms.push_back(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
                ++r.calls;
                if (!res || res->status != 200 || !objv::wire::parse_response_body(res->body).ok())
                    ++r.errors;
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    const long rss_end = objv::bench::status_kib(pid, "VmRSS");
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);

    std::vector<double> all;
    long calls = 0, errors = 0;
    int served = 0;
    for (const auto& r : results) {
        calls += r.calls;
        errors += r.errors;
        served += r.calls > r.errors;
        all.insert(all.end(), r.latency_ms.begin(), r.latency_ms.end());
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) {
        return all.empty()
                   ? 0.0
                   : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
    };
    std::printf("clients served: %d of %d\ncalls: %ld (%.0f/s), errors: %ld\n", served, clients,
                calls, static_cast<double>(calls) / seconds, errors);
    std::printf("latency: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(0.50), pct(0.99),
                all.empty() ? 0.0 : all.back());
    std::printf("server RSS: %.1f MiB at start, %.1f MiB at end\n", rss_start / 1024.0,
                rss_end / 1024.0);
    std::printf("server exit status: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return served == clients && errors == 0 ? 0 : 1;
}

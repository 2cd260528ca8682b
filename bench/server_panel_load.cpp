// Load driver for the stores' web panel: simulated panel users, each refreshing its page every
// period, against objvenda-server --sign-in as a process of its own over a SQLite file with
// 10,000 stores (ten branches of 1,000), every store targeted for the whole month and sold up to
// yesterday.
//
// Most users are store managers: a refresh reads their store's day and the months on offer
// (what the store page asks for). One in ten is a regional manager: a refresh reads the ranking
// of its branch's 1,000 stores and the months. Each refresh comes on a new connection, as a
// phone's after a minute idle does. Latency is counted from when the refresh was due, so a
// server that falls behind shows it. The users come through a load balancer on this machine
// (--trusted-proxy), each with an address of its own.
//
//   build/bin/server_panel_load                          # 1,000 users, every 60 s, for 180 s
//   build/bin/server_panel_load --users 200 --period 10 --seconds 30
//
// Exits 1 when a request fails or the p99 reaches --goal-ms (200).
#include "server_bench_support.hpp"
#include "server_process.hpp"

#include <CLI/CLI.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/wait.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int branches = 10;
constexpr int stores_per_branch = 1000;

// Runs `command`, `input` on its standard input; true on exit status 0.
bool run_with_input(const std::string& command, const std::string& input) {
    FILE* p = ::popen((command + " >/dev/null").c_str(), "w");
    if (!p)
        return false;
    std::fputs(input.c_str(), p);
    return ::pclose(p) == 0;
}

class ServerProcess {
public:
    ServerProcess(const std::string& binary, std::vector<std::string> args,
                  const std::string& log) {
        const objv::bench::StartedServer s = objv::bench::start_server(binary, args, log);
        pid_ = s.pid;
        port_ = s.port;
    }
    ~ServerProcess() { stop(); }
    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    pid_t pid() const { return pid_; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Sqlite {
    sqlite3* db = nullptr;
    explicit Sqlite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Sqlite() { sqlite3_close(db); }
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string e = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(e);
        }
    }
};

// "0001" for branch 1.
std::string branch_code(int b) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", b);
    return text;
}

std::string iso(int y, int m, int d) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// Every store targeted every day of this month (1,000 to 2,000 a day) and sold up to yesterday.
void fill_month(const std::string& path, const std::tm& today) {
    Sqlite s(path);
    s.exec("BEGIN");
    sqlite3_stmt* target = nullptr;
    sqlite3_stmt* sale = nullptr;
    sqlite3_prepare_v2(s.db, "INSERT INTO METAVNDLOJA VALUES (?, ?, ?, ?)", -1, &target, nullptr);
    sqlite3_prepare_v2(s.db,
                       "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL, QTCUPOM)"
                       " VALUES (?, ?, ?, ?, 20)",
                       -1, &sale, nullptr);
    const int y = today.tm_year + 1900, m = today.tm_mon + 1;
    const auto last =
        static_cast<unsigned>(std::chrono::year_month_day_last(
                                  std::chrono::year(y) / std::chrono::month(m) / std::chrono::last)
                                  .day());
    for (int b = 1; b <= branches; ++b) {
        const std::string branch = branch_code(b);
        for (int st = 1; st <= stores_per_branch; ++st) {
            const std::string store = std::to_string(st);
            for (int d = 1; d <= static_cast<int>(last); ++d) {
                const std::string day = iso(y, m, d);
                const double value = 1000 + (st * 37 + d * 11) % 1000;
                for (sqlite3_stmt* stmt : {target, sale}) {
                    if (stmt == sale && d >= today.tm_mday)
                        continue;
                    sqlite3_reset(stmt);
                    sqlite3_bind_text(stmt, 1, branch.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(stmt, 2, store.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(stmt, 3, day.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_double(stmt, 4,
                                        stmt == sale ? value * (0.8 + st % 40 / 100.0) : value);
                    if (sqlite3_step(stmt) != SQLITE_DONE)
                        throw std::runtime_error(sqlite3_errmsg(s.db));
                }
            }
        }
    }
    sqlite3_finalize(target);
    sqlite3_finalize(sale);
    s.exec("COMMIT");
}

httplib::Client client(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_tcp_nodelay(true);
    c.set_keep_alive(true);
    c.set_read_timeout(30, 0);
    return c;
}

// The address of simulated user `u`, as the load balancer in front names it: every phone has
// its own, so the sign-in throttle sees a thousand clients, not one.
std::string address_of(int u) {
    return "10.1." + std::to_string(u / 250) + "." + std::to_string(u % 250 + 1);
}

// The cookie of a panel session for `user`, or empty.
std::string sign_in(int port, const std::string& user, const std::string& address) {
    httplib::Client c = client(port);
    const nlohmann::json body = {{"usuario", user}, {"senha", "senha-" + user}};
    auto res =
        c.Post("/painel/entrar", {{"X-Forwarded-For", address}}, body.dump(), "application/json");
    if (!res || res->status != 200) {
        std::fprintf(stderr, "sign-in of %s: %s\n", user.c_str(),
                     res ? (std::to_string(res->status) + " " + res->body).c_str()
                         : httplib::to_string(res.error()).c_str());
        return {};
    }
    const std::string set = res->get_header_value("Set-Cookie");
    return set.substr(0, set.find(';'));
}

struct Latencies {
    std::mutex m;
    std::vector<double> store_ms, ranking_ms;
    std::atomic<long> requests{0}, errors{0};
};

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server: the stores' panel under its users' refreshes"};
    int users = 1000, period_s = 60, seconds = 180, threads = 48, sign_in_threads = 8;
    double goal_ms = 200;
    std::string server_binary = OBJV_SERVER_BINARY;
    app.add_option("--users", users, "simulated panel users (default 1000)");
    app.add_option("--period", period_s, "seconds between a user's refreshes (default 60)");
    app.add_option("--seconds", seconds, "how long the load runs (default 180)");
    app.add_option("--threads", threads, "client threads (default 48)");
    app.add_option("--goal-ms", goal_ms, "p99 goal in milliseconds (default 200)");
    app.add_option("--server", server_binary, "the objvenda-server to start");
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    const std::string db = dir.sqlite_url("panel.db");
    const std::string path = db.substr(std::string_view("sqlite:").size());
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    {
        ServerProcess seed(
            server_binary,
            {"--listen", "127.0.0.1:0", "--db", db, "--init", "--seed",
             "scale:stores=" + std::to_string(branches * stores_per_branch) + ",products=10"},
            path + ".seed.log");
        if (seed.port() == 0) {
            std::fprintf(stderr, "the server did not start (see %s.seed.log)\n", path.c_str());
            return 1;
        }
    }
    const auto fill_start = Clock::now();
    fill_month(path, today);
    for (int b = 1; b <= branches; ++b) {
        const std::string branch = branch_code(b);
        const std::string user = "gerente" + branch;
        if (!run_with_input("'" + server_binary + "' user add " + user +
                                " --role leitura --branches " + branch + " --db '" + db + "'",
                            "senha-" + user + "\n")) {
            std::fprintf(stderr, "could not add user %s\n", user.c_str());
            return 1;
        }
    }
    std::printf("data: %d stores, every day of the month targeted, sold up to yesterday (%.1f s)\n",
                branches * stores_per_branch,
                std::chrono::duration<double>(Clock::now() - fill_start).count());

    // Behind a load balancer on this machine, as a panel for many phones would be.
    ServerProcess server(server_binary,
                         {"--listen", "127.0.0.1:0", "--db", db, "--sign-in", "--call-log",
                          "falhas", "--trusted-proxy", "127.0.0.1"},
                         path + ".log");
    if (server.port() == 0) {
        std::fprintf(stderr, "the server did not start (see %s.log)\n", path.c_str());
        return 1;
    }
    const int port = server.port();

    // Each user's session, signed in ahead (each sign-in checks an Argon2id hash).
    std::vector<std::string> cookies(static_cast<std::size_t>(users));
    {
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < sign_in_threads; ++t)
            pool.emplace_back([&] {
                for (int u = next++; u < users; u = next++)
                    cookies[u] =
                        sign_in(port, "gerente" + branch_code(u % branches + 1), address_of(u));
            });
        for (auto& t : pool)
            t.join();
        if (std::any_of(cookies.begin(), cookies.end(), [](auto& c) { return c.empty(); })) {
            std::fprintf(stderr, "a sign-in failed (the server's log: %s.log)\n", path.c_str());
            std::system(("tail -5 '" + path + ".log' >&2").c_str());
            return 1;
        }
    }

    Latencies lat;
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    const auto end = start + std::chrono::seconds(seconds);
    const auto period = std::chrono::seconds(period_s);
    const long rss_before = objv::bench::status_kib(server.pid(), "VmRSS:");
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // This thread's users, each due at its own offset within the period.
            std::vector<std::pair<Clock::time_point, int>> due;
            for (int u = t; u < users; u += threads)
                due.emplace_back(start + period * u / users, u);
            while (true) {
                auto next = std::min_element(due.begin(), due.end());
                if (next->first >= end)
                    break;
                std::this_thread::sleep_until(next->first);
                const int u = next->second;
                const bool regional = u % 10 == 9;
                const std::string branch = branch_code(u % branches + 1);
                const std::string store = std::to_string(u / branches % stores_per_branch + 1);
                httplib::Client c = client(port);
                const httplib::Headers h{{"Cookie", cookies[u]},
                                         {"X-Forwarded-For", address_of(u)}};
                const std::string first =
                    regional ? "/painel/api/ranking?filial=" + branch
                             : "/painel/api/loja?filial=" + branch + "&loja=" + store;
                bool ok = true;
                for (const std::string& p : {first, "/painel/api/meses?filial=" + branch}) {
                    auto res = c.Get(p, h);
                    ++lat.requests;
                    if (!res || res->status != 200) {
                        ok = false;
                        ++lat.errors;
                    }
                }
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - next->first).count();
                if (ok) {
                    std::lock_guard lock(lat.m);
                    (regional ? lat.ranking_ms : lat.store_ms).push_back(ms);
                }
                next->first += period;
            }
        });
    for (auto& t : pool)
        t.join();
    const long peak = objv::bench::status_kib(server.pid(), "VmHWM:");

    std::vector<double> all = lat.store_ms;
    all.insert(all.end(), lat.ranking_ms.begin(), lat.ranking_ms.end());
    std::printf("%d users refreshing every %d s for %d s: %ld requests, %ld errors\n", users,
                period_s, seconds, lat.requests.load(), lat.errors.load());
    for (const auto& [name, v] :
         {std::pair{"store day (loja + meses)", &lat.store_ms},
          std::pair{"branch ranking, 1,000 stores (ranking + meses)", &lat.ranking_ms},
          std::pair{"every refresh", &all}})
        std::printf("  %-48s %6zu refreshes  p50 %6.1f ms  p99 %6.1f ms  max %6.1f ms\n", name,
                    v->size(), percentile(*v, 0.5), percentile(*v, 0.99),
                    v->empty() ? 0.0 : *std::max_element(v->begin(), v->end()));
    std::printf("server RSS: %.1f MiB before the load, peak %.1f MiB\n", rss_before / 1024.0,
                peak / 1024.0);
    const double p99 = percentile(all, 0.99);
    const bool met = lat.errors == 0 && p99 < goal_ms && !all.empty();
    std::printf("goal (p99 under %.0f ms, no error): %s\n", goal_ms, met ? "met" : "NOT met");
    return met ? 0 : 1;
}

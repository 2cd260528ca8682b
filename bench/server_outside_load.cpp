// Load driver from outside: objvenda-server as a process of its own, called over loopback by
// keep-alive clients of this program (plain sockets, optionally pipelined), beside a fair
// reference in the same run. It reports calls per second, p50 and p99 as the clients saw them,
// and the server process's CPU per call (from /proc, user and system).
//
//   build/bin/server_outside_load --call insert --backend sqlite --synchronous normal
//   build/bin/server_outside_load --call insert --backend postgresql --clients 64   # OBJV_TEST_PG
//   build/bin/server_outside_load --call read --clients 8 --pipeline 4
//   build/bin/server_outside_load --call insert -- --threads 32   # arguments for the server
//
// - insert: each client stores a new day of its own store per call (SetObjVenda, one change).
//   The reference writes what one stored call writes with the database's own client library
//   (insert_references.hpp): SQLite, the row and its audit row per transaction on one
//   connection; PostgreSQL, the server's own statement on as many connections as the server
//   can use at once for these clients (the lesser of its call workers and the clients).
// - read: each client reads a month of 31 days of its store (getObjVenda). The reference is a
//   cpp-httplib server tuned for loopback in a process of its own, answering the server's own
//   reply as a constant, driven by the same clients.
//
// Each round runs the reference, then the server, for --seconds each. At the end the stored
// rows are counted against the calls answered: no call may be lost.
#include "insert_references.hpp"
#include "pg_scratch_database.hpp"
#include "server_bench_support.hpp"
#include "server_process.hpp"
#include "tuned_constant_server.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/wire/json.hpp"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

// CPU time of a process, user and system, in microseconds (/proc/PID/stat).
double process_cpu_us(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Fields after the name: state is the 3rd field of the line; utime and stime the 14th, 15th.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15)
            stime = std::stod(field);
    }
    return (utime + stime) * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double own_cpu_us() {
    return process_cpu_us(::getpid());
}

// A keep-alive HTTP/1.1 connection on plain blocking sockets.
class Connection {
public:
    explicit Connection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0)
            throw std::runtime_error("socket");
        int yes = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
        }
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void send(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            at += static_cast<std::size_t>(n);
        }
    }

    // The next reply: its status and body (framed by Content-Length).
    int receive(std::string& body) {
        std::size_t head_end;
        while ((head_end = in_.find("\r\n\r\n")) == std::string::npos)
            fill();
        const std::string_view head(in_.data(), head_end);
        if (head.size() < 12 || head.substr(0, 5) != "HTTP/")
            throw std::runtime_error("not an HTTP reply");
        const int status = std::atoi(in_.c_str() + 9);
        std::size_t length = 0;
        bool framed = false;
        for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
            const std::size_t next = head.find("\r\n", at + 2);
            std::string_view line = head.substr(
                at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2);
            constexpr std::string_view name = "content-length:";
            if (line.size() > name.size() &&
                std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                    return a == std::tolower(static_cast<unsigned char>(b));
                })) {
                length = std::strtoul(std::string(line.substr(name.size())).c_str(), nullptr, 10);
                framed = true;
            }
            at = next;
        }
        if (!framed)
            throw std::runtime_error("a reply without Content-Length");
        while (in_.size() < head_end + 4 + length)
            fill();
        body.assign(in_, head_end + 4, length);
        in_.erase(0, head_end + 4 + length);
        return status;
    }

private:
    void fill() {
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            throw std::runtime_error("the server closed the connection");
        in_.append(buf, static_cast<std::size_t>(n));
    }

    int fd_ = -1;
    std::string in_;
};

std::string http_request(int port, const std::string& body) {
    return "POST " + std::string(objv::wire::rpc_path) +
           " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: " + std::string(objv::wire::json_content_type) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What the clients of one run saw, and what the process on the other side spent.
struct LoadRun {
    std::vector<double> latencies; // ms, sorted
    long long errors = 0;
    std::string first_error;
    double seconds = 0;
    double server_cpu_us = 0;
    double driver_cpu_us = 0;

    double rate() const { return static_cast<double>(latencies.size()) / seconds; }
    double per_call(double us) const {
        return latencies.empty() ? 0 : us / static_cast<double>(latencies.size());
    }
};

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

// `clients` connections, each keeping `pipeline` calls in flight for `seconds`: call n of
// client c is `body(c, n)`; a reply that is not 200 or carries a JSON-RPC error counts as an
// error. The CPU of `server` (a process id) is read before and after.
LoadRun drive(int port, pid_t server, int clients, int pipeline, double seconds,
              const std::function<std::string(int, long long)>& body) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<long long> errors(static_cast<std::size_t>(clients));
    std::vector<std::string> failures(static_cast<std::size_t>(clients));
    std::latch ready(clients + 1);
    std::atomic<bool> go{false};
    std::atomic<clock_type::rep> until{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            auto& mine = latencies[static_cast<std::size_t>(c)];
            bool counted = false;
            try {
                Connection conn(port);
                ready.count_down();
                counted = true;
                while (!go)
                    std::this_thread::yield();
                const clock_type::time_point end{clock_type::duration(until.load())};
                std::deque<clock_type::time_point> sent;
                long long n = 0;
                std::string reply;
                for (; n < pipeline; ++n) {
                    sent.push_back(clock_type::now());
                    conn.send(http_request(port, body(c, n)));
                }
                while (!sent.empty()) {
                    const int status = conn.receive(reply);
                    const auto now = clock_type::now();
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(now - sent.front()).count());
                    sent.pop_front();
                    if (status != 200 || reply.find("\"error\"") != std::string::npos) {
                        if (errors[static_cast<std::size_t>(c)]++ == 0)
                            failures[static_cast<std::size_t>(c)] = reply.substr(0, 300);
                    }
                    if (now < end) {
                        sent.push_back(clock_type::now());
                        conn.send(http_request(port, body(c, n++)));
                    }
                }
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(c)] = e.what();
                ++errors[static_cast<std::size_t>(c)];
                if (!counted)
                    ready.count_down();
            }
        });
    ready.arrive_and_wait();
    const double server_before = process_cpu_us(server);
    const double own_before = own_cpu_us();
    const auto start = clock_type::now();
    until = (start + std::chrono::duration_cast<clock_type::duration>(
                         std::chrono::duration<double>(seconds)))
                .time_since_epoch()
                .count();
    go = true;
    for (auto& t : threads)
        t.join();
    LoadRun run;
    run.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    run.server_cpu_us = process_cpu_us(server) - server_before;
    run.driver_cpu_us = own_cpu_us() - own_before;
    for (std::size_t c = 0; c < latencies.size(); ++c) {
        run.latencies.insert(run.latencies.end(), latencies[c].begin(), latencies[c].end());
        run.errors += errors[c];
        if (run.first_error.empty())
            run.first_error = failures[c];
    }
    std::sort(run.latencies.begin(), run.latencies.end());
    return run;
}

// A JSON-RPC SetObjVenda storing day `day` (from 2000-01-01) of store `store`.
std::string insert_body(int store, long long day) {
    char text[512];
    std::snprintf(text, sizeof text,
                  R"({"jsonrpc":"2.0","id":1,"method":"SetObjVenda","params":[{"fields":[)"
                  R"({"name":"CDFILIAL","type":"string","size":4},)"
                  R"({"name":"CDLOJA","type":"string","size":10},)"
                  R"({"name":"DTMETAVNDLOJ","type":"date"},)"
                  R"({"name":"VRMETAVNDLOJ","type":"float"}],)"
                  R"("changes":[{"op":"insert","new":["0001","%d","%s",%lld.5]}]}]})",
                  store, objv::bench::iso_day_from_2000(day).c_str(), 1000 + day % 1000);
    return text;
}

std::string read_body(int store) {
    return objv::wire::dump_wire(objv::wire::make_request(
        1, "getObjVenda", {"0001", std::to_string(store), "2026-03-01", "2026-03-31"}));
}

// The tuned constant server in a child process, answering `reply`; it ends when the pipe to it
// closes (or this process dies).
struct ConstantChild {
    pid_t pid = -1;
    int port = 0;
    int keep = -1; // the write end: closed, the child ends

    ConstantChild(const std::string& reply, int workers) {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0)
            throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(to_child[1]);
            ::close(from_child[0]);
            {
                objv::bench::TunedConstantServer server(reply, workers);
                const int p = server.port();
                if (::write(from_child[1], &p, sizeof p) != sizeof p)
                    ::_exit(1);
                char c;
                while (::read(to_child[0], &c, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        keep = to_child[1];
        if (::read(from_child[0], &port, sizeof port) != sizeof port)
            throw std::runtime_error("the constant server did not start");
        ::close(from_child[0]);
    }
    ~ConstantChild() {
        ::close(keep);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ConstantChild(const ConstantChild&) = delete;
    ConstantChild& operator=(const ConstantChild&) = delete;
};

std::string line_of(const char* what, const LoadRun& r) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s_calls_per_s=%.0f %s_p50_ms=%.3f %s_p99_ms=%.3f %s_cpu_us_per_call=%.1f", what,
                  r.rate(), what, percentile(r.latencies, 0.50), what,
                  percentile(r.latencies, 0.99), what, r.per_call(r.server_cpu_us));
    return text;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server called from outside, beside a fair reference"};
    std::string call = "insert";
    std::string backend = "sqlite";
    std::string pg_admin;
    if (const char* env = std::getenv("OBJV_TEST_PG"))
        pg_admin = env;
    std::string server_binary = OBJV_SERVER_BINARY;
    std::string synchronous = "normal";
    int clients = 8;
    int pipeline = 1;
    int rounds = 2;
    int workers = 8;
    double seconds = 3;
    std::vector<std::string> server_args;
    app.add_option("--call", call, "insert (SetObjVenda) or read (getObjVenda)")
        ->check(CLI::IsMember({"insert", "read"}));
    app.add_option("--backend", backend, "sqlite or postgresql")
        ->check(CLI::IsMember({"sqlite", "postgresql"}));
    app.add_option("--pg", pg_admin, "PostgreSQL cluster URL (default: $OBJV_TEST_PG)");
    app.add_option("--server", server_binary, "the objvenda-server to start");
    app.add_option("--synchronous", synchronous, "SQLite: normal or full, server and reference")
        ->check(CLI::IsMember({"normal", "full"}));
    app.add_option("--clients", clients, "keep-alive connections")->check(CLI::Range(1, 512));
    app.add_option("--pipeline", pipeline, "calls in flight on each connection")
        ->check(CLI::Range(1, 64));
    app.add_option("--rounds", rounds, "reference and server runs")->check(CLI::Range(1, 100));
    app.add_option("--seconds", seconds, "length of each run")->check(CLI::Range(0.1, 600.0));
    app.add_option("--threads", workers, "the server's call workers (its --threads)")
        ->check(CLI::Range(1, 1024));
    app.add_option("server_args", server_args, "more arguments for the server, after --");
    CLI11_PARSE(app, argc, argv);

    try {
        objv::bench::ScratchDir dir;
        std::unique_ptr<objv::bench::PgDatabase> pg;
        std::string url = dir.sqlite_url("outside.db");
        if (backend == "postgresql") {
            if (pg_admin.empty()) {
                std::fprintf(stderr, "--pg or OBJV_TEST_PG is needed for PostgreSQL\n");
                return 2;
            }
            pg = std::make_unique<objv::bench::PgDatabase>(pg_admin, "objv_outside");
            url = pg->url();
        }
        // At least two stores: the SQLite reference writes to store "2".
        objv::server::init_database(url, "scale:stores=" + std::to_string(std::max(clients, 2)) +
                                             ",products=1");
        if (call == "read") {
            // A whole month for each client's store.
            auto sql = objv::server::open_session(url);
            soci::transaction t(*sql);
            for (int s = 1; s <= clients; ++s)
                for (int d = 1; d <= 31; ++d) {
                    const std::string day = (d < 10 ? "2026-03-0" : "2026-03-") + std::to_string(d);
                    const std::string store = std::to_string(s);
                    const double value = 1500.0 + d;
                    *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, "
                            "VRMETAVNDLOJ) VALUES ('0001', :L, :D, :V)",
                        soci::use(store), soci::use(day), soci::use(value);
                }
            t.commit();
        }
        long long rows_before = 0;
        *objv::server::open_session(url) << "SELECT COUNT(*) FROM METAVNDLOJA",
            soci::into(rows_before);

        std::vector<std::string> args{"--listen",
                                      "127.0.0.1:0",
                                      "--db",
                                      url,
                                      "--threads",
                                      std::to_string(workers),
                                      "--sqlite-synchronous",
                                      synchronous};
        args.insert(args.end(), server_args.begin(), server_args.end());
        const std::string log_path = dir.sqlite_url("server.log").substr(7);
        const objv::bench::StartedServer server =
            objv::bench::start_server(server_binary, args, log_path);
        if (server.port == 0) {
            std::fprintf(stderr, "the server did not start (log: %s)\n", log_path.c_str());
            return 1;
        }
        struct Stop {
            pid_t pid;
            ~Stop() {
                ::kill(pid, SIGTERM);
                int status = 0;
                ::waitpid(pid, &status, 0);
            }
        } stop{server.pid};

        std::unique_ptr<ConstantChild> constant;
        if (call == "read") {
            objv::bench::Poster probe("127.0.0.1", server.port);
            const std::string reply = probe.post(std::string(objv::wire::rpc_path), read_body(1));
            constant = std::make_unique<ConstantChild>(reply, clients + 8);
        }

        const std::string sqlite_path = url.substr(std::string("sqlite:").size());
        long long expected = rows_before;
        // The clients' days: each round continues where the last one stopped.
        std::vector<long long> next_day(static_cast<std::size_t>(clients), 0);
        bool failed = false;
        for (int round = 0; round < rounds; ++round) {
            std::string reference_text;
            if (call == "insert") {
                // Days of its own, far from the clients' (from 2000-01-01 on).
                const long long first = (round + 10) * objv::bench::reference_day_span;
                const objv::bench::ReferenceRun ref =
                    backend == "sqlite"
                        ? objv::bench::sqlite_reference(sqlite_path, synchronous == "full",
                                                        objv::bench::reference_day_span, first,
                                                        true, seconds)
                        : objv::bench::postgresql_reference(url, std::min(workers, clients),
                                                            clients, first, seconds);
                expected += ref.rows;
                char text[200];
                std::snprintf(
                    text, sizeof text,
                    "reference=%s ref_rows_per_s=%.0f ref_p50_ms=%.3f ref_p99_ms=%.3f",
                    backend == "sqlite"
                        ? "audited_one_connection"
                        : ("server_statement_x" + std::to_string(std::min(workers, clients)))
                              .c_str(),
                    ref.rate(), percentile(ref.latencies, 0.5), percentile(ref.latencies, 0.99));
                reference_text = text;
                const LoadRun run = drive(
                    server.port, server.pid, clients, pipeline, seconds, [&](int c, long long) {
                        const long long day = next_day[static_cast<std::size_t>(c)]++;
                        return insert_body(c + 1, day);
                    });
                expected += static_cast<long long>(run.latencies.size()) - run.errors;
                std::printf("call=insert backend=%s synchronous=%s clients=%d pipeline=%d "
                            "round=%d %s errors=%lld %s ratio=%.2f\n",
                            backend.c_str(), backend == "sqlite" ? synchronous.c_str() : "-",
                            clients, pipeline, round + 1, line_of("server", run).c_str(),
                            run.errors, reference_text.c_str(), run.rate() / ref.rate());
                if (run.errors)
                    std::printf("first error: %s\n", run.first_error.c_str());
                failed |= run.errors != 0;
            } else {
                const LoadRun ref = drive(constant->port, constant->pid, clients, pipeline, seconds,
                                          [](int, long long) { return read_body(1); });
                const LoadRun run = drive(server.port, server.pid, clients, pipeline, seconds,
                                          [](int c, long long) { return read_body(c + 1); });
                std::printf("call=read backend=%s clients=%d pipeline=%d round=%d %s errors=%lld "
                            "%s ratio=%.2f\n",
                            backend.c_str(), clients, pipeline, round + 1,
                            line_of("server", run).c_str(), run.errors,
                            line_of("constant", ref).c_str(), run.rate() / ref.rate());
                if (run.errors || ref.errors)
                    std::printf("first error: %s%s\n", run.first_error.c_str(),
                                ref.first_error.c_str());
                failed |= run.errors != 0 || ref.errors != 0;
            }
            std::fflush(stdout);
        }
        long long stored = 0;
        *objv::server::open_session(url) << "SELECT COUNT(*) FROM METAVNDLOJA", soci::into(stored);
        std::printf("stored=%lld expected=%lld server_peak_rss_mib=%.1f\n", stored, expected,
                    static_cast<double>(objv::bench::status_kib(server.pid, "VmHWM")) / 1024.0);
        return failed || stored != expected ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

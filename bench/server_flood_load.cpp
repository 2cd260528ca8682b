// A connection flood against objvenda-server in its default configuration, and the wait of an
// ordinary call meanwhile.
//
//   build/bin/server_flood_load --seconds 10
//
// The server runs as its own process (the objvenda-server built beside this program, or
// --server) over a fresh SQLite file with the demo data. The flood opens --sockets connections
// from --addresses loopback addresses (127.0.1.x: every 127.x.x.x address is a client of its
// own) and holds them: half say nothing, half send a request head a byte every 100 ms and never
// finish it. Every socket the server closes is opened again at once, for as long as the run
// lasts. Meanwhile --clients ordinary clients on 127.0.0.1 each read a month (getObjVenda) every
// 10 ms on a keep-alive connection; a call that fails (a reset, a 503) is tried again at once on a
// new connection, and its wait runs from its first try to its answer.
#include "server_bench_support.hpp"
#include "server_process.hpp"

#include "objv/wire/json.hpp"

#include <CLI/CLI.hpp>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct FloodSocket {
    int fd = -1;
    std::string from;
    bool trickles = false;
    std::size_t sent = 0;
};

// A non-blocking connection from `from`; -1 when the system has no socket to give.
int open_from(const std::string& from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Holds the flood's sockets open until `stop`, opening again each one the server closes.
// Returns how many connections it opened in all.
long flood(int port, int sockets, int addresses, const std::atomic<bool>& stop) {
    const std::string head = "POST /Vnd06800.rdmObjtVenda HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " +
                             std::string(8000, 'a');
    std::vector<FloodSocket> all(static_cast<std::size_t>(sockets));
    long opened = 0;
    for (int i = 0; i < sockets; ++i) {
        FloodSocket& s = all[static_cast<std::size_t>(i)];
        s.from = "127.0.1." + std::to_string(1 + i % addresses);
        s.trickles = i % 2 == 1;
    }
    auto reopen = [&](FloodSocket& s) {
        if (s.fd >= 0)
            ::close(s.fd);
        s.fd = open_from(s.from, port);
        s.sent = 0;
        opened += s.fd >= 0;
    };
    for (auto& s : all)
        reopen(s);
    auto next_byte = Clock::now();
    std::vector<pollfd> fds(all.size());
    while (!stop) {
        for (std::size_t i = 0; i < all.size(); ++i)
            fds[i] = {all[i].fd, POLLIN, 0};
        ::poll(fds.data(), fds.size(), 20);
        for (std::size_t i = 0; i < all.size(); ++i) {
            FloodSocket& s = all[i];
            if (s.fd < 0) {
                reopen(s);
                continue;
            }
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                const ssize_t n = ::recv(s.fd, buf, sizeof buf, 0);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
                    reopen(s);
            }
        }
        if (Clock::now() >= next_byte) {
            next_byte += std::chrono::milliseconds(100);
            for (auto& s : all)
                if (s.trickles && s.fd >= 0 && s.sent < head.size() &&
                    ::send(s.fd, head.data() + s.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                    ++s.sent;
        }
    }
    for (auto& s : all)
        if (s.fd >= 0)
            ::close(s.fd);
    return opened;
}

struct Waits {
    std::vector<double> ms;
    long retries = 0;
    long failed = 0; // not answered within 30 s
};

// One ordinary client: a month read every 10 ms until `stop`.
void ordinary_client(int port, const std::atomic<bool>& stop, Waits& out) {
    const std::string body = objv::wire::dump_wire(
        objv::wire::make_request(1, "getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"}));
    auto connect = [port] {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
        c->set_tcp_nodelay(true);
        c->set_keep_alive(true);
        c->set_connection_timeout(5, 0);
        c->set_read_timeout(5, 0);
        return c;
    };
    auto http = connect();
    while (!stop) {
        const auto start = Clock::now();
        bool answered = false;
        while (!answered && Clock::now() - start < std::chrono::seconds(30)) {
            auto res = http->Post(std::string(objv::wire::rpc_path), body, "application/json");
            answered = res && res->status == 200;
            if (!answered) {
                ++out.retries;
                http = connect();
            }
        }
        if (answered)
            out.ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        else
            ++out.failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server under a connection flood: the wait of an ordinary call"};
    int seconds = 10;
    int sockets = 1024;
    int addresses = 8;
    int clients = 4;
    std::string server_binary = OBJV_SERVER_BINARY;
    app.add_option("--seconds", seconds, "how long the flood runs (default 10)");
    app.add_option("--sockets", sockets, "flood connections held at once (default 1024)");
    app.add_option("--addresses", addresses,
                   "loopback addresses the flood comes from, 1 to 254 (default 8)")
        ->check(CLI::Range(1, 254));
    app.add_option("--clients", clients, "ordinary clients (default 4)");
    app.add_option("--server", server_binary, "the objvenda-server to start");
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    const std::string db = dir.sqlite_url("flood.db");
    const std::string log = dir.sqlite_url("server.log").substr(std::string_view("sqlite:").size());
    const objv::bench::StartedServer server = objv::bench::start_server(
        server_binary,
        {"--listen", "127.0.0.1:0", "--db", db, "--init", "--seed", "demo", "--call-log", "falhas"},
        log);
    const pid_t pid = server.pid;
    const int port = server.port;
    if (port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }

    std::atomic<bool> stop_flood{false}, stop_clients{false};
    long opened = 0;
    std::thread flooder([&] { opened = flood(port, sockets, addresses, stop_flood); });
    // The flood takes its slots first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<Waits> waits(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back(
            [&, c] { ordinary_client(port, stop_clients, waits[static_cast<std::size_t>(c)]); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop_clients = true;
    for (auto& t : threads)
        t.join();
    stop_flood = true;
    flooder.join();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);

    std::vector<double> all;
    long retries = 0, failed = 0;
    for (const auto& w : waits) {
        all.insert(all.end(), w.ms.begin(), w.ms.end());
        retries += w.retries;
        failed += w.failed;
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) {
        return all.empty()
                   ? 0.0
                   : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
    };
    std::printf("flood: %d sockets from %d addresses, %ld connections opened in all\n", sockets,
                addresses, opened);
    std::printf("ordinary calls answered: %zu, tried again: %ld, not answered in 30 s: %ld\n",
                all.size(), retries, failed);
    std::printf("wait: p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal: p99 under 100 ms)\n", pct(0.50),
                pct(0.99), all.empty() ? 0.0 : all.back());
    std::printf("server exit status: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return failed == 0 && !all.empty() && pct(0.99) < 100.0 ? 0 : 1;
}

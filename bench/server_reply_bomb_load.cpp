// The server's memory under replies that clients make large on purpose: the peak resident memory
// of objvenda-server (a process of its own) while
//   1. a few clients send batches of 100 calls for every store's every day (getTestaObj),
//   2. many clients each make one such call at the same moment and read the reply,
//   3. as many clients make it and then read nothing for a while,
// and meanwhile one ordinary client reads a month of one store over and over (its failures and
// its slowest call are shown).
//
//   build/bin/server_reply_bomb_load                     # 1,000 stores, 12 months of targets
//   build/bin/server_reply_bomb_load --server OLD/objvenda-server --steps parallel,mute
//
// The targets are written through the server itself, one plan a month for every store
// (setPlanDistribui). Arguments after "--" go to the server (--reply-limit 16, say). A server
// whose memory passes --cap-mib is killed, so that a build without limits cannot take the
// machine down; the run then says so.
#include "server_bench_support.hpp"
#include "server_process.hpp"

#include "objv/wire/json.hpp"

#include <CLI/CLI.hpp>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;

// Starts counting the peak resident memory again from now (VmHWM).
void reset_peak(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

const json whole_range = {"", "T", "", "T", "1899-01-01", "2199-12-31"};

std::string request_text(int id, const char* method, const json& params) {
    return objv::wire::dump_wire(objv::wire::make_request(id, method, params));
}

// What the replies said: "ok", or the refusal's message.
class Outcomes {
public:
    void add(const std::string& what) {
        std::lock_guard lock(mutex_);
        ++counts_[what];
    }
    void add_reply(const json& reply) {
        add(reply.contains("error") ? reply["error"].value("message", "?") : "ok");
    }
    void print() const {
        for (const auto& [what, n] : counts_)
            std::printf("    %6ld × %s\n", n, what.c_str());
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, long> counts_;
};

// A client that sends one request and reads nothing until told, with a small receive buffer.
class MuteClient {
public:
    MuteClient(int port, const std::string& body) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 64 * 1024;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return;
        const std::string req = "POST " + std::string(objv::wire::rpc_path) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                "application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(fd_, req.data(), req.size(), MSG_NOSIGNAL);
    }
    ~MuteClient() { ::close(fd_); }
    MuteClient(const MuteClient&) = delete;
    MuteClient& operator=(const MuteClient&) = delete;

private:
    int fd_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server under large replies: batch bombs, parallel and mute readers"};
    int stores = 1000;
    int months = 12;
    int bomb_clients = 4;
    int batch = 100;
    int parallel = 16;
    int rounds = 2;
    int mute_seconds = 5;
    long cap_mib = 2048;
    std::string server_binary = OBJV_SERVER_BINARY;
    std::vector<std::string> steps{"bomb", "parallel", "mute"};
    std::vector<std::string> server_args;
    app.add_option("--stores", stores, "stores of the chain (default 1000)");
    app.add_option("--months", months, "months of targets from January 2026 (default 12)");
    app.add_option("--bomb-clients", bomb_clients, "clients sending batches (default 4)");
    app.add_option("--batch", batch, "calls per batch (default 100)");
    app.add_option("--parallel", parallel, "clients of the parallel steps (default 16)");
    app.add_option("--rounds", rounds, "batches or calls per client (default 2)");
    app.add_option("--mute-seconds", mute_seconds, "how long the mute clients wait (default 5)");
    app.add_option("--cap-mib", cap_mib,
                   "kill the server past this resident memory (default 2048)");
    app.add_option("--server", server_binary, "the objvenda-server to start");
    app.add_option("--steps", steps, "which steps run: bomb, parallel, mute (default all)")
        ->delimiter(',');
    app.add_option("server-args", server_args, "arguments for the server, after --");
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    const std::string db = dir.sqlite_url("bomb.db");
    const std::string log = dir.sqlite_url("server.log").substr(std::string_view("sqlite:").size());
    const std::string seed = "scale:stores=" + std::to_string(stores) + ",products=1000";
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--db",       db,      "--init",
                                  "--seed",   seed,          "--call-log", "falhas"};
    args.insert(args.end(), server_args.begin(), server_args.end());
    // A scale seed of many stores takes a while to write.
    const objv::bench::StartedServer server =
        objv::bench::start_server(server_binary, args, log, std::chrono::seconds(60));
    const pid_t pid = server.pid;
    const int port = server.port;
    if (port == 0) {
        std::fprintf(stderr, "the server did not start (see its log)\n");
        return 1;
    }

    // The targets: one plan a month for every store.
    {
        objv::bench::Poster poster("127.0.0.1", port);
        for (int m = 1; m <= months; ++m) {
            char month[16];
            std::snprintf(month, sizeof month, "%04d-%02d-01", 2026 + (m - 1) / 12,
                          (m - 1) % 12 + 1);
            poster.call("setPlanDistribui",
                        {"", "T", "", "T", month, 31000.0, "1;1;1;1;1;1;1", "", false, false});
        }
    }

    // Watches the server's memory; kills it past the cap.
    std::atomic<bool> done{false}, killed{false};
    std::thread watch([&] {
        while (!done) {
            if (objv::bench::status_kib(pid, "VmRSS") > cap_mib * 1024) {
                killed = true;
                ::kill(pid, SIGKILL);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The ordinary client: a month of one store, over and over.
    std::atomic<long> ordinary_calls{0}, ordinary_failures{0};
    std::atomic<double> ordinary_slowest{0};
    std::thread ordinary([&] {
        httplib::Client http("127.0.0.1", port);
        http.set_tcp_nodelay(true);
        http.set_keep_alive(true);
        http.set_read_timeout(60, 0);
        const std::string read =
            request_text(1, "getObjVenda", {"0001", "7", "2026-03-01", "2026-03-31"});
        while (!done && !killed) {
            const auto start = std::chrono::steady_clock::now();
            auto res = http.Post(std::string(objv::wire::rpc_path), read, "application/json");
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            ++ordinary_calls;
            if (!res || res->status != 200 || !objv::wire::parse_response_body(res->body).ok())
                ++ordinary_failures;
            if (ms > ordinary_slowest)
                ordinary_slowest = ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    const long start_kib = objv::bench::status_kib(pid, "VmRSS");
    std::printf("objvenda-server: %d stores, %d months of targets (~%d rows), RSS %.1f MiB\n",
                stores, months, stores * 365 * months / 12, start_kib / 1024.0);
    const auto step = [&](const char* key, const char* name,
                          const std::function<void(Outcomes&)>& run) {
        if (killed || std::find(steps.begin(), steps.end(), key) == steps.end())
            return;
        reset_peak(pid);
        Outcomes outcomes;
        const auto start = std::chrono::steady_clock::now();
        run(outcomes);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (killed) {
            std::printf("%s: server killed above %ld MiB after %.1f s\n", name, cap_mib, s);
            return;
        }
        std::printf("%s: peak RSS %.1f MiB in %.1f s\n", name,
                    objv::bench::status_kib(pid, "VmHWM") / 1024.0, s);
        outcomes.print();
    };

    step("bomb", "batch bomb", [&](Outcomes& out) {
        json calls = json::array();
        for (int i = 1; i <= batch; ++i)
            calls.push_back(json::parse(request_text(i, "getTestaObj", whole_range)));
        const std::string body = calls.dump();
        std::vector<std::thread> threads;
        for (int c = 0; c < bomb_clients; ++c)
            threads.emplace_back([&] {
                httplib::Client http("127.0.0.1", port);
                http.set_read_timeout(600, 0);
                for (int r = 0; r < rounds && !killed; ++r) {
                    auto res =
                        http.Post(std::string(objv::wire::rpc_path), body, "application/json");
                    if (!res || res->status != 200) {
                        out.add("no HTTP reply");
                        continue;
                    }
                    for (const json& reply : json::parse(res->body))
                        out.add_reply(reply);
                }
            });
        for (auto& t : threads)
            t.join();
    });

    step("parallel", "parallel whole-range calls", [&](Outcomes& out) {
        const std::string body = request_text(1, "getTestaObj", whole_range);
        std::vector<std::thread> threads;
        for (int c = 0; c < parallel; ++c)
            threads.emplace_back([&] {
                httplib::Client http("127.0.0.1", port);
                http.set_read_timeout(600, 0);
                for (int r = 0; r < rounds && !killed; ++r) {
                    auto res =
                        http.Post(std::string(objv::wire::rpc_path), body, "application/json");
                    if (!res || res->status != 200)
                        out.add("no HTTP reply");
                    else
                        out.add_reply(json::parse(res->body));
                }
            });
        for (auto& t : threads)
            t.join();
    });

    step("mute", "mute readers of whole-range calls", [&](Outcomes& out) {
        const std::string body = request_text(1, "getTestaObj", whole_range);
        std::vector<std::unique_ptr<MuteClient>> mute;
        for (int c = 0; c < parallel; ++c)
            mute.push_back(std::make_unique<MuteClient>(port, body));
        for (int i = 0; i < mute_seconds * 10 && !killed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        out.add(std::to_string(parallel) + " clients sent the call and read nothing for " +
                std::to_string(mute_seconds) + " s");
    });

    done = true;
    ordinary.join();
    watch.join();
    std::printf("ordinary client: %ld calls, %ld failed, slowest %.1f ms\n", ordinary_calls.load(),
                ordinary_failures.load(), ordinary_slowest.load());
    if (!killed)
        ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return killed ? 2 : 0;
}

// Load drivers for sign-in, against objvenda-server --sign-in as a process of its own:
//
// - the login bomb: sign-ins with made-up user names of several MiB each, some in parallel;
//   says the server's peak resident memory (VmHWM) and its memory once they are over;
// - the parallel throttle: many wrong passwords for one user at once; says how many were
//   checked (answered 401) and how many held back (429), against the throttle's allowance.
//
//   build/bin/server_sign_in_load                       # both, with the figures of the README
//   build/bin/server_sign_in_load --tries 120 --name-mib 8 --parallel 8 --wrong 100
//   build/bin/server_sign_in_load --server OTHER/objvenda-server   # another build, same load
//
// The server works on a fresh SQLite file with the demo data and one user.
#include "server_bench_support.hpp"
#include "server_process.hpp"

#include "objv/wire/sign_in.hpp"

#include <CLI/CLI.hpp>
#include <httplib.h>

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

// Runs `server` with `args`, the password on standard input; true on exit status 0.
bool run_with_input(const std::string& server, const std::string& args, const std::string& input) {
    const std::string command = "'" + server + "' " + args + " >/dev/null";
    FILE* p = ::popen(command.c_str(), "w");
    if (!p)
        return false;
    std::fputs(input.c_str(), p);
    return ::pclose(p) == 0;
}

// The server's process, stopped with the object.
class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::string& db, const std::string& log,
                  bool init) {
        std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db", db, "--sign-in"};
        if (init)
            args.insert(args.end(), {"--init", "--seed", "demo"});
        const objv::bench::StartedServer s = objv::bench::start_server(binary, args, log);
        pid_ = s.pid;
        port_ = s.port;
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    pid_t pid() const { return pid_; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

int sign_in_status(int port, const std::string& body) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(120, 0);
    auto res = http.Post(std::string(objv::wire::login_path), body, "application/json");
    return res ? res->status : 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server sign-in: the login bomb and the parallel throttle"};
    int tries = 120, name_mib = 8, parallel = 8, wrong = 100;
    std::string server_binary = OBJV_SERVER_BINARY;
    app.add_option("--tries", tries, "sign-ins of the login bomb (default 120)");
    app.add_option("--name-mib", name_mib, "MiB of each made-up user name (default 8)");
    app.add_option("--parallel", parallel, "bomb sign-ins at once (default 8)");
    app.add_option("--wrong", wrong, "wrong passwords at once for one user (default 100)");
    app.add_option("--server", server_binary, "the objvenda-server to start");
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    const std::string db = dir.sqlite_url("sign_in.db");
    const std::string path = db.substr(std::string_view("sqlite:").size());
    const std::string log = path + ".log";
    int failures = 0;
    {
        ServerProcess server(server_binary, db, log, true);
        if (server.port() == 0 ||
            !run_with_input(server_binary, "user add ana --role leitura --db '" + db + "'",
                            "senha-da-ana\n")) {
            std::fprintf(stderr, "the server did not start, or the user could not be added\n");
            return 1;
        }
        const long start = objv::bench::status_kib(server.pid(), "VmRSS:");
        const std::string name(static_cast<std::size_t>(name_mib) << 20, 'a');
        std::atomic<int> next{0}, refused{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < parallel; ++t)
            threads.emplace_back([&] {
                for (int i = next++; i < tries; i = next++) {
                    // Every name differs, as a flood of made-up names would.
                    std::string n = name;
                    n.replace(0, 8, std::to_string(10'000'000 + i));
                    const int status = sign_in_status(server.port(), "{\"usuario\":\"" + n +
                                                                         "\",\"senha\":\"x\"}");
                    // A refusal, or the connection closed before the whole name was sent.
                    refused += status != 200;
                }
            });
        for (auto& t : threads)
            t.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int real_user =
            sign_in_status(server.port(), R"({"usuario":"ana","senha":"senha-da-ana"})");
        const long peak = objv::bench::status_kib(server.pid(), "VmHWM:");
        const long after = objv::bench::status_kib(server.pid(), "VmRSS:");
        std::printf("login bomb: %d sign-ins with %d MiB names, %d at once, %d refused; then the "
                    "real user signs in: %d\n",
                    tries, name_mib, parallel, refused.load(), real_user);
        std::printf("server RSS: %.1f MiB at start, peak %.1f MiB, %.1f MiB after (goal: peak "
                    "under 256 MiB)\n",
                    start / 1024.0, peak / 1024.0, after / 1024.0);
        failures += peak >= 256 * 1024 || refused != tries || real_user != 200;
    }
    {
        // A server of its own: the bomb's failures are not this load's.
        ServerProcess server(server_binary, db, log + ".2", false);
        if (server.port() == 0) {
            std::fprintf(stderr, "the server did not start\n");
            return 1;
        }
        std::atomic<int> checked{0}, held{0}, other{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < wrong; ++t)
            threads.emplace_back([&] {
                const int status =
                    sign_in_status(server.port(), R"({"usuario":"ana","senha":"errada-1"})");
                (status == 401 ? checked : status == 429 ? held : other)++;
            });
        for (auto& t : threads)
            t.join();
        std::printf("parallel throttle: %d wrong passwords at once: %d checked, %d held back, %d "
                    "other (goal: checked = the allowance of 5)\n",
                    wrong, checked.load(), held.load(), other.load());
        failures += checked != 5;
    }
    return failures == 0 ? 0 : 1;
}

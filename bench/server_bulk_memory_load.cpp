// Load driver: the memory of the bulk jobs as the work grows. objvenda-server runs as a process
// of its own over a fresh SQLite file with --stores stores (1,000 a branch), and
//
// 1. plan: one setPlanDistribui of a month for every store of every branch (31 targets a
//    store: 3,100,000 rows at 100,000 stores), the server's peak resident memory (VmHWM) counted
//    again from just before the call;
// 2. import: `objvenda-server import` of a CSV of --lines lines (10 days a store from
//    2026-04-01, as many stores as it takes) into the same file, its peak resident memory.
//
//   build/bin/server_bulk_memory_load --stores 100000 --lines 1000000
//   build/bin/server_bulk_memory_load --server OTHER/bin/objvenda-server   # another build
//
// Goal: both under 64 MB.
#include "server_bench_support.hpp"
#include "server_process.hpp"

#include "objv/wire/json.hpp"

#include <CLI/CLI.hpp>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>

namespace {

double mib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

// Runs `argv` to its end; its exit status, and its peak resident memory in KiB.
int run_to_end(std::vector<std::string> argv, long& peak_kib) {
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    peak_kib = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server: memory of a distributed plan and of an import"};
    std::string server_binary = OBJV_SERVER_BINARY;
    int stores = 100000;
    long lines = 1000000;
    app.add_option("--server", server_binary, "the objvenda-server to run");
    app.add_option("--stores", stores, "stores of the plan")->check(CLI::Range(1, 9999000));
    app.add_option("--lines", lines, "lines of the imported file")->check(CLI::Range(1L, 9999000L));
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    const std::string url = dir.sqlite_url("bulk.db");
    const std::string folder = url.substr(7, url.size() - 7 - 8);
    const int file_stores = static_cast<int>(std::min<long>(stores, (lines + 9) / 10));
    const objv::bench::StartedServer server =
        objv::bench::start_server(server_binary,
                                  {"--listen", "127.0.0.1:0", "--db", url, "--init", "--seed",
                                   "scale:stores=" + std::to_string(stores) + ",products=1"},
                                  folder + "/server.log", std::chrono::seconds(120));
    if (server.port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const long rest_kib = objv::bench::status_kib(server.pid, "VmRSS");
    std::ofstream("/proc/" + std::to_string(server.pid) + "/clear_refs") << "5";
    int failed = 0;
    try {
        objv::bench::Poster poster("127.0.0.1", server.port);
        const auto t0 = std::chrono::steady_clock::now();
        const nlohmann::json answer = poster.call(
            "setPlanDistribui", {"", "T", "", "T", "2026-03-10", 1000, "", "", false, false});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const objv::wire::DataPacket p = objv::wire::packet_from_json(answer);
        const int written = p.field_index("QTREGISTROS");
        std::printf("plan: stores=%d rows=%lld seconds=%.1f server_rss_at_rest_mib=%.1f "
                    "server_peak_rss_mib=%.1f\n",
                    stores,
                    written < 0 || p.rows.empty()
                        ? -1LL
                        : static_cast<long long>(
                              std::get<std::int64_t>(p.rows[0][static_cast<std::size_t>(written)])),
                    seconds, mib(rest_kib), mib(objv::bench::status_kib(server.pid, "VmHWM")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plan: %s\n", e.what());
        failed = 1;
    }
    ::kill(server.pid, SIGTERM);
    int status = 0;
    ::waitpid(server.pid, &status, 0);

    // The file: 10 days a store from April 2026, store after store.
    const std::string csv = folder + "/import.csv";
    {
        std::FILE* f = std::fopen(csv.c_str(), "wb");
        std::fputs("CDFILIAL;CDLOJA;DTMETAVNDLOJ;VRMETAVNDLOJ\n", f);
        for (long n = 0; n < lines; ++n) {
            const long s = n / 10 % file_stores;
            std::fprintf(f, "%04ld;%ld;2026-04-%02ld;%ld.25\n", s / 1000 + 1, s % 1000 + 1,
                         n % 10 + 1, 100 + n % 900);
        }
        std::fclose(f);
    }
    long peak_kib = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int code = run_to_end({server_binary, "import", csv, "--db", url}, peak_kib);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("import: lines=%ld exit=%d seconds=%.1f peak_rss_mib=%.1f\n", lines, code, seconds,
                mib(peak_kib));
    return failed || code != 0 ? 1 : 0;
}

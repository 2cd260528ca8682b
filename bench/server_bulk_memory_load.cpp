// Load driver: the memory of the bulk jobs as the work grows. objvenda-server runs as a process
// of its own over a fresh SQLite file with --stores stores (1,000 a branch), and
//
// 1. plan: one setPlanDistribui of a month for every store of every branch (31 targets a
//    store: 3,100,000 rows at 100,000 stores), the server's peak resident memory (VmHWM) counted
//    again from just before the call;
// 2. import: `objvenda-server import` of a CSV of --lines lines (consecutive days of each store
//    from 2026-04-01, ten a store or more) into a database of its own with --import-stores
//    stores (10,000, as server_files_bench), the peak resident memory of that process.
//
//   build/bin/server_bulk_memory_load --stores 100000 --lines 1000000 --import-stores 10000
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
    int import_stores = 10000;
    app.add_option("--server", server_binary, "the objvenda-server to run");
    app.add_option("--stores", stores, "stores of the plan")->check(CLI::Range(1, 9999000));
    app.add_option("--import-stores", import_stores, "stores of the imported file's database")
        ->check(CLI::Range(1, 9999000));
    app.add_option("--lines", lines, "lines of the imported file")->check(CLI::Range(1L, 9999000L));
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    const std::string url = dir.sqlite_url("bulk.db");
    const std::string folder = url.substr(7, url.size() - 7 - 8);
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

    // The file: store after store, each on consecutive days from 2026-04-01 (10 days a store,
    // or more when the lines outnumber ten a store).
    const std::string csv = folder + "/import.csv";
    {
        const long per_store = std::max<long>(10, (lines + import_stores - 1) / import_stores);
        std::FILE* f = std::fopen(csv.c_str(), "wb");
        std::fputs("CDFILIAL;CDLOJA;DTMETAVNDLOJ;VRMETAVNDLOJ\n", f);
        for (long n = 0; n < lines; ++n) {
            const long s = n / per_store;
            const std::string day = objv::wire::format_iso_date(
                objv::wire::Date{std::chrono::sys_days(std::chrono::year{2026} / 4 / 1) +
                                 std::chrono::days(n % per_store)});
            std::fprintf(f, "%04ld;%ld;%s;%ld.25\n", s / 1000 + 1, s % 1000 + 1, day.c_str(),
                         100 + n % 900);
        }
        std::fclose(f);
    }
    // The import on a database of its own with --import-stores stores: the catalogue of the
    // stores that the checks hold grows with the stores, not with the lines.
    const std::string import_url = dir.sqlite_url("import.db");
    const objv::bench::StartedServer init = objv::bench::start_server(
        server_binary,
        {"--listen", "127.0.0.1:0", "--db", import_url, "--init", "--seed",
         "scale:stores=" + std::to_string(import_stores) + ",products=1"},
        folder + "/init.log", std::chrono::seconds(120));
    if (init.port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    ::kill(init.pid, SIGTERM);
    ::waitpid(init.pid, &status, 0);
    long peak_kib = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int code = run_to_end({server_binary, "import", csv, "--db", import_url}, peak_kib);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("import: lines=%ld exit=%d seconds=%.1f peak_rss_mib=%.1f\n", lines, code, seconds,
                mib(peak_kib));
    return failed || code != 0 ? 1 : 0;
}

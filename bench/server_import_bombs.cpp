// A load driver of import bombs: workbooks of a few megabytes that unpack into gigabytes, sent
// to objvenda-server by many clients at once, again and again, while another client makes
// ordinary calls. Says the server's peak resident memory, what it holds after, and the latency
// of the ordinary calls during the bombs.
//
//   build/bin/server_import_bombs --seconds 10
//
// The server runs as its own process (the objvenda-server built beside this program, or
// --server) in its default configuration over a fresh SQLite file with the demo data. Half the
// bomb clients send a workbook of 250 MiB of one-letter shared texts, the other half one of
// blanks; a client refused as busy (503) sends again at once.
#include "server_bench_support.hpp"
#include "server_process.hpp"

#include "support/workbook_parts.hpp"

#include "objv/server/target_files.hpp"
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

using objv::sheets::testing::one_sheet_workbook;
using objv::sheets::testing::Part;
using objv::sheets::testing::zip_bytes;

const std::string sheet_head =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const std::string sheet_tail = "</sheetData></worksheet>";

std::string shared_text_bomb(std::uint64_t mib) {
    const std::string one = "<si><t>x</t></si>";
    return zip_bytes(one_sheet_workbook(
        {.head = sheet_head, .tail = sheet_tail},
        Part{.head = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)",
             .repeated = one,
             .times = (mib << 20) / one.size(),
             .tail = "</sst>"}));
}

std::string blank_bomb(std::uint64_t mib) {
    return zip_bytes(one_sheet_workbook({.head = sheet_head,
                                         .repeated = std::string(1 << 20, ' '),
                                         .times = mib,
                                         .tail = sheet_tail}));
}

struct BombCounts {
    std::atomic<long> sent{0}, refused_by_budget{0}, busy{0}, other{0};
};

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server under import bombs: peak memory and the wait of a call"};
    int bombers = 8;
    int seconds = 10;
    std::uint64_t shared_mib = 250, blank_mib = 920;
    std::string server_binary = OBJV_SERVER_BINARY;
    std::vector<std::string> server_args;
    app.add_option("--bombers", bombers, "clients sending bombs (default 8)");
    app.add_option("--seconds", seconds, "how long the bombs go on (default 10)");
    app.add_option("--shared-mib", shared_mib, "MiB of shared texts of a bomb (default 250)");
    app.add_option("--blank-mib", blank_mib, "MiB of blanks of a bomb (default 920)");
    app.add_option("--server", server_binary, "the objvenda-server to start");
    app.add_option("--server-arg", server_args, "one more argument for the server; repeatable");
    CLI11_PARSE(app, argc, argv);

    const std::string shared_bomb = shared_text_bomb(shared_mib);
    const std::string blanks = blank_bomb(blank_mib);
    std::printf("bombs: %.2f MB of zip for %llu MiB of shared texts, %.2f MB for %llu MiB of "
                "blanks\n",
                shared_bomb.size() / 1e6, static_cast<unsigned long long>(shared_mib),
                blanks.size() / 1e6, static_cast<unsigned long long>(blank_mib));

    objv::bench::ScratchDir dir;
    const std::string db = dir.sqlite_url("bombs.db");
    const std::string log = dir.sqlite_url("server.log").substr(std::string_view("sqlite:").size());
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db",       db,      "--init",
                                     "--seed",   "demo",        "--call-log", "falhas"};
    args.insert(args.end(), server_args.begin(), server_args.end());
    const objv::bench::StartedServer server = objv::bench::start_server(server_binary, args, log);
    const pid_t pid = server.pid;
    const int port = server.port;
    if (port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const long rss_start = objv::bench::status_kib(pid, "VmRSS:");

    BombCounts counts;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int b = 0; b < bombers; ++b)
        threads.emplace_back([&, b] {
            httplib::Client http("127.0.0.1", port);
            http.set_tcp_nodelay(true);
            http.set_read_timeout(120, 0);
            const std::string& body = b % 2 == 0 ? shared_bomb : blanks;
            while (!stop) {
                auto res =
                    http.Post(objv::server::import_path, body, objv::server::xlsx_content_type);
                ++counts.sent;
                if (res && res->status == 400 &&
                    (res->body.find("textos demais") != std::string::npos ||
                     res->body.find("descompactado passa") != std::string::npos))
                    ++counts.refused_by_budget;
                else if (res && res->status == 503)
                    ++counts.busy;
                else
                    ++counts.other;
            }
        });
    // The ordinary calls: one client, one call after another, as a planner's screen makes them.
    std::vector<double> latency_ms;
    long call_errors = 0;
    std::thread caller([&] {
        objv::bench::Poster poster("127.0.0.1", port);
        const std::string read = objv::wire::dump_wire(
            objv::wire::make_request(1, "getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"}));
        while (!stop) {
            const auto start = std::chrono::steady_clock::now();
            try {
                if (!objv::wire::parse_response_body(
                         poster.post(std::string(objv::wire::rpc_path), read))
                         .ok())
                    ++call_errors;
            } catch (const std::exception&) {
                ++call_errors;
            }
            latency_ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    caller.join();
    for (auto& t : threads)
        t.join();
    // A moment for the last replies' memory to go.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long rss_end = objv::bench::status_kib(pid, "VmRSS:");
    const long rss_peak = objv::bench::status_kib(pid, "VmHWM:");
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);

    std::sort(latency_ms.begin(), latency_ms.end());
    auto pct = [&](double p) {
        return latency_ms.empty()
                   ? 0.0
                   : latency_ms[std::min(latency_ms.size() - 1,
                                         static_cast<std::size_t>(p * latency_ms.size()))];
    };
    std::printf("bombs sent: %ld (refused by their budget %ld, busy 503 %ld, other %ld)\n",
                counts.sent.load(), counts.refused_by_budget.load(), counts.busy.load(),
                counts.other.load());
    std::printf("ordinary calls: %zu, errors %ld; latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                latency_ms.size(), call_errors, pct(0.50), pct(0.99),
                latency_ms.empty() ? 0.0 : latency_ms.back());
    std::printf("server RSS: %.1f MiB at start, peak %.1f MiB, %.1f MiB after the bombs\n",
                rss_start / 1024.0, rss_peak / 1024.0, rss_end / 1024.0);
    std::printf("server exit status: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return call_errors == 0 ? 0 : 1;
}

// Imports as an attacker sends them: small workbooks that unpack into gigabytes, many at once.
// Each is refused by its budget, only a few are read at a time, on workers of their own, so
// that the calls of everyone else are answered meanwhile and memory stays bounded.
#include "support/raw_socket.hpp"
#include "support/server_fixture.hpp"
#include "support/workbook_parts.hpp"

#include "objv/server/target_files.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace objv;
using namespace objv::server::testing;
using sheets::testing::one_sheet_workbook;
using sheets::testing::Part;

namespace {

constexpr const char* busy_message =
    "Servidor ocupado: importações e exportações demais em andamento; tente de novo em instantes.";

const std::string sheet_head =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const std::string sheet_tail = "</sheetData></worksheet>";

// A sheet of `mib` MiB of blanks: a zip of a few hundred kilobytes per 100 MiB.
std::string blank_bomb(std::uint64_t mib) {
    return sheets::testing::zip_bytes(one_sheet_workbook({.head = sheet_head,
                                                          .repeated = std::string(1 << 20, ' '),
                                                          .times = mib,
                                                          .tail = sheet_tail}));
}

// `count` one-letter shared texts: each costs dozens of bytes once read.
std::string shared_text_bomb(std::uint64_t count) {
    return sheets::testing::zip_bytes(one_sheet_workbook(
        {.head = sheet_head, .tail = sheet_tail},
        Part{.head = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)",
             .repeated = "<si><t>x</t></si>",
             .times = count,
             .tail = "</sst>"}));
}

// The peak of this process's resident memory since the last reset_peak(), in bytes.
std::uint64_t peak_rss() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string message_of(const HttpReply& r) {
    const wire::RpcResponse parsed = wire::parse_response_body(r.body);
    return parsed.error ? parsed.error->message : "(no error) " + r.body.substr(0, 200);
}

class ImportBombs : public ServerTest {
protected:
    void before_server(server::ServerOptions& o) override {
        // One worker for the calls: a file read on it would hold every call behind it.
        o.threads = 1;
        o.file_jobs = 2;
        o.import_budget.inflated_bytes = 256ull << 20;
        o.import_budget.shared_string_bytes = 4ull << 20;
    }

    // Posts every body at once, each from a client of its own; the replies in order of bodies.
    std::vector<HttpReply> post_all(const std::vector<const std::string*>& bodies,
                                    const std::function<void()>& meanwhile = {}) {
        std::vector<HttpReply> replies(bodies.size());
        std::vector<std::thread> senders;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            senders.emplace_back([&, i] {
                replies[i] =
                    new_client()->post(server::import_path, *bodies[i], server::xlsx_content_type);
                order_[i] = ++answered_;
            });
        if (meanwhile)
            meanwhile();
        for (std::thread& t : senders)
            t.join();
        return replies;
    }

    std::atomic<int> answered_{0};
    int order_[8] = {};
};

TEST_P(ImportBombs, CallsAreAnsweredWhileBombsAreRead) {
    put_daily("0001", "12", "2026-03-01", 100);
    const std::string bomb = blank_bomb(384);
    int call_order = 0;
    std::string call_error = "(not made)";
    const std::vector<const std::string*> bodies(4, &bomb);
    const std::vector<HttpReply> replies = post_all(bodies, [&] {
        // Long enough for the bombs to be on their way, far shorter than reading one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const wire::RpcResponse r =
            client().call("getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"});
        call_order = ++answered_;
        call_error = error_of(r);
    });
    EXPECT_EQ(call_error, "(ok)");
    int refused_busy = 0;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const HttpReply& r = replies[i];
        if (r.status == 503) {
            ++refused_busy;
            EXPECT_EQ(message_of(r), busy_message);
            continue;
        }
        EXPECT_LT(call_order, order_[i]) << "the call waited behind a bomb";
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(message_of(r), "O arquivo XLSX descompactado passa de 256 MiB, o limite de uma "
                                 "importação; divida-o em arquivos menores.");
    }
    // Four at once and two places, each held for the whole reading.
    EXPECT_GE(refused_busy, 1);
    EXPECT_LE(refused_busy, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 1);
}

TEST_P(ImportBombs, AFileWhileEveryPlaceIsTakenIsRefusedBeforeItsBody) {
    const std::string bomb = blank_bomb(384);
    const std::vector<const std::string*> bodies(2, &bomb);
    HttpReply waiting;
    const std::vector<HttpReply> replies = post_all(bodies, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The head of a large file and none of its body: the answer cannot wait for it.
        RawSocket socket(server_->port());
        ASSERT_TRUE(socket.send("POST " + std::string(server::import_path) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/csv\r\n"
                                "Content-Length: 10000000\r\n\r\n"));
        const std::string raw = socket.read_all(std::chrono::seconds(5));
        waiting = {status_of(raw), body_of(raw)};
    });
    EXPECT_EQ(waiting.status, 503) << waiting.body;
    EXPECT_EQ(message_of(waiting), busy_message);
    for (const HttpReply& r : replies)
        EXPECT_EQ(r.status, 400) << r.body.substr(0, 200);
}

TEST_P(ImportBombs, MemoryStaysBoundedUnderManyAtOnce) {
    // Read whole, each would keep about 200 MB of small strings.
    const std::string bomb = shared_text_bomb(4'000'000);
    reset_peak();
    const std::uint64_t before = peak_rss();
    const std::vector<const std::string*> bodies(8, &bomb);
    const std::vector<HttpReply> replies = post_all(bodies);
    for (const HttpReply& r : replies) {
        if (r.status == 503)
            continue;
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(message_of(r),
                  "O arquivo XLSX tem textos demais para uma tabela de objetivos (mais de 4 MiB).");
    }
    // Two files read at once within 4 MiB of texts each, with the bodies and the clients.
    EXPECT_LT(peak_rss() - before, 64ull << 20);
    const wire::RpcResponse r =
        client().call("getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"});
    EXPECT_EQ(error_of(r), "(ok)");
}

INSTANTIATE_TEST_SUITE_P(SQLite, ImportBombs, ::testing::Values(server::EngineKind::SQLite),
                         backend_test_name);

} // namespace

// kill -9 of objvenda-server at random points of a large transfer: after each restart the
// destination period holds every copied row or none, on SQLite, PostgreSQL and Firebird.
#include "support/test_database.hpp"

#include "storage/storage.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/wire/json.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <soci/soci.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;

namespace {

constexpr int store_count = 3000;
constexpr int days = 31;
constexpr long long all_rows = static_cast<long long>(store_count) * days;
constexpr int kill_rounds = 4;

// objvenda-server as a child process on a port the kernel chooses.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::filesystem::path& log) {
        const std::string log_path = log.string();
        // Emptied here, not in the child: the previous server's line must not be read as this
        // one's.
        std::ofstream(log, std::ios::trunc).close();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec: the test has threads. A stop
            // sent before the exec must stop the child, not run a handler the test process
            // installed (the Firebird client library handles SIGINT and SIGTERM).
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGINT, SIG_DFL);
            const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            ::execl(OBJV_SERVER_BINARY, OBJV_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db",
                    db.c_str(), "--threads", "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::regex listening(R"(ouvindo em http://127\.0\.0\.1:(\d+),)");
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch m;
            const std::string s = text.str();
            if (std::regex_search(s, m, listening))
                port_ = std::stoi(m[1]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    // Returns the process id it had.
    pid_t kill_hard() {
        const pid_t killed = pid_;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return killed;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Copies January of store "1" of branch 0001 to March of every store; true when it answered.
bool transfer(int port) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(120, 0);
    const nlohmann::json params = {"2026-03-01", "2026-03-31", "",           "T",          "",
                                   "1",          "T",          "2026-01-01", "2026-01-31", "0001"};
    auto res = http.Post(std::string(wire::rpc_path),
                         wire::dump_wire(wire::make_request(1, "getConfMetaVndLoja", params)),
                         std::string(wire::json_content_type));
    return res && wire::parse_response_body(res->body).ok();
}

class CrashConsistency : public ::testing::TestWithParam<EngineKind> {};

} // namespace

TEST_P(CrashConsistency, AKilledTransferLeavesAllRowsOrNone) {
    TestDatabase db(GetParam());
    if (!db.available()) {
        if (running_in_ci())
            FAIL() << db.unavailable_reason();
        GTEST_SKIP() << db.unavailable_reason();
    }
    init_database(db.url(), "scale:stores=" + std::to_string(store_count) + ",products=10");
    auto sql = open_session(db.url());
    {
        std::vector<std::string> dates;
        std::vector<double> values;
        for (int d = 1; d <= days; ++d) {
            dates.push_back("2026-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
            values.push_back(1000.0 + d);
        }
        *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " VALUES ('0001', '1', :D, :V)",
            soci::use(dates), soci::use(values);
    }
    // Counted as the server reads, in one consistent view: on Firebird a read-committed count
    // that runs while the killed server's last commit completes would see part of its rows.
    Storage reader(db.url(), 1);
    auto destination_rows = [&] {
        return reader.with_connection([](Connection& c) {
            return c.fetch_count(
                "SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'", Params{});
        });
    };
    const auto log = std::filesystem::temp_directory_path() /
                     ("objv-crash-" + std::to_string(::getpid()) + ".log");

    // One whole transfer tells how long one takes here; the kills fall inside that time, or a
    // little after it, when the copy may just have been committed.
    std::chrono::microseconds whole{};
    {
        ServerProcess server(db.url(), log);
        ASSERT_GT(server.port(), 0);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(transfer(server.port()));
        whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        ASSERT_EQ(destination_rows(), all_rows);
        *sql << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'";
    }
    // The kill times are random, so that many runs try many moments; the seed is printed, and
    // OBJV_CRASH_SEED replays a failing run's moments.
    const char* replay = std::getenv("OBJV_CRASH_SEED");
    const unsigned seed =
        replay ? static_cast<unsigned>(std::stoul(replay)) : std::random_device{}();
    std::printf("kill times seeded with %u (OBJV_CRASH_SEED=%u replays them)\n", seed, seed);
    SCOPED_TRACE("OBJV_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> when(0, whole.count() * 3 / 2);
    int none = 0, all = 0;
    for (int round = 0; round < kill_rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            ServerProcess server(db.url(), log);
            ASSERT_GT(server.port(), 0);
            auto call = std::async(std::launch::async, transfer, server.port());
            std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
            const pid_t killed = server.kill_hard();
            call.get();
            // A Firebird server finishes a commit it received before the kill after the
            // client is gone; a read-committed delete below running meanwhile would remove only
            // the rows it reached after the commit, and leave the rest for the next round to
            // count. Nothing is read or deleted before the killed server's attachments are gone.
            if (GetParam() == EngineKind::Firebird) {
                // Each count in a transaction of its own: the monitoring tables hold still for a
                // transaction's length.
                long long attached = 1;
                for (int i = 0; i < 600 && attached > 0; ++i) {
                    attached = reader.with_connection([&](Connection& c) {
                        return c.fetch_count(
                            "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = :P",
                            Params().integer("P", killed));
                    });
                    if (attached > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                ASSERT_EQ(attached, 0) << "the killed server's attachments stayed for 30 s";
            }
        }
        // The restarted server opens the database as it was left.
        ServerProcess restarted(db.url(), log);
        ASSERT_GT(restarted.port(), 0);
        const long long rows = destination_rows();
        EXPECT_TRUE(rows == 0 || rows == all_rows) << rows << " rows of " << all_rows;
        (rows == 0 ? none : all) += 1;
        *sql << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'";
    }
    std::filesystem::remove(log);
    std::cout << "kills leaving none: " << none << ", leaving all: " << all << "\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, CrashConsistency,
                         ::testing::Values(EngineKind::SQLite, EngineKind::PostgreSQL,
                                           EngineKind::Firebird),
                         [](const ::testing::TestParamInfo<EngineKind>& info) {
                             return engine_name(info.param);
                         });

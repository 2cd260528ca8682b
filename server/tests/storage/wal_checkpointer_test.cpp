// The SQLite log under writers that never pause: its checkpoints let it start again, so that it
// stays about as long as the checkpoint threshold instead of holding every commit since the start.
#include "support/test_database.hpp"

#include "storage/wal_checkpointer.hpp"

#include "objv/server/database.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

using namespace objv::server;
using namespace objv::server::testing;

TEST(WalCheckpointer, TheLogStartsAgainUnderBackToBackWriters) {
    TestDatabase db(EngineKind::SQLite);
    ASSERT_TRUE(db.available()) << db.unavailable_reason();
    const std::string file = parse_database_url(db.url()).target;
    auto writer = open_session(db.url());
    *writer << "CREATE TABLE T (N INTEGER PRIMARY KEY, PAD TEXT)";
    std::mutex writers;
    constexpr int threshold = 64;
    WalCheckpointer checkpointer(db.url(), writers, threshold);
    checkpointer.watch(*writer);

    // Each commit adds a page of its own; the writer lets go of the mutex only for a moment
    // between commits, as the server's writers do under load, never long enough for a
    // checkpoint and its syncs. It waits only where a fair mutex would make it wait: while the
    // checkpointer is asked and has not yet woken, or waits for that mutex.
    constexpr int commits = 3000;
    const std::string pad(3000, 'x');
    std::uintmax_t longest = 0;
    for (int n = 0; n < commits; ++n) {
        {
            const std::lock_guard turn(writers);
            *writer << "BEGIN IMMEDIATE";
            *writer << "INSERT INTO T (N, PAD) VALUES (:n, :p)", soci::use(n), soci::use(pad);
            *writer << "COMMIT";
        }
        while (checkpointer.wants_writers())
            std::this_thread::yield();
        longest = std::max(longest, std::filesystem::file_size(file + "-wal"));
    }
    const std::uintmax_t page = 4096;
    // Written without a restart, the log would hold all of them.
    EXPECT_LT(longest, commits * page / 3) << "longest log: " << longest / page << " pages";
    long long rows = 0;
    *writer << "SELECT COUNT(*) FROM T", soci::into(rows);
    EXPECT_EQ(rows, commits);
}

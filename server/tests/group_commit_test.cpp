// Writers that share one transaction: each change gets its own outcome, and a refused change
// never takes its neighbours down with it. Real connections on both backends.
#include "support/server_fixture.hpp"

#include "errors.hpp"
#include "group_commit.hpp"
#include "storage.hpp"

#include <latch>
#include <thread>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;

namespace {

class GroupCommitTest : public ServerTest {};

// What each writer of the group does, and what it must be told.
struct Writer {
    const char *store, *day;
    const char* refusal; // nullptr: stored
};

void insert_daily(Connection& c, const Writer& w) {
    Params p;
    p.text("F", "0001").text("L", w.store).text("D", w.day);
    try {
        c.execute("INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                  " VALUES (:F, :L, :D, 1)",
                  p);
    } catch (const soci::soci_error& e) {
        if (violation_of(e) == Violation::None)
            throw;
        throw Refusal(violation_of(e) == Violation::Key ? "chave" : "pai");
    }
}

} // namespace

TEST_P(GroupCommitTest, ARefusedChangeIsUndoneAloneAndItsNeighboursAreCommitted) {
    put_daily("0001", "12", "2026-03-02", 9);
    const Writer writers[] = {
        {"12", "2026-03-01", nullptr}, {"12", "2026-03-02", "chave"}, // day already recorded
        {"12", "2026-03-03", nullptr}, {"99", "2026-03-04", "pai"},   // no such store
        {"1", "2026-03-01", nullptr},  {"12", "2026-03-03", "chave"}, // taken earlier in the group
        {"2", "2026-03-01", nullptr},
    };
    constexpr std::size_t n = std::size(writers);
    Storage storage(db_url(), n + 1);
    GroupCommit group;

    // The first writer leads a group of its own and holds it until every other writer waits:
    // those then form the next group, in the order they queued.
    std::latch started(1), hold(1);
    std::vector<std::string> outcome(n + 1);
    auto run = [&](std::size_t i, const GroupCommit::Change& change) {
        try {
            storage.with_connection([&](Connection& c) { group.run(c, change); });
            outcome[i] = "ok";
        } catch (const Refusal& e) {
            outcome[i] = e.what();
        } catch (const std::exception& e) {
            outcome[i] = std::string("erro: ") + e.what();
        }
    };
    std::thread leader([&] {
        run(n, [&](Connection&) {
            started.count_down();
            hold.wait();
        });
    });
    started.wait();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < n; ++i) {
        threads.emplace_back(
            [&, i] { run(i, [&, i](Connection& c) { insert_daily(c, writers[i]); }); });
        while (group.waiting() != i + 1) // queue them in a known order
            std::this_thread::yield();
    }
    hold.count_down();
    leader.join();
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(outcome[n], "ok");
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(std::string(writers[i].store) + " " + writers[i].day);
        EXPECT_EQ(outcome[i], writers[i].refusal ? writers[i].refusal : "ok");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 5);
    EXPECT_EQ(daily("0001", "12", "2026-03-01"), 1.0);
    EXPECT_EQ(daily("0001", "12", "2026-03-02"), 9.0);
    EXPECT_EQ(daily("0001", "12", "2026-03-03"), 1.0);
    EXPECT_EQ(daily("0001", "1", "2026-03-01"), 1.0);
    EXPECT_EQ(daily("0001", "2", "2026-03-01"), 1.0);
}

TEST_P(GroupCommitTest, AChangeThatWroteBeforeItFailedLeavesNothingBehind) {
    Storage storage(db_url(), 2);
    GroupCommit group;
    const Writer first{"12", "2026-03-05", nullptr}, dup{"12", "2026-03-05", "chave"};
    storage.with_connection([&](Connection& c) {
        // One change of two rows whose second is refused, then a good change on the same
        // transaction's connection: only the good one stays.
        EXPECT_THROW(group.run(c,
                               [&](Connection& w) {
                                   insert_daily(w, first);
                                   insert_daily(w, dup);
                               }),
                     Refusal);
        group.run(c, [&](Connection& w) { insert_daily(w, {"1", "2026-03-05", nullptr}); });
    });
    EXPECT_EQ(daily("0001", "12", "2026-03-05"), std::nullopt);
    EXPECT_EQ(daily("0001", "1", "2026-03-05"), 1.0);
}

OBJV_ON_BOTH_BACKENDS(GroupCommitTest);

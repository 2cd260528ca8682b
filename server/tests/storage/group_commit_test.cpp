// Writers that share one transaction: each change gets its own outcome, and a refused change
// never takes its neighbours down with it. Real connections on every engine.
#include "support/server_fixture.hpp"

#include "methods/errors.hpp"
#include "storage/group_commit.hpp"
#include "storage/storage.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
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

// A clock for the leaders that moves only when the test moves it.
std::atomic<std::int64_t> lead_clock_ns{0};
std::chrono::steady_clock::time_point test_lead_clock() {
    return std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(lead_clock_ns.load(std::memory_order_relaxed)));
}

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

TEST_P(GroupCommitTest, WritersRacingInShortGroupsEachGetTheirOwnOutcome) {
    // Eight writers at once, back to back, each its own month of store 12 and every fifth day
    // twice: groups short enough that waiting writers spin, and long ones where they sleep.
    constexpr int writers = 8, days = 25;
    Storage storage(db_url(), writers);
    GroupCommit group;
    std::vector<std::map<std::string, int>> outcomes(writers);
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&, t] {
            storage.with_connection([&](Connection& c) {
                for (int d = 1; d <= days; ++d)
                    for (int again = 0; again <= (d % 5 == 0 ? 1 : 0); ++again) {
                        char day[32];
                        std::snprintf(day, sizeof day, "2026-%02d-%02d", t + 1, d);
                        try {
                            group.run(c, [&](Connection& on) {
                                insert_daily(on, {"12", day, nullptr});
                            });
                            ++outcomes[t]["ok"];
                        } catch (const Refusal& r) {
                            ++outcomes[t][r.what()];
                        }
                    }
            });
        });
    for (auto& t : threads)
        t.join();

    for (int t = 0; t < writers; ++t) {
        const std::map<std::string, int> expected{{"ok", days}, {"chave", days / 5}};
        EXPECT_EQ(outcomes[t], expected) << "writer " << t;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), writers * days);
}

TEST_P(GroupCommitTest, ALeaderPastItsTimeHandsTheLeadOverAndEveryoneStillGetsTheirOutcome) {
    // A leads the first group and goes on with the second (B, C), which outlasts
    // GroupCommit::max_extra_lead (on the leaders' clock, which only B moves); D and E queue
    // meanwhile, and D, handed the lead, writes them.
    put_daily("0001", "12", "2026-04-05", 9);
    const Writer a{"12", "2026-04-01", nullptr}, b{"12", "2026-04-02", nullptr},
        c{"12", "2026-04-03", nullptr}, d{"12", "2026-04-04", nullptr},
        e{"12", "2026-04-05", "chave"};
    Storage storage(db_url(), 6);
    GroupCommit group(&test_lead_clock);
    std::latch a_started(1), b_started(1);
    std::mutex seen_mutex;
    std::map<char, const Connection*> ran_on;
    std::map<char, std::string> outcome;
    auto writer = [&](char name, const Writer& w, const std::function<void()>& before) {
        return std::thread([&, name, before] {
            std::string out = "ok";
            try {
                storage.with_connection([&](Connection& mine) {
                    group.run(mine, [&](Connection& on) {
                        {
                            const std::lock_guard lock(seen_mutex);
                            ran_on[name] = &on;
                        }
                        if (before)
                            before();
                        insert_daily(on, w);
                    });
                });
            } catch (const Refusal& r) {
                out = r.what();
            } catch (const std::exception& x) {
                out = std::string("erro: ") + x.what();
            }
            const std::lock_guard lock(seen_mutex);
            outcome[name] = out;
        });
    };
    auto wait_queued = [&](std::size_t n) {
        while (group.waiting() != n)
            std::this_thread::yield();
    };
    std::thread ta = writer('a', a, [&] {
        a_started.count_down();
        wait_queued(2);
    });
    a_started.wait();
    std::thread tb = writer('b', b, [&] {
        b_started.count_down();
        wait_queued(2);
        lead_clock_ns.fetch_add(std::chrono::nanoseconds(GroupCommit::max_extra_lead * 3).count());
    });
    wait_queued(1);
    std::thread tc = writer('c', c, nullptr);
    b_started.wait();
    std::thread td = writer('d', d, nullptr);
    wait_queued(1);
    std::thread te = writer('e', e, nullptr);
    for (std::thread* t : {&ta, &tb, &tc, &td, &te})
        t->join();

    const std::map<char, std::string> expected{
        {'a', "ok"}, {'b', "ok"}, {'c', "ok"}, {'d', "ok"}, {'e', "chave"}};
    EXPECT_EQ(outcome, expected);
    EXPECT_EQ(ran_on['b'], ran_on['a']);
    EXPECT_EQ(ran_on['c'], ran_on['a']);
    EXPECT_NE(ran_on['d'], ran_on['a']);
    EXPECT_EQ(ran_on['e'], ran_on['d']);
    for (const char* day : {"2026-04-01", "2026-04-02", "2026-04-03", "2026-04-04"})
        EXPECT_EQ(daily("0001", "12", day), 1.0) << day;
    EXPECT_EQ(daily("0001", "12", "2026-04-05"), 9.0);
}

OBJV_ON_BOTH_BACKENDS(GroupCommitTest);

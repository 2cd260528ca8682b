// Many clients at once on one row: the database decides, exactly one wins, the rest are refused.
#include "support/server_fixture.hpp"

#include <cstdio>
#include <functional>
#include <latch>
#include <thread>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

class Concurrency : public ServerTest {
protected:
    // Runs `call(i)` for i in [0, n) on n clients released at the same moment.
    std::vector<wire::RpcResponse>
    all_at_once(int n, const std::function<wire::RpcResponse(RpcClient&, int)>& call) {
        std::vector<std::unique_ptr<RpcClient>> clients;
        for (int i = 0; i < n; ++i) {
            clients.push_back(new_client());
            // Connect before the race, so that the race is between calls, not connects.
            clients.back()->call("getConfereDia", {"0001", "12", "2000-01-01"});
        }
        std::vector<wire::RpcResponse> results(static_cast<std::size_t>(n));
        std::latch start(n);
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                results[static_cast<std::size_t>(i)] =
                    call(*clients[static_cast<std::size_t>(i)], i);
            });
        for (auto& t : threads)
            t.join();
        return results;
    }
};

json one_change(const wire::Change& c) {
    return json::array({wire::to_json(daily_changes({c}))});
}

int winner(const std::vector<wire::RpcResponse>& results, const std::string& loser_message) {
    int win = -1;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].ok()) {
            EXPECT_EQ(win, -1) << "a second call succeeded";
            win = static_cast<int>(i);
        } else {
            EXPECT_EQ(results[i].error->message, loser_message);
        }
    }
    return win;
}

constexpr int clients = 8;

std::string fmt_day(int day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-03-%02d", day);
    return buf;
}

} // namespace

TEST_P(Concurrency, ClientsInsertingTheSameDayAtOnceExactlyOneSucceeds) {
    for (int day = 1; day <= 10; ++day) {
        const std::string d = fmt_day(day);
        SCOPED_TRACE(d);
        const auto results = all_at_once(clients, [&](RpcClient& c, int i) {
            return c.call(
                "SetObjVenda",
                one_change({wire::Change::Op::Insert, {}, daily_row("0001", "12", d, 100.0 + i)}));
        });
        const int win = winner(results, "Dia já cadastrado.");
        ASSERT_GE(win, 0) << "no call succeeded";
        EXPECT_EQ(daily("0001", "12", d), 100.0 + win);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 10);
}

TEST_P(Concurrency, ClientsModifyingTheSameRowAtOnceExactlyOneSucceeds) {
    put_daily("0001", "12", "2026-03-01", 100);
    const wire::Row old_row = daily_row("0001", "12", "2026-03-01", 100.0);
    const auto results = all_at_once(clients, [&](RpcClient& c, int i) {
        return c.call("SetObjVenda",
                      one_change({wire::Change::Op::Modify, old_row,
                                  daily_row("0001", "12", "2026-03-01", 200.0 + i)}));
    });
    const int win = winner(results, "Registro alterado ou excluído por outro usuário.");
    ASSERT_GE(win, 0) << "no call succeeded";
    EXPECT_EQ(daily("0001", "12", "2026-03-01"), 200.0 + win);
}

TEST_P(Concurrency, ClientsDeletingAndModifyingTheSameTargetAtOnceExactlyOneSucceeds) {
    // Half the clients delete the row, the others modify it: whichever comes first wins, and
    // every engine tells each loser the same, for daily and for product targets alike.
    constexpr int racers = 16;
    for (int day = 1; day <= 4; ++day) {
        const std::string d = fmt_day(day);
        SCOPED_TRACE(d);
        put_daily("0001", "12", d, 100);
        put_product_target("0001", "12", d, "P111", 5);
        const wire::Row daily_old = daily_row("0001", "12", d, 100.0);
        const wire::Row product_old = product_row("0001", "12", d, "P111", 5.0);
        const auto daily_results = all_at_once(racers, [&](RpcClient& c, int i) {
            return c.call("SetObjVenda",
                          one_change(i % 2 ? wire::Change{wire::Change::Op::Modify, daily_old,
                                                          daily_row("0001", "12", d, 200.0 + i)}
                                           : wire::Change{wire::Change::Op::Delete, daily_old, {}}));
        });
        EXPECT_GE(winner(daily_results, "Registro alterado ou excluído por outro usuário."), 0);
        const auto product_results = all_at_once(racers, [&](RpcClient& c, int i) {
            const wire::Change change =
                i % 2 ? wire::Change{wire::Change::Op::Modify, product_old,
                                     product_row("0001", "12", d, "P111", 10.0 + i)}
                      : wire::Change{wire::Change::Op::Delete, product_old, {}};
            return c.call("setMETAVNDPRODLOJA",
                          json::array({wire::to_json(product_changes({change})), false}));
        });
        EXPECT_GE(winner(product_results, "Registro alterado ou excluído por outro usuário."), 0);
    }
}

TEST_P(Concurrency, WritersAtOnceEachGetTheirOwnOutcome) {
    // Every third client is refused (a recorded day, or a store that does not exist); the
    // others write days of their own. A refusal must never reach a neighbour's answer.
    put_daily("0001", "12", "2026-03-01", 1);
    // Round r writes in month 4 + r, client i on day 2 + i.
    const auto day_of = [](int round, int i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "2026-%02d-%02d", 4 + round, 2 + i);
        return std::string(buf);
    };
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto results = all_at_once(clients, [&](RpcClient& c, int i) {
            const std::string store = i % 6 == 3 ? "99" : "12";
            const std::string d = i % 6 == 0 ? fmt_day(1) : day_of(round, i);
            return c.call(
                "SetObjVenda",
                one_change({wire::Change::Op::Insert, {}, daily_row("0001", store, d, 5.0)}));
        });
        for (int i = 0; i < clients; ++i) {
            SCOPED_TRACE("client " + std::to_string(i));
            const auto& r = results[static_cast<std::size_t>(i)];
            if (i % 3 == 0) {
                ASSERT_FALSE(r.ok());
                EXPECT_EQ(r.error->message,
                          i % 6 == 0 ? "Dia já cadastrado." : "Loja não cadastrada.");
            } else {
                ASSERT_TRUE(r.ok()) << error_of(r);
                EXPECT_EQ(daily("0001", "12", day_of(round, i)), 5.0);
            }
        }
    }
    // The recorded day kept its value; each round stored its five good days.
    EXPECT_EQ(daily("0001", "12", fmt_day(1)), 1.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 1 + 5 * 5);
}

TEST_P(Concurrency, TransfersToTheSameDestinationAtOnceCopyOnce) {
    put_daily("0001", "1", "2026-03-01", 10);
    put_daily("0001", "1", "2026-03-02", 20);
    const json params = {"2026-04-01", "2026-04-02", "",           "T",          "",
                         "1",          "T",          "2026-03-01", "2026-03-02", "0001"};
    const auto results = all_at_once(
        clients, [&](RpcClient& c, int) { return c.call("getConfMetaVndLoja", params); });
    ASSERT_GE(winner(results, "Já existem dados gravados para o período destino informado"), 0);
    // Five stores, two days each, once.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-04-01'"), 10);
}

// A transfer of store 0001/1's first three days of March 2026 to store 0001/12, raced against a
// single insert of the second destination day, in a fresh destination month each round: either
// the destination is copied whole and the insert is refused, or it holds the inserted day only
// and the transfer is refused.
TEST_P(Concurrency, TransferAndAnInsertIntoItsDestinationNeverBothSucceed) {
    for (int d = 1; d <= 3; ++d)
        put_daily("0001", "1", fmt_day(d), 10.0 * d);
    for (int round = 0; round < 12; ++round) {
        const std::string year = std::to_string(2030 + round);
        SCOPED_TRACE(year);
        const std::string first = year + "-04-01", second = year + "-04-02", last = year + "-04-03";
        const json transfer = {first, last, "",         "T",        "000112",
                               "1",   "",   fmt_day(1), fmt_day(3), "0001"};
        const auto results = all_at_once(2, [&](RpcClient& c, int i) {
            if (i == 0)
                return c.call("getConfMetaVndLoja", transfer);
            return c.call(
                "SetObjVenda",
                one_change({wire::Change::Op::Insert, {}, daily_row("0001", "12", second, 999.0)}));
        });
        ASSERT_NE(results[0].ok(), results[1].ok())
            << "transfer: " << error_of(results[0]) << ", insert: " << error_of(results[1]);
        const long long stored =
            count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '12'"
                  " AND DTMETAVNDLOJ BETWEEN '" +
                  first + "' AND '" + last + "'");
        if (results[0].ok()) {
            EXPECT_EQ(error_of(results[1]), "Dia já cadastrado.");
            EXPECT_EQ(stored, 3);
            EXPECT_EQ(daily("0001", "12", second), 20.0);
        } else {
            EXPECT_EQ(error_of(results[0]),
                      "Já existem dados gravados para o período destino informado");
            EXPECT_EQ(stored, 1);
            EXPECT_EQ(daily("0001", "12", second), 999.0);
        }
    }
}

// Two transfers into overlapping destination periods of one store whose copied days do not
// meet: the first copies only its last day (April 4), the second only its first (April 3), each
// into the other's period. One after the other, the second finds the first's day and is refused;
// at once they must not both find their period empty.
TEST_P(Concurrency, TransfersIntoOverlappingPeriodsNeverBothSucceed) {
    put_daily("0001", "1", fmt_day(4), 40.0); // origin of the first: March 1 to 4
    put_daily("0001", "2", fmt_day(3), 30.0); // origin of the second: March 3 to 6
    for (int round = 0; round < 12; ++round) {
        const std::string year = std::to_string(2030 + round);
        SCOPED_TRACE(year);
        const json first = {year + "-04-01", year + "-04-04", "",    "T", "000112", "1", "",
                            fmt_day(1),      fmt_day(4),      "0001"};
        const json second = {year + "-04-03", year + "-04-06", "",    "T", "000112", "2", "",
                             fmt_day(3),      fmt_day(6),      "0001"};
        const auto results = all_at_once(2, [&](RpcClient& c, int i) {
            return c.call("getConfMetaVndLoja", i == 0 ? first : second);
        });
        ASSERT_GE(winner(results, "Já existem dados gravados para o período destino informado"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0001'"
                        " AND CDLOJA = '12' AND DTMETAVNDLOJ >= '" +
                        year +
                        "-04-01'"
                        " AND DTMETAVNDLOJ <= '" +
                        year + "-04-06'"),
                  1);
    }
}

OBJV_ON_BOTH_BACKENDS(Concurrency);

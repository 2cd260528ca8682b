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
    char buf[16];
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

OBJV_ON_BOTH_BACKENDS(Concurrency);

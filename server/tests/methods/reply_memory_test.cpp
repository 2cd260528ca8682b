// The memory of replies, on every backend: a reply whose rows only the database bounds stops at
// the limit of one reply with a message, a batch's replies stop together at that limit (the
// calls after it are not run), and the calls of ordinary size are answered as before.
//
// The limits are lowered so that a few thousand rows pass them.
#include "support/raw_socket.hpp"
#include "support/server_fixture.hpp"

#include "storage/sql.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <thread>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t limit = 128 * 1024;

const std::string too_large = "A resposta passa do limite de memória do servidor (128 KiB por "
                              "resposta): peça um período menor ou menos lojas.";
const std::string batch_too_large =
    "As respostas do lote passam do limite de memória do servidor (128 KiB por resposta): envie "
    "menos chamadas por lote ou peça períodos menores.";

// 10,000 days from 2000-01-01, the last of them:
constexpr const char* first_day = "2000-01-01";
constexpr const char* last_day = "2027-05-18";

class ReplyMemoryTest : public ServerTest {
protected:
    void before_server(ServerOptions& options) override {
        options.reply_limit_bytes = limit;
        options.reply_memory_bytes = 16 * limit;
        const EngineKind d = GetParam();
        sql() << "CREATE TABLE DIGITOS (N integer NOT NULL)";
        for (int i = 0; i < 10; ++i)
            sql() << "INSERT INTO DIGITOS (N) VALUES (:N)", soci::use(i);
        const std::string n = "(A.N * 1000 + B.N * 100 + C.N * 10 + D.N)";
        const std::string day = engine_of(d).shifted_date(
            d == EngineKind::SQLite ? "'2000-01-01'" : "DATE '2000-01-01'", n);
        const std::string numbers = " FROM DIGITOS A, DIGITOS B, DIGITOS C, DIGITOS D";
        // Store 0001/1: a target on each of 10,000 days, and one product's target on each.
        sql() << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                 " SELECT '0001', '1', " +
                     day + ", 1725.5" + numbers;
        sql() << "INSERT INTO METAVNDPRODLOJA"
                 " (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA)"
                 " SELECT '0001', '1', " +
                     day + ", 'P111', 3" + numbers;
        // Three more stores with the first 1,000 days each.
        for (const char* store : {"'0001', '12'", "'0001', '2'", "'0002', '1'"})
            sql() << fmt::format("INSERT INTO METAVNDLOJA"
                                 " (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                                 " SELECT {}, {}, 10{} WHERE A.N = 0",
                                 store, day, numbers);
        // 10,000 products more.
        const std::string digits =
            d == EngineKind::SQLite
                ? "CAST(A.N AS text) || CAST(B.N AS text) || CAST(C.N AS text) || CAST(D.N AS "
                  "text)"
                : "CAST(A.N AS varchar(1)) || CAST(B.N AS varchar(1)) || CAST(C.N AS "
                  "varchar(1)) || CAST(D.N AS varchar(1))";
        sql() << "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO)"
                 " SELECT 'Q' || " +
                     digits + ", '03' || " + digits + ", 'Produto de teste', '3'" + numbers;
    }

    // The reply of a batch as its array of replies.
    json batch(const json& calls) {
        const HttpReply r = client().post(std::string(wire::rpc_path), calls.dump());
        EXPECT_EQ(r.status, 200);
        return json::parse(r.body);
    }
};

json call(int id, const char* method, json params) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

std::string message_of(const json& reply) {
    return reply.contains("error") ? reply["error"].value("message", "") : "(ok)";
}

} // namespace

TEST_P(ReplyMemoryTest, EachReadWhoseRowsOnlyTheDatabaseBoundsStopsAtTheLimit) {
    // The audit trail of store 0002/12 gets a transfer's 10,000 days.
    const wire::RpcResponse copy =
        client().call("getConfMetaVndLoja", {"2040-01-01", "2067-05-18", "0002", "", "000212", "1",
                                             "", first_day, last_day, "0001"});
    ASSERT_TRUE(copy.ok()) << error_of(copy);

    struct Case {
        const char* method;
        json whole; // every row: past the limit
        json month; // March 2000 (2040 for the audit): well below it
        std::size_t month_rows;
    };
    const Case cases[] = {
        {"getObjVenda",
         {"0001", "1", first_day, last_day},
         {"0001", "1", "2000-03-01", "2000-03-31"},
         31},
        {"getSugereDia",
         {"0001", "1", first_day, last_day},
         {"0001", "1", "2000-03-01", "2000-03-31"},
         31},
        {"getMetaVndLoja",
         {"0001", "1", first_day, last_day},
         {"0001", "1", "2000-03-01", "2000-03-31"},
         31},
        {"getTestaObj",
         {"", "T", "", "T", first_day, "2099-12-31"},
         {"", "T", "", "T", "2000-03-01", "2000-03-31"},
         4 * 31},
        {"getMETAVNDPRODLOJA",
         {"0001", first_day, "1", last_day},
         {"0001", "2000-03-01", "1", "2000-03-31"},
         31},
        {"GetProduto", {"", "T", "", "T", "0001"}, {"", "T", "0101", "T", "0001"}, 4},
        {"getHistObjVenda",
         {"0002", "12", "2040-01-01", "2067-05-18"},
         {"0002", "12", "2040-03-01", "2040-03-31"},
         31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(error_of(client().call(c.method, c.whole)), too_large);
        const wire::RpcResponse small = client().call(c.method, c.month);
        ASSERT_TRUE(small.ok()) << error_of(small);
        EXPECT_EQ(packet_of(small).rows.size(), c.month_rows);
    }
}

TEST_P(ReplyMemoryTest, ABatchStopsAtTheLimitOfOneReplyAndRunsNoCallAfterIt) {
    {
        SCOPED_TRACE("the batch bomb: 100 calls for every store's every day");
        json calls = json::array();
        for (int i = 1; i <= 100; ++i)
            calls.push_back(call(i, "getTestaObj", {"", "T", "", "T", first_day, "2099-12-31"}));
        const HttpReply r = client().post(std::string(wire::rpc_path), calls.dump());
        ASSERT_EQ(r.status, 200);
        EXPECT_LT(r.body.size(), limit);
        const json replies = json::parse(r.body);
        ASSERT_EQ(replies.size(), 100u);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(replies[i]["id"], i + 1);
            EXPECT_EQ(message_of(replies[i]), batch_too_large);
        }
    }
    {
        SCOPED_TRACE("months of one store: the first ones answered, then a refusal for each");
        json calls = json::array();
        for (int i = 1; i <= 100; ++i) {
            if (i == 90) {
                // A write after the limit: refused, and not written.
                const wire::ChangeSet changes = daily_changes(
                    {{wire::Change::Op::Insert, {}, daily_row("0001", "12", "2030-01-01", 5.0)}});
                calls.push_back(call(i, "SetObjVenda", json::array({wire::to_json(changes)})));
                continue;
            }
            calls.push_back(call(i, "getObjVenda", {"0001", "1", "2000-03-01", "2000-03-31"}));
        }
        const json replies = batch(calls);
        ASSERT_EQ(replies.size(), 100u);
        std::size_t answered = 0;
        while (answered < replies.size() && message_of(replies[answered]) == "(ok)")
            ++answered;
        EXPECT_GT(answered, 0u);
        EXPECT_LT(answered, 89u);
        for (std::size_t i = 0; i < replies.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(replies[i]["id"], i + 1);
            if (i < answered)
                EXPECT_EQ(replies[i]["result"]["rows"].size(), 31u);
            else
                EXPECT_EQ(message_of(replies[i]), batch_too_large);
        }
        EXPECT_FALSE(daily("0001", "12", "2030-01-01"));
    }
}

OBJV_ON_BOTH_BACKENDS(ReplyMemoryTest);

namespace {

// Replies of about 7 MB each (200,000 targets, 8 MiB of storage), more than the sockets of a
// client that reads
// nothing take in; the replies together may hold two of them and a little more.
class HeldReplies : public ServerTest {
protected:
    void before_server(ServerOptions& options) override {
        options.reply_limit_bytes = 32u << 20;
        options.reply_memory_bytes = 22u << 20;
        sql() << "CREATE TABLE DIGITOS (N integer NOT NULL)";
        for (int i = 0; i < 10; ++i)
            sql() << "INSERT INTO DIGITOS (N) VALUES (:N)", soci::use(i);
        for (const char* store : {"'0001', '1'", "'0001', '12'"})
            sql() << fmt::format(
                "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " SELECT {}, {}, 1725.5 FROM DIGITOS A, DIGITOS B, DIGITOS C, DIGITOS D, DIGITOS E",
                store,
                engine_of(GetParam())
                    .shifted_date("'1900-01-01'",
                                  "(A.N * 10000 + B.N * 1000 + C.N * 100 + D.N * 10 + E.N)"));
    }
};

// 100,000 days from 1900 end in 2173, inside the years the server takes.
const json both_stores = {"0001", "", "00011;000112", "", "1900-01-01", "2199-12-31"};

} // namespace

TEST_P(HeldReplies, RepliesWaitingForTheirReadersCountUntilWrittenAndOthersAreRefusedMeanwhile) {
    const std::string request = http_post(
        wire::rpc_path, wire::dump_wire(wire::make_request(1, "getTestaObj", both_stores)));
    {
        // Two clients that read nothing past the head of their reply.
        std::vector<std::unique_ptr<RawSocket>> mute;
        for (int i = 0; i < 2; ++i) {
            mute.push_back(std::make_unique<RawSocket>(server_->port(), 64 * 1024));
            mute.back()->send(request);
            ASSERT_EQ(status_of(mute.back()->read_until("\r\n\r\n", 30s)), 200);
        }
        EXPECT_EQ(error_of(client().call("getTestaObj", both_stores)),
                  "Servidor ocupado: respostas grandes demais em andamento; tente de novo em "
                  "instantes.");
        // An ordinary call is answered all the same.
        const wire::RpcResponse month =
            client().call("getObjVenda", {"0001", "1", "2000-03-01", "2000-03-31"});
        ASSERT_TRUE(month.ok()) << error_of(month);
        EXPECT_EQ(packet_of(month).rows.size(), 31u);
    }
    // The two hang up: their replies are given back, and the call goes through.
    wire::RpcResponse r;
    for (int i = 0; i < 100; ++i) {
        r = client().call("getTestaObj", both_stores);
        if (r.ok())
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(packet_of(r).rows.size(), 200000u);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, HeldReplies, ::testing::Values(EngineKind::SQLite),
                         backend_test_name);

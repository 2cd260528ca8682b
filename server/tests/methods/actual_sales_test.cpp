// Actual sales over HTTP on every backend: the integration call writes store-days and
// product-months, replaces what a correction sends again, records each load, refuses any load
// with a bad line whole; the tracking rows measure each store's month.
#include "support/server_fixture.hpp"

#include <fmt/format.h>

#include <cmath>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

class ActualSales : public ServerTest {
protected:
    void before_server(server::ServerOptions& options) override {
        // "Today" is 20/03/2026: sales may be dated up to the 21st.
        options.clock = [] {
            return std::chrono::sys_days(std::chrono::year(2026) / 3 / 20) + std::chrono::hours(12);
        };
        options.sales_lines_per_call = 6;
    }

    std::optional<double> sold(const std::string& branch, const std::string& store,
                               const std::string& day) {
        const wire::DataPacket p =
            packet_of(client().call("getVendaRealizada", {branch, store, day, day}));
        if (p.rows.empty())
            return std::nullopt;
        return std::get<double>(p.rows[0][3]);
    }

    // Everything a refused load must leave as it was.
    std::vector<long long> stored() {
        return {count("SELECT COUNT(*) FROM VNDREALLOJA"),
                count("SELECT COUNT(*) FROM VNDREALPRODLOJA"),
                count("SELECT COUNT(*) FROM CARGAVNDREAL"),
                count("SELECT COUNT(*) FROM AUDITMETAVND"),
                count("SELECT COUNT(*) FROM VNDREALLOJA WHERE VRVNDREAL = 100")};
    }
};

} // namespace

TEST_P(ActualSales, ALoadWritesDaysAndProductMonthsAndASecondSendingReplacesThem) {
    const json days = {{"0001", "1", "2026-03-10", 1500.25, 42},
                       {"0001", "1", "2026-03-11", 900.0, nullptr},
                       {"0002", "12", "2026-03-10", 10.5}};
    const json products = {{"0001", "1", "2026-03-11", "P111", 12.0}};
    const wire::DataPacket first = packet_of(client().call("setVendaRealizada", {days, products}));
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.rows[0][1], wire::Value(std::int64_t{3}));
    EXPECT_EQ(first.rows[0][2], wire::Value(std::int64_t{1}));

    const wire::DataPacket month =
        packet_of(client().call("getVendaRealizada", {"0001", "1", "2026-03-01", "2026-03-31"}));
    const std::vector<wire::Row> expected = {
        {"0001", "1", date("2026-03-10"), 1500.25, std::int64_t{42}},
        {"0001", "1", date("2026-03-11"), 900.0, std::monostate{}}};
    EXPECT_EQ(month.rows, expected);
    // The product's month-to-date figure belongs to the month's first day.
    EXPECT_EQ(packet_of(client().call("getVndRealProdLoja", {"0001", "1", "2026-03-31"})).rows,
              (std::vector<wire::Row>{{"P111", 12.0}}));

    // The same call again is harmless, and a correction replaces the day and the month's
    // quantity instead of adding to them.
    packet_of(client().call("setVendaRealizada", {days, products}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM VNDREALLOJA"), 3);
    packet_of(
        client().call("setVendaRealizada", {json{{"0001", "1", "2026-03-10", 1600.0, 45}},
                                            json{{"0001", "1", "2026-03-20", "P111", 30.0}}}));
    EXPECT_EQ(sold("0001", "1", "2026-03-10"), 1600.0);
    EXPECT_EQ(sold("0001", "1", "2026-03-11"), 900.0);
    EXPECT_EQ(packet_of(client().call("getVndRealProdLoja", {"0001", "1", "2026-03-01"})).rows,
              (std::vector<wire::Row>{{"P111", 30.0}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM VNDREALPRODLOJA"), 1);

    // Each load is recorded with its origin and counts, and the store's history shows the load
    // that wrote each day it holds.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CARGAVNDREAL WHERE NMORIGEM = 'setVendaRealizada'"), 3);
    EXPECT_EQ(count("SELECT SUM(QTDIAS) FROM CARGAVNDREAL"), 7);
    const wire::DataPacket hist =
        packet_of(client().call("getHistObjVenda", {"0001", "1", "2026-03-01", "2026-03-31"}));
    std::vector<std::pair<wire::Value, wire::Value>> shown; // (day, value) of the sales rows
    for (const wire::Row& r : hist.rows)
        if (r[4] == wire::Value(std::string("V")))
            shown.emplace_back(r[5], r[8]);
    EXPECT_EQ(shown, (std::vector<std::pair<wire::Value, wire::Value>>{
                         {date("2026-03-11"), 900.0}, {date("2026-03-10"), 1600.0}}));
    for (const wire::Row& r : hist.rows) {
        if (r[4] == wire::Value(std::string("V"))) {
            EXPECT_EQ(r[3], wire::Value(std::string("setVendaRealizada")));
        }
    }
}

TEST_P(ActualSales, ALoadWithAnyBadLineIsRefusedWholeNamingTheLine) {
    packet_of(client().call("setVendaRealizada", {json{{"0001", "2", "2026-03-01", 100.0}}}));
    const json good = {"0001", "1", "2026-03-05", 100.0, 3};
    struct Case {
        const char* what;
        json day;     // the bad store-day, sent after a good one (null: none)
        json product; // or the bad product-month
        const char* message;
    };
    const Case cases[] = {
        {"unknown branch",
         {"0009", "1", "2026-03-05", 1.0},
         nullptr,
         "dias, linha 2: Filial \"0009\" não cadastrada."},
        {"unknown store",
         {"0001", "99", "2026-03-06", 1.0},
         nullptr,
         "dias, linha 2: Loja \"99\" não cadastrada na filial 0001."},
        {"store of another branch",
         {"0002", "2", "2026-03-06", 1.0},
         nullptr,
         "dias, linha 2: Loja \"2\" não cadastrada na filial 0002."},
        {"before 1900",
         {"0001", "12", "1899-12-31", 1.0},
         nullptr,
         "dias, linha 2: Data fora do intervalo aceito (01/01/1900 a 31/12/2199): 31/12/1899."},
        {"after 2199",
         {"0001", "12", "2200-01-01", 1.0},
         nullptr,
         "dias, linha 2: Data fora do intervalo aceito (01/01/1900 a 31/12/2199): 01/01/2200."},
        {"after tomorrow",
         {"0001", "12", "2026-03-22", 1.0},
         nullptr,
         "dias, linha 2: Data no futuro: 22/03/2026 (vendas até 21/03/2026)."},
        {"no such day",
         {"0001", "12", "2026-02-30", 1.0},
         nullptr,
         "dias, linha 2: Data inexistente: \"2026-02-30\"."},
        {"negative value",
         {"0001", "12", "2026-03-06", -0.01},
         nullptr,
         "dias, linha 2: Realizado negativo: -0,01."},
        {"value not a number",
         {"0001", "12", "2026-03-06", "muito"},
         nullptr,
         "dias, linha 2: Realizado não numérico: \"muito\"."},
        {"receipts with a fraction",
         {"0001", "12", "2026-03-06", 1.0, 2.5},
         nullptr,
         "dias, linha 2: Cupons deve ser um número inteiro: 2,5."},
        {"negative receipts",
         {"0001", "12", "2026-03-06", 1.0, -1},
         nullptr,
         "dias, linha 2: Cupons negativos: -1."},
        {"store-day twice",
         {"0001", "1", "2026-03-05", 1.0},
         nullptr,
         "dias, linha 2: Loja 1 da filial 0001 e data 05/03/2026 repetidas (já na linha 1)."},
        {"unknown product",
         nullptr,
         {"0001", "1", "2026-03-05", "X1", 1.0},
         "produtos, linha 1: Produto \"X1\" não cadastrado."},
        {"negative quantity",
         nullptr,
         {"0001", "1", "2026-03-05", "P111", -2},
         "produtos, linha 1: Quantidade negativa: -2."},
        {"a line of the wrong shape",
         {"0001", "1"},
         nullptr,
         "dias, linha 2: esperado [filial, loja, data, realizado, cupons]."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        json days = json::array({good});
        if (!k.day.is_null())
            days.push_back(k.day);
        json products = json::array();
        if (!k.product.is_null())
            products.push_back(k.product);
        const auto before = stored();
        const std::string error = error_of(client().call("setVendaRealizada", {days, products}));
        EXPECT_EQ(error, std::string("Vendas não gravadas; nada desta chamada foi gravado:\n") +
                             k.message + "\n");
        EXPECT_EQ(stored(), before);
    }
    // Two product lines of one store, product and month, on different days.
    const json twice = {{"0001", "1", "2026-03-02", "P111", 1.0},
                        {"0001", "1", "2026-03-09", "P111", 2.0}};
    EXPECT_EQ(error_of(client().call("setVendaRealizada", {json::array(), twice})),
              "Vendas não gravadas; nada desta chamada foi gravado:\nprodutos, linha 2: Loja 1 "
              "da filial 0001, produto P111 e mês 03/2026 repetidos (já na linha 1).\n");
}

TEST_P(ActualSales, ACallPastTheLineLimitIsRefusedSayingHowToSplitIt) {
    json days = json::array();
    for (int d = 1; d <= 7; ++d)
        days.push_back({"0001", "1", fmt::format("2026-03-{:02}", d), 10.0});
    const auto before = stored();
    const std::string error = error_of(client().call("setVendaRealizada", {days}));
    EXPECT_NE(error.find("Chamada com 7 linhas de vendas: o limite é de 6 por chamada. Divida"),
              std::string::npos)
        << error;
    EXPECT_EQ(stored(), before);
    days.erase(days.size() - 1);
    EXPECT_EQ(error_of(client().call("setVendaRealizada", {days})), "(ok)");

    // A body past the server's limit is refused before it is read, with the same advice. Just
    // past it: the server reads and drops what is sent after its answer up to a little more than
    // the limit, so the answer is never lost to a reset whatever the machine's load.
    const std::string huge = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"setVendaRealizada\","
                             "\"params\":[[\"" +
                             std::string((16u << 20) + 1024, 'x') + "\"]]}";
    const HttpReply r = client().post(std::string(wire::rpc_path), huge);
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(wire::parse_response_body(r.body).error->message,
              "Chamada recusada: o corpo passa de 16 MiB. Divida as vendas de setVendaRealizada "
              "em chamadas de até 6 linhas (por exemplo, uma por filial ou por semana).");
}

TEST_P(ActualSales, TrackingMeasuresEachStoreOfAnAwkwardMonthWorstFirst) {
    // Through 10/03/2026. Store 0001/1: 100 a day on days 1–20 and nothing after (closed), sold
    // 90 a day up to the 10th. Store 0001/12: targets on days 1–31 of 10, a sale on the 5th with
    // no target that day (the 5th is closed), and 250 on the 1st: over 200 %. Store 0001/2: no
    // sales yet. Branch 0002's stores are not chosen.
    std::vector<json> days;
    for (int d = 1; d <= 20; ++d)
        put_daily("0001", "1", fmt::format("2026-03-{:02}", d), 100);
    for (int d = 1; d <= 10; ++d)
        days.push_back({"0001", "1", fmt::format("2026-03-{:02}", d), 90.0});
    for (int d = 1; d <= 31; ++d)
        if (d != 5)
            put_daily("0001", "12", fmt::format("2026-03-{:02}", d), 10);
    for (int d = 1; d <= 31; ++d)
        put_daily("0001", "2", fmt::format("2026-03-{:02}", d), 5);
    days.push_back({"0001", "12", "2026-03-01", 250.0});
    days.push_back({"0001", "12", "2026-03-05", 40.0});
    days.push_back({"0002", "1", "2026-03-05", 1.0});
    for (std::size_t at = 0; at < days.size(); at += 6)
        packet_of(
            client().call("setVendaRealizada",
                          {json(std::vector<json>(
                              days.begin() + static_cast<long>(at),
                              days.begin() + static_cast<long>(std::min(at + 6, days.size()))))}));

    const wire::DataPacket p = packet_of(
        client().call("getAcompObjVenda", {"0001", "F", "", "T", "2026-03-01", "2026-03-10"}));
    ASSERT_EQ(p.fields.size(), 10u);
    EXPECT_EQ(p.fields[6].name, "PCATINGIDO");
    struct Expected {
        const char* store;
        double month_target, target_to_date, actual_to_date;
        std::optional<double> attainment;
        double projection;
        std::optional<double> needed;
    };
    const Expected expected[] = {
        // Nothing sold of 50 targeted: 0 %, the rest projected at that pace.
        {"2", 155, 50, 0, 0.0, 0, 155.0 / 21},
        // 900 of 1,000; ten open days left at 90 %.
        {"1", 2000, 1000, 900, 0.9, 900 + 1000 * 0.9, 110.0},
        // 290 sold of 90 targeted (the 5th has none), 21 open days at that pace.
        {"12", 300, 90, 290, 290.0 / 90, 290 + 210 * 290.0 / 90, 10.0 / 21},
    };
    ASSERT_EQ(p.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        const Expected& e = expected[i];
        const wire::Row& r = p.rows[i];
        SCOPED_TRACE(e.store);
        EXPECT_EQ(r[1], wire::Value(std::string(e.store)));
        EXPECT_DOUBLE_EQ(std::get<double>(r[3]), e.month_target);
        EXPECT_DOUBLE_EQ(std::get<double>(r[4]), e.target_to_date);
        EXPECT_DOUBLE_EQ(std::get<double>(r[5]), e.actual_to_date);
        ASSERT_TRUE(std::holds_alternative<double>(r[6]));
        EXPECT_NEAR(std::get<double>(r[6]), *e.attainment, 1e-9);
        EXPECT_NEAR(std::get<double>(r[7]), e.projection, 1e-6);
        EXPECT_NEAR(std::get<double>(r[8]), e.projection / e.month_target, 1e-9);
        EXPECT_NEAR(std::get<double>(r[9]), *e.needed, 1e-9);
    }

    // Before any day of the month is counted nothing is attained yet, and such a store goes
    // last; a store of a month without targets has no projected attainment either.
    const wire::DataPacket none = packet_of(
        client().call("getAcompObjVenda", {"0002", "F", "", "T", "2026-03-01", "2026-02-28"}));
    ASSERT_EQ(none.rows.size(), 2u);
    for (const wire::Row& r : none.rows) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(r[6]));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(r[8]));
    }
}

OBJV_ON_BOTH_BACKENDS(ActualSales);

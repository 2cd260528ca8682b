// setPlanHistorico and setPlanDistribui over HTTP, on every engine.
#include "support/server_fixture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

class Planning : public ServerTest {
protected:
    // The stored month of a store as "DD=value" texts, in date order.
    std::vector<std::string> month(const std::string& branch, const std::string& store) {
        std::vector<std::string> out;
        soci::rowset<soci::row> rs =
            (sql().prepare << "SELECT CAST(DTMETAVNDLOJ AS varchar(10)), VRMETAVNDLOJ"
                              " FROM METAVNDLOJA WHERE CDFILIAL = :F AND CDLOJA = :L AND"
                              " DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'"
                              " ORDER BY DTMETAVNDLOJ",
             soci::use(branch), soci::use(store));
        for (const soci::row& r : rs) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%s=%.2f", r.get<std::string>(0).substr(8, 2).c_str(),
                          r.get<double>(1));
            out.push_back(buf);
        }
        return out;
    }
    long long month_cents(const std::string& branch, const std::string& store) {
        return count("SELECT CAST(ROUND(SUM(VRMETAVNDLOJ) * 100) AS integer) FROM METAVNDLOJA"
                     " WHERE CDFILIAL = '" +
                     branch + "' AND CDLOJA = '" + store +
                     "' AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'");
    }
};

// Branch list, all branches, store list, all stores, then the method's own arguments.
json history(const char* branches, const char* stores, double uplift, const char* closed,
             bool replace, bool simulate) {
    return {branches, "",      stores,  stores[0] ? "" : "T", "2026-03-15", 1, uplift,
            closed,   replace, simulate};
}

json distribute(const char* stores, double total, const char* weights, const char* closed,
                bool replace, bool simulate) {
    return {"0001", "", stores, "", "2026-03-10", total, weights, closed, replace, simulate};
}

std::int64_t total_of(const wire::DataPacket& p, const char* name) {
    for (std::size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == name && !p.rows.empty())
            return std::get<std::int64_t>(p.rows[0][i]);
    return -1;
}

double real_of(const wire::DataPacket& p, const char* name) {
    for (std::size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == name && !p.rows.empty())
            return std::get<double>(p.rows[0][i]);
    return -1;
}

const wire::Value& cell(const wire::DataPacket& p, std::size_t row, const char* name) {
    const int i = p.field_index(name);
    if (i < 0 || row >= p.rows.size())
        throw std::runtime_error(std::string("no cell ") + name);
    return p.rows[row][static_cast<std::size_t>(i)];
}

// The lines of the answer's store list.
std::vector<std::string> store_lines(const wire::DataPacket& p) {
    std::vector<std::string> out;
    std::string text = std::get<std::string>(cell(p, 0, "DSLOJAS"));
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

} // namespace

TEST_P(Planning, HistoryGivesEachStoreItsOwnWeekdaysUpliftedAndSkipsClosedAndTakenDays) {
    // 364 days before Sunday 2026-03-01 is Sunday 2025-03-02.
    put_daily("0001", "1", "2025-03-02", 100);
    put_daily("0001", "1", "2025-03-03", 200); // to 2026-03-02, a closed day
    put_daily("0001", "1", "2025-04-01", 310); // to 2026-03-31, already planned
    put_daily("0001", "1", "2025-03-01", 7);   // before the history month
    put_daily("0001", "12", "2025-03-10", 50.1);
    put_daily("0002", "1", "2025-03-02", 80); // another branch, not chosen
    put_daily("0001", "1", "2026-03-31", 999);

    const wire::DataPacket p =
        packet_of(client().call("setPlanHistorico", history("0001", "", 10, "2", false, false)));
    EXPECT_EQ(month("0001", "1"), (std::vector<std::string>{"01=110.00", "31=999.00"}));
    EXPECT_EQ(month("0001", "12"), (std::vector<std::string>{"09=55.11"}));
    EXPECT_TRUE(month("0002", "1").empty());
    EXPECT_EQ(total_of(p, "QTREGISTROS"), 2);
    EXPECT_EQ(total_of(p, "QTLOJAS"), 2);
    EXPECT_EQ(total_of(p, "QTLOJASSEMHIST"), 1);     // store "2"
    EXPECT_DOUBLE_EQ(real_of(p, "VRTOTAL"), 165.11); // what it wrote: the kept 999 is not in it
    // The answer shows the first store's month as it now stands.
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0][1], wire::Value{std::string("1")});
    EXPECT_EQ(p.rows[0][2], wire::Value{date("2026-03-01")});
    EXPECT_EQ(p.rows[1][3], wire::Value{999.0});

    // Replacing redoes the month from history, the taken day included.
    packet_of(client().call("setPlanHistorico", history("0001", "00011", 0, "", true, false)));
    EXPECT_EQ(month("0001", "1"),
              (std::vector<std::string>{"01=100.00", "02=200.00", "31=310.00"}));
    EXPECT_EQ(month("0001", "12"), (std::vector<std::string>{"09=55.11"})); // not chosen
}

TEST_P(Planning, RefusalsAndSimulationsWriteNothing) {
    put_daily("0001", "1", "2025-03-02", 100);
    put_daily("0001", "1", "2026-03-01", 5);
    const long long before = count("SELECT COUNT(*) FROM METAVNDLOJA");

    struct Case {
        const char* what;
        const char* method;
        json params;
        std::string error;
    };
    const Case cases[] = {
        {"branch without stores", "setPlanHistorico", history("0003", "", 0, "", false, false),
         "Nenhuma loja de destino encontrada."},
        {"no history", "setPlanHistorico", history("0002", "", 0, "", false, false),
         "Nenhuma das 2 lojas escolhidas tem objetivos no mês de 1 ano(s) antes."},
        {"month already full", "setPlanHistorico", history("0001", "00011", 0, "", false, false),
         "Todos os dias abertos do mês já têm objetivo nas lojas escolhidas."},
        {"uplift too low", "setPlanHistorico", history("0001", "", -100, "", false, false),
         "Reajuste deve estar entre -99,99 e 1000 %."},
        {"uplift too high", "setPlanHistorico", history("0001", "", 1000.01, "", false, false),
         "Reajuste deve estar entre -99,99 e 1000 %."},
        {"a day outside the month", "setPlanHistorico", history("0001", "", 0, "32", false, false),
         "Chamada inválida de setPlanHistorico: argumento 8 (dias fechados): dia fechado inválido: "
         "\"32\"."},
        {"negative total", "setPlanDistribui", distribute("00011", -1, "", "", false, false),
         "Total da loja não pode ser negativo."},
        {"total past the largest amount", "setPlanDistribui",
         distribute("00011", 2e13, "", "", false, false),
         "Total da loja não pode passar de 10.000.000.000.000,00."},
        {"days typed worth more than the total", "setPlanDistribui",
         distribute("00011", 3, "", "", false, false),
         "Os objetivos já digitados no mês somam o total da loja ou mais: não sobra valor para os "
         "dias sem objetivo."},
        {"a zero total over days without a target", "setPlanDistribui",
         distribute("00012", 0, "", "", false, false),
         "Nenhum objetivo a gravar para o mês escolhido."},
        {"six weights", "setPlanDistribui",
         distribute("00011", 10, "1;1;1;1;1;1", "", false, false),
         "Pesos devem ser sete números não negativos, de segunda a domingo."},
        {"every day closed", "setPlanDistribui",
         distribute("00012", 10, "",
                    "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;"
                    "30;31",
                    true, false),
         "Nenhum objetivo a gravar para o mês escolhido."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error_of(client().call(c.method, c.params)), c.error);
    }
    const wire::DataPacket sim =
        packet_of(client().call("setPlanHistorico", history("0001", "", 0, "", true, true)));
    EXPECT_EQ(total_of(sim, "QTREGISTROS"), 1);
    EXPECT_EQ(sim.rows.size(), 1u);
    packet_of(client().call("setPlanDistribui", distribute("00012", 10, "", "", false, true)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), before);
    EXPECT_EQ(month("0001", "1"), (std::vector<std::string>{"01=5.00"}));
}

TEST_P(Planning, DistributedTotalsMeetTheCentOverOpenDaysByWeekday) {
    // Store "1" sold last March twice as much on Saturdays; store "12" has no history.
    for (int d = 2; d <= 31; ++d) // 2025-03-02 .. 2025-03-31, Sunday first
        put_daily("0001", "1", "2025-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d),
                  d % 7 == 1 ? 200 : 100);
    put_daily("0001", "1", "2025-04-01", 100);
    put_daily("0001", "12", "2026-03-05", 300);

    const wire::DataPacket p = packet_of(client().call(
        "setPlanDistribui", distribute("00011;000112", 1000, "", "1;21", false, false)));
    EXPECT_EQ(total_of(p, "QTLOJASSEMHIST"), 1);
    EXPECT_DOUBLE_EQ(real_of(p, "VRTOTAL"), 1700.0); // 1000 and the 700 spread; not the 300 kept
    EXPECT_EQ(month_cents("0001", "1"), 100000);
    EXPECT_EQ(month_cents("0001", "12"), 100000); // 300 kept, 700 spread over the rest
    const auto one = month("0001", "1");
    EXPECT_EQ(one.size(), 29u); // 31 days, two closed
    // Saturdays weigh twice the other days, as they sold: 3 × 2 + 26 × 1 units of 31.25.
    EXPECT_EQ(one[0], "02=31.25");
    EXPECT_EQ(one[4], "06=31.25");
    EXPECT_EQ(one[5], "07=62.50");
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '12'"
                    " AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'"),
              29);

    // Given weights close Sundays; replacing removes what was there.
    packet_of(client().call("setPlanDistribui",
                            distribute("000112", 1234.56, "1;1;1;1;1;2;0", "", true, false)));
    EXPECT_EQ(month_cents("0001", "12"), 123456);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '12'"
                    " AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'"),
              31 - 5); // March 2026 has five Sundays
}

// A store list of thousands of keys (longer than the longest text some databases take as one
// value) plans the stores on it that exist, as a short one does.
TEST_P(Planning, AStoreListOfThousandsOfKeysPlansTheStoresOnIt) {
    std::string stores;
    for (int i = 0; i < 2000; ++i)
        stores += "0001X" + std::to_string(1000 + i) + ";"; // keys of no store
    stores += "00011;000112";
    const wire::DataPacket p = packet_of(client().call(
        "setPlanDistribui", distribute(stores.c_str(), 1000, "", "1;21", false, false)));
    EXPECT_EQ(total_of(p, "QTLOJASSEMHIST"), 2);
    EXPECT_EQ(month_cents("0001", "1"), 100000);
    EXPECT_EQ(month_cents("0001", "12"), 100000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 2 * 29);
}

// The answer lists every store the plan reaches with its month (what a fill keeps included),
// not only the first one whose days it carries; the days' rows stay the first store's.
TEST_P(Planning, TheAnswerListsEveryPlannedStoreWithItsMonthTotal) {
    put_daily("0001", "1", "2025-03-02", 100);
    put_daily("0001", "1", "2025-03-03", 50.5);
    put_daily("0001", "12", "2025-03-10", 20);
    put_daily("0001", "12", "2026-03-20", 7); // kept by the fill
    put_daily("0001", "2", "2025-03-02", 0.25);
    const wire::DataPacket p =
        packet_of(client().call("setPlanHistorico", history("0001", "", 0, "", false, true)));
    EXPECT_EQ(p.rows.size(), 2u); // the first store's two days
    EXPECT_EQ(store_lines(p),
              (std::vector<std::string>{"0001\t1\tLoja 1\t150.50\t2", "0001\t12\tLoja 12\t27.00\t2",
                                        "0001\t2\tLoja 2\t0.25\t1"}));
    EXPECT_EQ(std::get<std::int64_t>(cell(p, 0, "QTLOJASMAIS")), 0);
    EXPECT_TRUE(wire::is_null(cell(p, 1, "DSLOJAS")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-03-01'"), 1);
}

// Many stores do not make an unbounded answer: the list stops at 500 and counts the rest.
TEST_P(Planning, TheStoreListStopsAtFiveHundredAndCountsTheRest) {
    const int stores = 503;
    for (int i = 0; i < stores; ++i) {
        const std::string branch = "0003", store = fmt::format("{:04}", i), name = "L" + store;
        sql() << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES (:F, :L, :N)",
            soci::use(branch), soci::use(store), soci::use(name);
    }
    std::string closed; // every day but the 31st: one target per store
    for (int d = 1; d <= 30; ++d)
        closed += std::to_string(d) + (d < 30 ? ";" : "");
    const wire::DataPacket p =
        packet_of(client().call("setPlanDistribui", json{"0003", "", "", "T", "2026-03-10", 12.5,
                                                         "", closed, false, true}));
    const auto lines = store_lines(p);
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.front(), "0003\t0000\tL0000\t12.50\t1");
    EXPECT_EQ(lines.back(), "0003\t0499\tL0499\t12.50\t1");
    EXPECT_EQ(std::get<std::int64_t>(cell(p, 0, "QTLOJASMAIS")), stores - 500);
    EXPECT_EQ(total_of(p, "QTLOJAS"), stores);
}

// Stores are planned a thousand at a time in key order: the stores on both sides of a page's
// edge keep their own history and typed days, and every store is planned exactly once.
TEST_P(Planning, StoresAcrossThePageEdgeArePlannedOnceWithTheirOwnHistoryAndDays) {
    const int stores = 1002; // "0000" … "1001": the first page ends at "0999"
    for (int i = 0; i < stores; ++i) {
        const std::string branch = "0003", store = fmt::format("{:04}", i), name = "L" + store;
        sql() << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES (:F, :L, :N)",
            soci::use(branch), soci::use(store), soci::use(name);
    }
    put_daily("0003", "1000", "2025-03-03", 300); // a Monday: three times its Tuesday
    put_daily("0003", "1000", "2025-03-04", 100);
    put_daily("0003", "0999", "2026-03-31", 5); // typed: kept, and the rest goes to the 30th
    std::string closed;                         // open: Monday the 30th and Tuesday the 31st
    for (int d = 1; d <= 29; ++d)
        closed += std::to_string(d) + (d < 29 ? ";" : "");
    const wire::DataPacket p = packet_of(client().call(
        "setPlanDistribui", json{"0003", "", "", "T", "2026-03-10", 12, "", closed, false, false}));
    EXPECT_EQ(total_of(p, "QTLOJAS"), stores);
    EXPECT_EQ(total_of(p, "QTREGISTROS"), 2 * stores - 1);
    EXPECT_EQ(total_of(p, "QTLOJASSEMHIST"), stores - 1);
    EXPECT_EQ(month("0003", "0000"), (std::vector<std::string>{"30=6.00", "31=6.00"}));
    EXPECT_EQ(month("0003", "0999"), (std::vector<std::string>{"30=7.00", "31=5.00"}));
    EXPECT_EQ(month("0003", "1000"), (std::vector<std::string>{"30=9.00", "31=3.00"}));
    EXPECT_EQ(month("0003", "1001"), (std::vector<std::string>{"30=6.00", "31=6.00"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0003'"
                    " AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'"),
              2 * stores);
}

OBJV_ON_BOTH_BACKENDS(Planning);

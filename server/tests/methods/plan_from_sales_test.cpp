// setPlanTotalRede and setPlanPrevisao over HTTP, on every backend: the month planned from a
// chain total or from each store's forecast, written as a batch that undoes.
#include "support/server_fixture.hpp"

#include "objv/server/forecast_admin.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <map>

using namespace objv;
using namespace objv::server::testing;
using namespace std::chrono;
using nlohmann::json;

namespace {

class PlanFromSales : public ServerTest {
protected:
    void put_sales(const std::string& branch, const std::string& store, sys_days first,
                   sys_days last, double (*rule)(sys_days)) {
        std::string b = branch, s = store, day;
        double value = 0;
        soci::statement st =
            (sql().prepare << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                              " VALUES (:F, :L, :D, :V)",
             soci::use(b), soci::use(s), soci::use(day), soci::use(value));
        for (sys_days d = first; d <= last; d += days(1)) {
            value = rule(d);
            day = wire::format_iso_date(year_month_day{d});
            st.execute(true);
        }
    }

    // The answer's rows by store: the named column.
    template <typename T>
    static std::map<std::string, T> by_store(const wire::DataPacket& p, const char* column) {
        std::size_t at = 0;
        while (at < p.fields.size() && p.fields[at].name != column)
            ++at;
        std::map<std::string, T> out;
        for (const wire::Row& r : p.rows)
            if (at < r.size() && std::holds_alternative<T>(r[at]))
                out[std::get<std::string>(r[0]) + "/" + std::get<std::string>(r[1])] =
                    std::get<T>(r[at]);
        return out;
    }

    long long month_cents(const std::string& branch, const std::string& store) {
        double sum = 0;
        soci::indicator ind = soci::i_null;
        sql() << "SELECT SUM(VRMETAVNDLOJ) FROM METAVNDLOJA WHERE CDFILIAL = :F AND CDLOJA = :L"
                 " AND DTMETAVNDLOJ BETWEEN '2026-04-01' AND '2026-04-30'",
            soci::use(branch), soci::use(store), soci::into(sum, ind);
        return ind == soci::i_ok ? std::llround(sum * 100) : 0;
    }
};

// Region SUL holds branch 0001; 0002 is in none. March's targets are the basis: 300, 100 and
// none in 0001, 600 and none in 0002; 0001/2 is new at a typed 10 %. The total of 1.000,01 is
// handed down region, branch, store, each within a cent, and the days to their store.
TEST_P(PlanFromSales, ChainTotalIsSharedOutAndMetToTheCentAtEveryLevel) {
    server::admin::add_region(db_url(), "SUL", "Região Sul");
    server::admin::set_region_branches(db_url(), "SUL", {"0001"});
    put_daily("0001", "1", "2026-03-10", 300);
    put_daily("0001", "12", "2026-03-11", 100);
    put_daily("0002", "1", "2026-03-12", 600);
    const json params{"",  "",           "T",       "2026-04-15", 1000.01,
                      "M", "2026-03-01", "00012=x", "25",         false};
    // A typed share that does not parse is an invalid call; one outside the chain is refused.
    EXPECT_NE(error_of(client().call("setPlanTotalRede", params)), "(ok)");
    json typed = params;
    typed[7] = "0009/1=5";
    EXPECT_EQ(error_of(client().call("setPlanTotalRede", typed)),
              "Loja com participação digitada fora do destino: 0009/1");
    typed[7] = "0001/2=10";
    typed[9] = true;
    const wire::DataPacket simulated = packet_of(client().call("setPlanTotalRede", typed));
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-04-01'"), 0);
    typed[9] = false;
    const wire::DataPacket p = packet_of(client().call("setPlanTotalRede", typed));

    const std::map<std::string, long long> expected{
        {"0001/1", 27000}, {"0001/12", 9000}, {"0001/2", 10000}, {"0002/1", 54001}};
    std::map<std::string, long long> answered;
    for (const auto& [store, value] : by_store<double>(p, "VRTOTAL"))
        answered[store] = std::llround(value * 100);
    EXPECT_EQ(answered, (std::map<std::string, long long>{{"0001/1", 27000},
                                                          {"0001/12", 9000},
                                                          {"0001/2", 10000},
                                                          {"0002/1", 54001},
                                                          {"0002/12", 0}}));
    for (const auto& [store, cents] : expected) {
        SCOPED_TRACE(store);
        const auto slash = store.find('/');
        EXPECT_EQ(month_cents(store.substr(0, slash), store.substr(slash + 1)), cents);
    }
    EXPECT_EQ(by_store<std::string>(p, "NMMETODO"),
              (std::map<std::string, std::string>{{"0001/1", "objetivos do mês base"},
                                                  {"0001/12", "objetivos do mês base"},
                                                  {"0001/2", "participação digitada"},
                                                  {"0002/1", "objetivos do mês base"},
                                                  {"0002/12", "sem base"}}));
    EXPECT_EQ(by_store<std::string>(p, "CDREGIAO").size(), 3u); // the stores of 0001
    EXPECT_EQ(by_store<double>(simulated, "VRTOTAL"), by_store<double>(p, "VRTOTAL"));
    // 29 open days of each store with a share, none on the 25th.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-04-01'"), 4 * 29);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ = '2026-04-25'"), 0);

    // The same total for the region alone: only its stores, and they make the whole total.
    json region = typed;
    region[0] = "SUL";
    region[7] = "";
    const wire::DataPacket r = packet_of(client().call("setPlanTotalRede", region));
    long long region_cents = 0;
    for (const auto& [store, value] : by_store<double>(r, "VRTOTAL")) {
        EXPECT_EQ(store.substr(0, 4), "0001");
        region_cents += std::llround(value * 100);
    }
    EXPECT_EQ(region_cents, 100001);
    EXPECT_EQ(month_cents("0002", "1"), 54001); // outside the region: as the run before left it

    // Each run undoes to the month before it.
    const std::string batch = by_store<std::string>(r, "NRLOTE").begin()->second;
    EXPECT_EQ(error_of(client().call("setDesfazLote", {batch})), "(ok)");
    EXPECT_EQ(month_cents("0001", "1"), 27000);
}

double weekday_pattern(sys_days d) {
    static constexpr std::array<double, 7> week{800, 900, 1000, 1000, 1200, 1500, 600};
    return week[(weekday(d).c_encoding() + 6) % 7];
}

// Three years of a pure weekday pattern give it back for March, each day to the cent, with no
// error over the months before; a store without sales gets nothing and says why.
TEST_P(PlanFromSales, ForecastPlansEachStoreFromItsSales) {
    put_sales("0001", "1", sys_days{2023y / March / 6}, sys_days{2026y / February / 28},
              weekday_pattern);
    const wire::DataPacket p = packet_of(client().call(
        "setPlanPrevisao", {"0001", "F", "", "T", "2026-03-01", 10.0, "8", false, false}));
    EXPECT_EQ(by_store<std::string>(p, "NMMETODO"),
              (std::map<std::string, std::string>{{"0001/1", "previsão completa"},
                                                  {"0001/12", "sem histórico"},
                                                  {"0001/2", "sem histórico"}}));
    const auto error = by_store<double>(p, "PCERRO");
    ASSERT_EQ(error.count("0001/1"), 1u);
    EXPECT_NEAR(error.at("0001/1"), 0.0, 1e-6);
    for (unsigned d = 1; d <= 31; ++d) {
        SCOPED_TRACE(d);
        const std::string iso = fmt::format("2026-03-{:02}", d);
        const auto v = daily("0001", "1", iso);
        if (d == 8) {
            EXPECT_FALSE(v.has_value()); // closed
            continue;
        }
        ASSERT_TRUE(v.has_value());
        EXPECT_NEAR(*v, 1.1 * weekday_pattern(sys_days{2026y / March / day{d}}), 0.005);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDLOJA <> '1'"), 0);

    // Filling: a day typed before keeps its value.
    put_daily("0002", "1", "2026-03-02", 5);
    put_sales("0002", "1", sys_days{2026y / January / 5}, sys_days{2026y / February / 28},
              weekday_pattern);
    packet_of(client().call("setPlanPrevisao",
                            {"0002", "F", "", "T", "2026-03-01", 0.0, "", false, false}));
    EXPECT_EQ(daily("0002", "1", "2026-03-02"), 5.0);
    EXPECT_EQ(daily("0002", "1", "2026-03-03"), 900.0);
    EXPECT_EQ(error_of(client().call("setPlanPrevisao",
                                     {"0003", "F", "", "T", "2026-03-01", 0.0, "", true, false})),
              "Nenhuma loja de destino encontrada.");
}

// Events move the days they cover in every plan from sales: a branch-wide closing (−100 %)
// gets no target, a store's promotion (+20 %) a larger one.
TEST_P(PlanFromSales, EventsMoveTheirDaysInEveryPlan) {
    namespace a = server::admin;
    a::add_event(db_url(), {"0001", "", "2026-03-20", "2026-03-20", -100, "Aniversário da cidade"});
    a::add_event(db_url(), {"0001", "1", "2026-03-05", "2026-03-06", 20, "Promoção"});
    put_sales("0001", "1", sys_days{2023y / March / 6}, sys_days{2026y / February / 28},
              weekday_pattern);
    packet_of(client().call("setPlanPrevisao",
                            {"0001", "F", "", "T", "2026-03-01", 0.0, "", true, false}));
    EXPECT_FALSE(daily("0001", "1", "2026-03-20").has_value());
    EXPECT_NEAR(*daily("0001", "1", "2026-03-05"),
                1.2 * weekday_pattern(sys_days{2026y / March / 5}), 0.005);
    EXPECT_NEAR(*daily("0001", "1", "2026-03-04"), weekday_pattern(sys_days{2026y / March / 4}),
                0.005);

    // The share-out: a store without sales shares its days equally, but for the events.
    put_daily("0001", "2", "2026-02-10", 100);
    packet_of(client().call("setPlanTotalRede", {"", "0001", "F", "2026-03-01", 300.0, "M",
                                                 "2026-02-01", "", "", false}));
    EXPECT_FALSE(daily("0001", "2", "2026-03-20").has_value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '2'"
                    " AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-31'"),
              30);
    EXPECT_EQ(daily("0001", "2", "2026-03-03"), 10.0); // 300 over 30 equal days

    // "Distribuir total": the same closing, and the promotion weighs its days.
    packet_of(client().call("setPlanDistribui", {"0001", "F", "00011", "F", "2026-03-01", 304.0,
                                                 "1;1;1;1;1;1;1", "", true, false}));
    EXPECT_FALSE(daily("0001", "1", "2026-03-20").has_value());
    EXPECT_EQ(daily("0001", "1", "2026-03-04"), 10.0); // 304 over 28 days and two of 1.2
    EXPECT_EQ(daily("0001", "1", "2026-03-05"), 12.0);
}

OBJV_ON_BOTH_BACKENDS(PlanFromSales);

} // namespace

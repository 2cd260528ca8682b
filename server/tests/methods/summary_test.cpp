// getResumoObjVenda over HTTP, on every engine: the period's targets summed per store of a
// branch, or per weekday of one store.
#include "support/server_fixture.hpp"

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

class Summary : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // March 2026 begins on a Sunday.
        put_daily("0001", "12", "2026-03-01", 100);   // Sunday
        put_daily("0001", "12", "2026-03-02", 250.5); // Monday
        put_daily("0001", "12", "2026-03-09", 49.5);  // Monday
        put_daily("0001", "12", "2026-04-01", 9999);  // outside the period
        put_daily("0001", "1", "2026-03-31", 10);     // Tuesday
        put_daily("0002", "12", "2026-03-03", 7);     // same store code, other branch
    }
};

// Days, total, smallest and largest day, and the original plan (none: no month approved).
wire::Row totals(std::int64_t days, double total, wire::Value low, wire::Value high) {
    return {days, total, std::move(low), std::move(high), std::monostate{}};
}

} // namespace

TEST_P(Summary, EveryStoreOfTheBranchWithItsTotalsAlsoWithoutTargets) {
    const wire::DataPacket p =
        packet_of(client().call("getResumoObjVenda", {"0001", "", "2026-03-01", "2026-03-31"}));
    std::vector<std::string> names;
    for (const auto& f : p.fields)
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"CDLOJA", "NMLOJA", "QTDIAS", "VRTOTAL", "VRMENOR",
                                               "VRMAIOR", "VRORIGINAL"}));
    ASSERT_EQ(p.rows.size(), 3u); // stores "1", "12" and "2" of the chain
    auto row_of = [&](const std::string& store) {
        for (const auto& r : p.rows)
            if (std::get<std::string>(r[0]) == store)
                return wire::Row(r.begin() + 2, r.end());
        return wire::Row{};
    };
    EXPECT_EQ(row_of("12"), totals(3, 400, 49.5, 250.5));
    EXPECT_EQ(row_of("1"), totals(1, 10, 10.0, 10.0));
    EXPECT_EQ(row_of("2"), totals(0, 0, std::monostate{}, std::monostate{}));
}

TEST_P(Summary, OneStorePerWeekday) {
    const wire::DataPacket p =
        packet_of(client().call("getResumoObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"}));
    ASSERT_EQ(p.fields.size(), 5u);
    EXPECT_EQ(p.fields[0].name, "NRDIASEMANA");
    const std::vector<wire::Row> rows = {{std::int64_t{0}, std::int64_t{1}, 100.0, 100.0, 100.0},
                                         {std::int64_t{1}, std::int64_t{2}, 300.0, 49.5, 250.5}};
    EXPECT_EQ(p.rows, rows);
}

TEST_P(Summary, RefusesAnUnknownStoreAndAReversedPeriod) {
    EXPECT_EQ(
        error_of(client().call("getResumoObjVenda", {"0001", "77", "2026-03-01", "2026-03-31"})),
        "Loja não cadastrada.");
    EXPECT_EQ(
        error_of(client().call("getResumoObjVenda", {"0001", "", "2026-03-31", "2026-03-01"})),
        "Período inválido: o último dia é anterior ao primeiro.");
    EXPECT_NE(error_of(client().call("getResumoObjVenda", {"0001", "", "2026-03-01"})), "(ok)");
}

OBJV_ON_BOTH_BACKENDS(Summary);

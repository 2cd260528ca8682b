// getObjVenda, SetObjVenda, getSugereDia and getConfereDia over HTTP, on every engine.
#include "support/server_fixture.hpp"

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own, which the macro at
// the end runs on each engine.
class DailyTargets : public ServerTest {};

// Branch, store, first and last day. Both reading calls take the same four, and both ends belong
// to the range.
const json march_of_store_12 = {"0001", "12", "2026-03-01", "2026-03-31"};

// The change set is the call's only parameter, so it goes inside an array of one.
json change_set_param(const wire::ChangeSet& c) {
    return json::array({wire::to_json(c)});
}

} // namespace

// Six rows are stored out of date order and three should come back. Two of those lie on the first
// and last day of the range, and each of the other three rows misses it by one thing: month, store
// or branch.
TEST_P(DailyTargets, ReadsTheStoreRangeInDateOrderWithTheDayText) {
    put_daily("0001", "12", "2026-03-05", 1550.5);
    put_daily("0001", "12", "2026-03-31", 1000);
    put_daily("0001", "12", "2026-03-01", 1510);
    put_daily("0001", "12", "2026-04-01", 9); // next month
    put_daily("0001", "1", "2026-03-02", 8);  // store "1" is not store "12"
    put_daily("0002", "12", "2026-03-03", 7); // same store code, other branch

    const wire::DataPacket p = packet_of(client().call("getObjVenda", march_of_store_12));
    const std::vector<wire::FieldDef> fields = {{"CDFILIAL", wire::FieldType::String, 4},
                                                {"CDLOJA", wire::FieldType::String, 10},
                                                {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
                                                {"DIAVNDLOJ", wire::FieldType::String, 2},
                                                {"VRMETAVNDLOJ", wire::FieldType::Float, 0}};
    // Compares names, types, sizes and column order, so a change to any of them fails here.
    EXPECT_EQ(p.fields, fields);
    const std::vector<wire::Row> rows = {daily_row("0001", "12", "2026-03-01", 1510.0),
                                         daily_row("0001", "12", "2026-03-05", 1550.5),
                                         daily_row("0001", "12", "2026-03-31", 1000.0)};
    EXPECT_EQ(p.rows, rows);

    // The suggestion reads the last date it gets: ascending order matters.
    const wire::DataPacket days = packet_of(client().call("getSugereDia", march_of_store_12));
    ASSERT_EQ(days.fields.size(), 1u);
    EXPECT_EQ(days.fields[0].name, "DTMETAVNDLOJ");
    const std::vector<wire::Row> dates = {
        {date("2026-03-01")}, {date("2026-03-05")}, {date("2026-03-31")}};
    EXPECT_EQ(days.rows, dates);
}

TEST_P(DailyTargets, ConfereDiaAnswersWithTheRowOfThatDateOnly) {
    put_daily("0001", "12", "2026-03-05", 1);
    struct Case {
        const char *branch, *store, *day;
        std::size_t rows;
    };
    // One hit, then three misses that differ from it in a single key part: the day, the store, the
    // branch. A query that ignored one of them would find a row where 0 is expected.
    const Case cases[] = {{"0001", "12", "2026-03-05", 1},
                          {"0001", "12", "2026-03-06", 0},
                          {"0001", "1", "2026-03-05", 0},
                          {"0002", "12", "2026-03-05", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.branch) + "/" + c.store + " " + c.day);
        const wire::DataPacket p =
            packet_of(client().call("getConfereDia", {c.branch, c.store, c.day}));
        // ASSERT, so that rows[0] below is never read from an empty answer.
        ASSERT_EQ(p.rows.size(), c.rows);
        if (c.rows) {
            EXPECT_EQ(p.rows[0][0], wire::Value(date(c.day)));
        }
    }
}

TEST_P(DailyTargets, InsertModifyAndDeleteAreStored) {
    using Op = wire::Change::Op;
    // Sends one change per call, so each step works on what the step before it stored.
    const auto set = [&](wire::Change c) {
        return client().call("SetObjVenda", change_set_param(daily_changes({std::move(c)})));
    };
    const wire::Row first = daily_row("0001", "12", "2026-03-10", 100.0);
    const wire::Row second = daily_row("0001", "12", "2026-03-10", 250.25);

    wire::RpcResponse r = set({Op::Insert, {}, first});
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_TRUE(r.result.is_null());
    EXPECT_EQ(daily("0001", "12", "2026-03-10"), 100.0);

    // The old row has to equal what is stored, here 100.0. The delete further down likewise passes
    // `second`, because 250.25 is the value by then.
    r = set({Op::Modify, first, second});
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(daily("0001", "12", "2026-03-10"), 250.25);

    r = set({Op::Delete, second, {}});
    ASSERT_TRUE(r.ok()) << error_of(r);
    // nullopt means there is no such row.
    EXPECT_EQ(daily("0001", "12", "2026-03-10"), std::nullopt);

    // A row without a value is matched as such when it is modified later.
    const wire::Row empty = daily_row("0001", "12", "2026-03-11", std::monostate{});
    ASSERT_TRUE(set({Op::Insert, {}, empty}).ok());
    r = set({Op::Modify, empty, daily_row("0001", "12", "2026-03-11", 5.0)});
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(daily("0001", "12", "2026-03-11"), 5.0);
}

// All ten cases run on the same two rows, 100 on the 1st and 200 on the 2nd. Each must leave them
// untouched, which the next case relies on.
TEST_P(DailyTargets, RefusedChangesNameTheRuleAndWriteNothing) {
    using Op = wire::Change::Op;
    put_daily("0001", "12", "2026-03-01", 100);
    put_daily("0001", "12", "2026-03-02", 200);
    // The correct copy of the stored row. Cases that use it must fail for another reason than a
    // stale copy.
    const wire::Row day1 = daily_row("0001", "12", "2026-03-01", 100.0);
    struct Case {
        const char* what;
        std::vector<wire::Change> changes;
        const char* message;
    };
    // Stale cases name 90.0 where 100.0 is stored, or the 9th, where there is no row; both get the
    // same message. The last two cases put a valid change first. In the final one the delete of
    // the 1st matches, but the next delete says 1.0 where 200.0 is stored, so the row of the 1st
    // has to come back.
    const Case cases[] = {
        {"insert on a recorded day",
         {{Op::Insert, {}, daily_row("0001", "12", "2026-03-01", 5.0)}},
         "Dia já cadastrado."},
        {"insert for a store that does not exist",
         {{Op::Insert, {}, daily_row("0001", "99", "2026-03-05", 5.0)}},
         "Loja não cadastrada."},
        {"store code of another branch",
         {{Op::Insert, {}, daily_row("0003", "1", "2026-03-05", 5.0)}},
         "Loja não cadastrada."},
        {"modify that moves a day onto another recorded day",
         {{Op::Modify, day1, daily_row("0001", "12", "2026-03-02", 100.0)}},
         "Dia já cadastrado."},
        {"modify of a row someone else changed",
         {{Op::Modify, daily_row("0001", "12", "2026-03-01", 90.0),
           daily_row("0001", "12", "2026-03-01", 1.0)}},
         "Registro alterado ou excluído por outro usuário."},
        {"delete of a row someone else changed",
         {{Op::Delete, daily_row("0001", "12", "2026-03-01", 90.0), {}}},
         "Registro alterado ou excluído por outro usuário."},
        {"modify of a row someone else deleted",
         {{Op::Modify, daily_row("0001", "12", "2026-03-09", 1.0),
           daily_row("0001", "12", "2026-03-09", 2.0)}},
         "Registro alterado ou excluído por outro usuário."},
        {"delete of a row someone else deleted",
         {{Op::Delete, daily_row("0001", "12", "2026-03-09", 1.0), {}}},
         "Registro alterado ou excluído por outro usuário."},
        {"good insert followed by a refused one: neither is kept",
         {{Op::Insert, {}, daily_row("0001", "12", "2026-03-20", 5.0)},
          {Op::Insert, {}, daily_row("0001", "12", "2026-03-02", 5.0)}},
         "Dia já cadastrado."},
        {"good delete followed by a stale one: the delete is undone",
         {{Op::Delete, day1, {}}, {Op::Delete, daily_row("0001", "12", "2026-03-02", 1.0), {}}},
         "Registro alterado ou excluído por outro usuário."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wire::RpcResponse r =
            client().call("SetObjVenda", change_set_param(daily_changes(c.changes)));
        // ASSERT, because the next lines read r.error, which a successful answer need not have.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, wire::rpc_code::refused);
        EXPECT_EQ(r.error->message, c.message);
        // The count catches a row that was added and kept, such as the 20th. The two value checks
        // catch a change that leaves the count at 2.
        EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 2);
        EXPECT_EQ(daily("0001", "12", "2026-03-01"), 100.0);
        EXPECT_EQ(daily("0001", "12", "2026-03-02"), 200.0);
    }
}

OBJV_ON_BOTH_BACKENDS(DailyTargets);

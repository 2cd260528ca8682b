// getPlanilhaObjVenda and setPlanilhaObjVenda: the sheet's month read for many stores, its
// changes saved as one batch that undoes to exactly what was there, a cell changed by someone
// else since it was read refused by name with nothing written, and per-branch access; on every
// backend.
#include "support/signed_in_fixture.hpp"

#include <fmt/format.h>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// A change set of sheet cells: each cell "branch", "store", "YYYY-MM-DD", the value as read and
// the new one, null for an empty cell.
json cells(
    std::initializer_list<std::tuple<const char*, const char*, const char*, json, json>> list) {
    // Missing values pick the operation: 100 to 120 is a modify, 200 to none a delete, none to 30
    // an insert. Equal values are not filtered out, so 50 to 50.0 still goes out as a modify and
    // the server has to recognise it as no change.
    json changes = json::array();
    for (const auto& [branch, store, day, loaded, now] : list) {
        // Three strings in braces make a JSON array, which row() copies and extends with the
        // value. The resulting order, branch, store, day, value, must stay that of the fields
        // declared in the returned change set.
        const json key{branch, store, day};
        auto row = [&key](const json& v) {
            json r = key;
            r.push_back(v);
            return r;
        };
        // The value as read is tested first, so a cell with none on both sides would be sent as an
        // insert of null.
        if (loaded.is_null())
            changes.push_back({{"op", "insert"}, {"new", row(now)}});
        else if (now.is_null())
            changes.push_back({{"op", "delete"}, {"old", row(loaded)}});
        else
            changes.push_back({{"op", "modify"}, {"old", row(loaded)}, {"new", row(now)}});
    }
    return {{"fields",
             {{{"name", "CDFILIAL"}, {"type", "string"}, {"size", 4}},
              {{"name", "CDLOJA"}, {"type", "string"}, {"size", 10}},
              {{"name", "DTMETAVNDLOJ"}, {"type", "date"}, {"size", 0}},
              {{"name", "VRMETAVNDLOJ"}, {"type", "float"}, {"size", 0}}}},
            {"changes", changes}};
}

// A default-constructed json is null, which is what is_null() in cells() looks for.
const json none;

// Drives the sheet calls through two signed-in clients, while sql() and targets() reach the table
// directly, so a test can compare what the server answered with what is really stored.
class Sheet : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before signing anyone in.
        if (IsSkipped() || HasFatalFailure())
            return;
        admin_ = signed_in("admin");
        planner_ = signed_in("planejador");
    }

    // Every daily target as "branch/store day=value".
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        // The date is cast to text so that it can be fetched as a string, and the ordering lets
        // tests compare the whole list. Stores sort as text: "1", then "12", then "2".
        soci::rowset<soci::row> rs =
            (sql().prepare << "SELECT CDFILIAL, CDLOJA, CAST(DTMETAVNDLOJ AS varchar(10)),"
                              " VRMETAVNDLOJ FROM METAVNDLOJA"
                              " ORDER BY CDFILIAL, CDLOJA, DTMETAVNDLOJ");
        // Characters 8 and 9 of "2026-03-05" give "05". Month and year are dropped, so targets of
        // two different months would look alike here.
        for (const soci::row& r : rs)
            out.push_back(fmt::format("{}/{} {}={:.2f}", r.get<std::string>(0),
                                      r.get<std::string>(1), r.get<std::string>(2).substr(8, 2),
                                      r.get<double>(3)));
        return out;
    }

    // Saves into March 2026, the month of the date passed, and returns the error text, or "(ok)"
    // when the save was accepted.
    std::string save(RpcClient& c, const json& cells) {
        return error_of(c.call("setPlanilhaObjVenda", {"2026-03-20", cells}));
    }

    std::unique_ptr<RpcClient> admin_, planner_;
};

TEST_P(Sheet, ReadsEveryChosenStoreOnceEvenWithoutTargets) {
    // Stored in reverse day order, so the ascending days expected below cannot come from the order
    // of insertion.
    put_daily("0001", "12", "2026-03-02", 20);
    put_daily("0001", "12", "2026-03-01", 10);
    put_daily("0001", "12", "2026-04-01", 99); // another month
    const wire::DataPacket p =
        packet_of(planner_->call("getPlanilhaObjVenda", {"0001", "", "", "T", "2026-03-15"}));
    std::vector<std::string> rows;
    // get_if gives a null pointer when the column holds another type, so a store without targets
    // prints "- -" instead of throwing.
    for (const wire::Row& r : p.rows) {
        const auto* d = std::get_if<wire::Date>(&r[3]);
        const auto* v = std::get_if<double>(&r[4]);
        rows.push_back(fmt::format("{} {} {} {}", std::get<std::string>(r[1]),
                                   std::get<std::string>(r[2]), d ? wire::format_iso_date(*d) : "-",
                                   v ? fmt::format("{:.2f}", *v) : "-"));
    }
    ASSERT_GE(p.fields.size(), 5u);
    EXPECT_EQ(p.fields[2].name, "NMLOJA");
    // Store 12 gives two rows, one per target, and stores 1 and 2 one empty row each: four in all.
    // The 15th passed in stands for its whole month, since days 1 and 2 come back and April 1 does
    // not.
    EXPECT_EQ(rows.size(), 4u);
    // The space after the code tells store 12 from a longer code that starts alike. Store names
    // are not pinned down, hence the checks on the line's start and end only.
    EXPECT_EQ(rows[1].substr(0, 3), "12 ");
    EXPECT_TRUE(rows[1].ends_with("2026-03-01 10.00")) << rows[1];
    EXPECT_TRUE(rows[2].ends_with("2026-03-02 20.00")) << rows[2];
    EXPECT_TRUE(rows[0].ends_with("- -")) << rows[0];
    EXPECT_TRUE(rows[3].ends_with("- -")) << rows[3];
    // A planner of 0001 asking for every branch sees only 0001.
    const wire::DataPacket all =
        packet_of(planner_->call("getPlanilhaObjVenda", {"", "T", "", "T", "2026-03-15"}));
    for (const wire::Row& r : all.rows)
        EXPECT_EQ(std::get<std::string>(r[0]), "0001");
}

TEST_P(Sheet, ComparesEachStoreWithLastYearsTargetsAndSalesAndThisMonthsSales) {
    // The first and last day of March both count, which checks the two edges of the month.
    put_daily("0001", "12", "2025-03-01", 100);
    put_daily("0001", "12", "2025-03-31", 50.5);
    put_daily("0001", "12", "2025-04-01", 999); // another month
    put_daily("0001", "12", "2026-03-01", 7);   // this year's targets are the sheet's own
    // Actual sales put in through the test's own session, as a load would store them.
    for (const auto& [store, day, value] :
         std::vector<std::tuple<std::string, std::string, double>>{{"12", "2025-03-02", 80},
                                                                   {"12", "2025-03-30", 40.25},
                                                                   {"12", "2025-02-28", 1000},
                                                                   {"12", "2026-03-01", 10},
                                                                   {"12", "2026-03-02", 12.5},
                                                                   {"1", "2026-04-01", 5}})
        sql() << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                 " VALUES ('0001', :L, :D, :V)",
            soci::use(store), soci::use(day), soci::use(value);
    const wire::DataPacket p =
        packet_of(planner_->call("getPlanilhaComparativo", {"0001", "", "", "T", "2026-03-15"}));
    std::vector<std::string> rows;
    for (const wire::Row& r : p.rows) {
        std::string line = std::get<std::string>(r[1]);
        // Columns 2 to 4 are last year's targets, last year's sales and this month's sales. A null
        // prints as "-", which keeps "nothing stored" apart from a sum of 0.00.
        for (std::size_t i = 2; i < 5; ++i) {
            const auto* v = std::get_if<double>(&r[i]);
            line += v ? fmt::format(" {:.2f}", *v) : std::string(" -");
        }
        rows.push_back(line);
    }
    // Store 12: 100 + 50.5 = 150.50 in targets, 80 + 40.25 = 120.25 in last year's sales, 10 +
    // 12.5 = 22.50 in this month's. Store 1 stays empty because its only sale falls in April.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 - - -", "12 150.50 120.25 22.50", "2 - - -"}));
}

TEST_P(Sheet, SavesEveryChangeAsOneBatchThatUndoesToTheMonthBefore) {
    put_daily("0001", "1", "2026-03-01", 100);
    put_daily("0001", "1", "2026-03-02", 200);
    put_daily("0001", "12", "2026-03-31", 50);
    // Taken before the save, as the undo at the end must bring back exactly this list.
    const auto before = targets();

    // Type over a day, clear one, fill an empty one, in two stores; an unchanged line is no
    // change.
    const json changes = cells({{"0001", "1", "2026-03-01", 100.0, 150.25},
                                {"0001", "1", "2026-03-02", 200.0, none},
                                {"0001", "12", "2026-03-05", none, 75.5},
                                {"0001", "12", "2026-03-31", 50, 50.0}});
    const wire::DataPacket p =
        packet_of(planner_->call("setPlanilhaObjVenda", {"2026-03-20", changes}));
    ASSERT_EQ(p.rows.size(), 1u);
    // Four lines were sent, but the one from 50 to 50.0 is not counted.
    EXPECT_EQ(p.rows[0][1], wire::Value{std::int64_t{3}}); // cells changed
    // The batch's identifier, needed below both to find it in the list and to undo it.
    const std::string batch = std::get<std::string>(p.rows[0][0]);
    EXPECT_EQ(targets(), (std::vector<std::string>{"0001/1 01=150.25", "0001/12 05=75.50",
                                                   "0001/12 31=50.00"}));

    const wire::DataPacket list = packet_of(planner_->call("getLotes", json::array()));
    ASSERT_FALSE(list.rows.empty());
    EXPECT_EQ(list.rows[0][0], wire::Value{batch});
    EXPECT_EQ(list.rows[0][3], wire::Value{std::string("Planilha")});

    EXPECT_EQ(error_of(planner_->call("setDesfazLote", {batch})), "(ok)");
    // The undo has to reverse all three kinds of change: day 01 returns to 100, the cleared day 02
    // comes back with 200, and the filled day 05 disappears.
    EXPECT_EQ(targets(), before);
}

TEST_P(Sheet, ACellChangedByAnotherUserSinceItWasReadIsNotOverwritten) {
    struct Case {
        const char* what;
        // Runs between the moment the values were supposedly read and the save, playing the other
        // user.
        std::function<void()> meanwhile;
        std::string error;
    };
    const std::string named = "Objetivos alterados por outro usuário depois de lidos: ";
    // In the first two cases only 0001/1 conflicts, yet the two valid inserts for store 12 must
    // not be written either. In the third both conflicting days are named in one message. The
    // accepted case has to stay last, because the check after the loop looks at the table it
    // leaves.
    const Case cases[] = {
        {"typed over",
         [this] { sql() << "UPDATE METAVNDLOJA SET VRMETAVNDLOJ = 101 WHERE CDLOJA = '1'"; },
         named + "0001/1 dia 01. Nada foi gravado."},
        {"deleted", [this] { sql() << "DELETE FROM METAVNDLOJA WHERE CDLOJA = '1'"; },
         named + "0001/1 dia 01. Nada foi gravado."},
        {"stored on a day read empty",
         [this] {
             put_daily("0001", "12", "2026-03-05", 1);
             put_daily("0001", "12", "2026-03-06", 1);
         },
         named + "0001/12 dia 05, 0001/12 dia 06. Nada foi gravado."},
        {"stored again with the value read", [this] {}, "(ok)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a single row, which is also why the UPDATE and DELETE above can
        // select by store alone.
        sql() << "DELETE FROM METAVNDLOJA";
        put_daily("0001", "1", "2026-03-01", 100);
        c.meanwhile();
        // Taken after the other user's write, so the comparison shows both that this write
        // survived and that the refused save added nothing.
        const auto now = targets();
        EXPECT_EQ(save(*planner_, cells({{"0001", "1", "2026-03-01", 100, 120},
                                         {"0001", "12", "2026-03-05", none, 30},
                                         {"0001", "12", "2026-03-06", none, 40}})),
                  c.error);
        if (c.error != "(ok)") {
            EXPECT_EQ(targets(), now);
        }
    }
    EXPECT_EQ(targets(), (std::vector<std::string>{"0001/1 01=120.00", "0001/12 05=30.00",
                                                   "0001/12 06=40.00"}));
}

TEST_P(Sheet, RefusesWithoutTheRightOrBranchAndWhatIsNoSheetLine) {
    put_daily("0002", "1", "2026-03-01", 5);
    // The cases below keep only raw pointers to the clients, so this one must live until the loop
    // is over.
    const auto reader = signed_in("leitor");
    const auto before = targets();
    struct Case {
        const char* what;
        RpcClient* who;
        json cells;
        std::string error;
    };
    // The number that follows is the position of the offending change, counted from 1: a repeated
    // cell is reported at its second appearance, as change 2.
    const std::string invalid =
        "Chamada inválida de setPlanilhaObjVenda: argumento 2 (alterações): alteração ";
    // One forbidden branch refuses the whole save, including the line for the planner's own
    // branch. The unchanged cell of 0002 is expected to get "nothing to save" rather than the
    // branch refusal, so lines without a change must be set aside before access is judged.
    const Case cases[] = {
        {"a reader", reader.get(), cells({{"0001", "1", "2026-03-01", none, 1}}),
         "Usuário sem permissão para alterar metas."},
        {"another branch among the planner's", planner_.get(),
         cells({{"0001", "1", "2026-03-01", none, 1}, {"0002", "1", "2026-03-01", 5, 6}}),
         "Usuário sem acesso à filial 0002."},
        {"nothing changed", planner_.get(), cells({{"0002", "1", "2026-03-01", 5, 5.0}}),
         "Nenhuma alteração a gravar."},
        {"a store not registered", admin_.get(), cells({{"0001", "99", "2026-03-01", none, 1}}),
         "Loja não cadastrada entre as alterações da planilha; nada foi gravado."},
        {"a day of another month", admin_.get(), cells({{"0001", "1", "2026-04-01", none, 1}}),
         invalid + "1: a data deve ser um dia do mês."},
        {"a negative amount", admin_.get(), cells({{"0001", "1", "2026-03-03", none, -1}}),
         invalid + "1: valor inválido."},
        {"a cell twice", admin_.get(),
         cells({{"0001", "1", "2026-03-03", none, 1}, {"0001", "1", "2026-03-03", none, 2}}),
         invalid + "2: célula repetida."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(save(*c.who, c.cells), c.error);
        // One snapshot serves the whole loop because no case may change the table.
        EXPECT_EQ(targets(), before);
    }
    // The same edit of 0002 that the planner was refused goes through for the admin, so that
    // refusal came from the user's access and not from the data.
    EXPECT_EQ(save(*admin_, cells({{"0002", "1", "2026-03-01", 5, 6}})), "(ok)");
}

} // namespace

// A TEST_P body runs only through an instantiation; without this line none of the Sheet tests
// would run.
OBJV_ON_BOTH_BACKENDS(Sheet);

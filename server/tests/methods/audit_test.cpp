// The audit trail of every stored change, read back through getHistObjVenda, and undoing a
// transfer batch, on every engine.
#include "support/signed_in_fixture.hpp"

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// Each test writes through planner_, then compares the trail or the row counts with what those
// writes should have left. The expected lines hold exact times and user names, so both the
// signed-in user and the test clock now_ matter to the results.
class Audit : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here. Without the check signed_in would run against a fixture that was
        // never set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        planner_ = signed_in("planejador");
    }

    // getHistObjVenda of store 0001/1 in `month` ("2026-03"), each row without its number as
    // "when user method op day product old new batch?".
    std::vector<std::string> history(RpcClient& c, const std::string& branch,
                                     const std::string& month) {
        // The range ends on day 31, so `month` has to be one with 31 days. The tests ask for March
        // and May.
        const wire::DataPacket p =
            packet_of(c.call("getHistObjVenda", {branch, "1", month + "-01", month + "-31"}));
        std::vector<std::string> out;
        for (const wire::Row& r : p.rows) {
            std::string line;
            // Cell 0 is the row number and is left out, so the expected lines don't depend on how
            // rows are numbered.
            for (std::size_t i = 1; i < r.size(); ++i) {
                // dump() gives the JSON form: text in quotes, an empty cell as null, a number as
                // 100.0. That is why the expected lines are raw strings with quotes inside.
                std::string cell = wire::to_json(r[i]).dump();
                if (i == 9) // the batch id is random: only whether there is one
                    cell = wire::is_null(r[i]) ? "-" : "lote";
                line += (i > 1 ? " " : "") + cell;
            }
            out.push_back(line);
        }
        return out;
    }

    // Sends all of `changes` as one change set, so they are stored or refused together. Tests that
    // need separate writes call it more than once.
    wire::RpcResponse set_daily(std::vector<wire::Change> changes) {
        return planner_->call("SetObjVenda", {wire::to_json(daily_changes(std::move(changes)))});
    }

    // A transfer of 0001/1's 2026-03-10..11 to every store of `branches` in May; its batch.
    std::string transfer(RpcClient& c, const char* branches) {
        const wire::DataPacket p =
            packet_of(c.call("getConfMetaVndLoja", {"2026-05-10", "2026-05-11", branches, "F", "",
                                                    "1", "T", "2026-03-10", "2026-03-11", "0001"}));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // With no rows the result is an empty string, which the caller can test for.
        EXPECT_EQ(p.fields.size(), 2u);
        return p.rows.empty() ? "" : std::get<std::string>(p.rows[0][1]);
    }

    std::unique_ptr<RpcClient> planner_;
};

using Op = wire::Change::Op;

} // namespace

// Three daily sets and two product sets are accepted first, then three daily sets are refused. The
// trail must hold the accepted ones alone, in the order they were made.
TEST_P(Audit, EveryStoredChangeIsRecordedAndNoRefusedOne) {
    ASSERT_EQ(error_of(set_daily({{Op::Insert, {}, daily_row("0001", "1", "2026-03-10", 100.0)},
                                  {Op::Insert, {}, daily_row("0001", "1", "2026-03-11", 110.0)}})),
              "(ok)");
    // Moves the recorded time on, so the first two lines read 09:00:00 and all later ones
    // 09:05:00.
    now_ += std::chrono::minutes(5);
    ASSERT_EQ(error_of(set_daily({{Op::Modify, daily_row("0001", "1", "2026-03-10", 100.0),
                                   daily_row("0001", "1", "2026-03-10", 150.0)},
                                  {Op::Delete, daily_row("0001", "1", "2026-03-11", 110.0), {}}})),
              "(ok)");
    // A modify that moves the row to another day reads as removed there and added here.
    ASSERT_EQ(error_of(set_daily({{Op::Modify, daily_row("0001", "1", "2026-03-10", 150.0),
                                   daily_row("0001", "1", "2026-03-12", 150.0)}})),
              "(ok)");
    const auto pt = [](const char* d, double q) { return product_row("0001", "1", d, "P111", q); };
    ASSERT_EQ(
        error_of(planner_->call(
            "setMETAVNDPRODLOJA",
            {wire::to_json(product_changes({{Op::Insert, {}, pt("2026-03-10", 5.0)}})), false})),
        "(ok)");
    // The delete names quantity 6.0, which the modify before it in the same set has just written.
    // It only matches if the changes are applied in order.
    ASSERT_EQ(
        error_of(planner_->call("setMETAVNDPRODLOJA",
                                {wire::to_json(product_changes(
                                     {{Op::Modify, pt("2026-03-10", 5.0), pt("2026-03-10", 6.0)},
                                      {Op::Delete, pt("2026-03-10", 6.0), {}}})),
                                 true})),
        "(ok)");

    // Refused and failed writes leave no trace: a duplicate day, a stale copy, a half-good set.
    const long long rows = count("SELECT COUNT(*) FROM AUDITMETAVND");
    // 2026-03-12 is taken because the modify above moved the row of the 10th there.
    EXPECT_EQ(error_of(set_daily({{Op::Insert, {}, daily_row("0001", "1", "2026-03-12", 1.0)}})),
              "Dia já cadastrado.");
    // The old copy says 99.0 while 150.0 is stored, so it counts as stale.
    EXPECT_EQ(error_of(set_daily({{Op::Modify, daily_row("0001", "1", "2026-03-12", 99.0),
                                   daily_row("0001", "1", "2026-03-12", 1.0)}})),
              "Registro alterado ou excluído por outro usuário.");
    // The 20th is free and the 12th is taken. The first insert is good by itself, but it must
    // vanish with the second, along with its audit record.
    EXPECT_EQ(error_of(set_daily({{Op::Insert, {}, daily_row("0001", "1", "2026-03-20", 1.0)},
                                  {Op::Insert, {}, daily_row("0001", "1", "2026-03-12", 1.0)}})),
              "Dia já cadastrado.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM AUDITMETAVND"), rows);

    const std::vector<std::string> expected = {
        R"("2026-03-02 09:00:00" "planejador" "SetObjVenda" "I" "2026-03-10" null null 100.0 -)",
        R"("2026-03-02 09:00:00" "planejador" "SetObjVenda" "I" "2026-03-11" null null 110.0 -)",
        R"("2026-03-02 09:05:00" "planejador" "SetObjVenda" "A" "2026-03-10" null 100.0 150.0 -)",
        R"("2026-03-02 09:05:00" "planejador" "SetObjVenda" "E" "2026-03-11" null 110.0 null -)",
        R"("2026-03-02 09:05:00" "planejador" "SetObjVenda" "E" "2026-03-10" null 150.0 null -)",
        R"("2026-03-02 09:05:00" "planejador" "SetObjVenda" "I" "2026-03-12" null null 150.0 -)",
        R"("2026-03-02 09:05:00" "planejador" "setMETAVNDPRODLOJA" "I" "2026-03-10" "P111" null 5.0 -)",
        R"("2026-03-02 09:05:00" "planejador" "setMETAVNDPRODLOJA" "A" "2026-03-10" "P111" 5.0 6.0 -)",
        R"("2026-03-02 09:05:00" "planejador" "setMETAVNDPRODLOJA" "E" "2026-03-10" "P111" 6.0 null -)",
    };
    EXPECT_EQ(history(*planner_, "0001", "2026-03"), expected);
    // Reading the trail is a read like the others: only for the user's branches.
    EXPECT_EQ(
        error_of(planner_->call("getHistObjVenda", {"0002", "1", "2026-03-01", "2026-03-31"})),
        "Usuário sem acesso à filial 0002.");
}

TEST_P(Audit, ATransferIsOneBatchThatCanBeUndoneExactly) {
    put_daily("0001", "1", "2026-03-10", 10);
    put_daily("0001", "1", "2026-03-11", 11);
    put_daily("0001", "12", "2026-05-20", 7); // the destination's own row outside the period
    const std::string batch = transfer(*planner_, "0001");
    ASSERT_FALSE(batch.empty());
    // Two days copied to the three stores of branch 0001 make 6 rows, and the row of 2026-05-20
    // makes 7.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-05-01'"), 7);
    // The whole transfer is a single audit record, although the history below lists it day by day.
    // The rows from put_daily add none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AUDITMETAVND"), 1);
    const std::vector<std::string> may = {
        R"("2026-03-02 09:00:00" "planejador" "getConfMetaVndLoja" "T" "2026-05-10" null null 10.0 lote)",
        R"("2026-03-02 09:00:00" "planejador" "getConfMetaVndLoja" "T" "2026-05-11" null null 11.0 lote)",
    };
    EXPECT_EQ(history(*planner_, "0001", "2026-05"), may);

    // A read-only user may not undo; an unknown batch is said so.
    auto reader = signed_in("leitor");
    // Both refused attempts come before the real undo, which still has to find all 6 rows, so they
    // must leave the batch as it was.
    EXPECT_EQ(error_of(reader->call("setDesfazTransferencia", {batch})),
              "Usuário sem permissão para alterar metas.");
    EXPECT_EQ(error_of(planner_->call("setDesfazTransferencia", {"0123456789abcdef"})),
              "Transferência não encontrada.");

    const wire::DataPacket undone = packet_of(planner_->call("setDesfazTransferencia", {batch}));
    ASSERT_EQ(undone.rows.size(), 1u);
    // The answer's first cell is the number of rows taken out: the 6 that the transfer wrote,
    // without the one of the 20th.
    EXPECT_EQ(std::get<std::int64_t>(undone.rows[0][0]), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-05-01'"), 1);
    EXPECT_EQ(daily("0001", "12", "2026-05-20"), 7.0);
    // The two source days in March stay; undoing touches the copies and not what they were copied
    // from.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ < '2026-05-01'"), 2);
    // Two T lines from the transfer and two D lines from the undo. The undo adds to the trail and
    // erases nothing, so index 3 is the D line of the 11th, with 11.0 as the old value and no new
    // one.
    EXPECT_EQ(history(*planner_, "0001", "2026-05").size(), 4u);
    EXPECT_EQ(
        history(*planner_, "0001", "2026-05")[3],
        R"("2026-03-02 09:00:00" "planejador" "setDesfazTransferencia" "D" "2026-05-11" null 11.0 null lote)");
    // The batch is still known after its undo, so a second try gets its own message and not the
    // one for an unknown batch.
    EXPECT_EQ(error_of(planner_->call("setDesfazTransferencia", {batch})),
              "Transferência já desfeita.");
}

TEST_P(Audit, AnUndoIsRefusedWholeAfterAnyChangeToTheBatchRows) {
    put_daily("0001", "1", "2026-03-10", 10);
    put_daily("0001", "1", "2026-03-11", 11);
    struct Case {
        const char* what;
        std::vector<wire::Change> change; // made after the transfer, through the server
        // False unless given, so the first three cases leave it out; the last one has no changes
        // and sets it to true.
        bool outside_server = false;      // or straight in the database
    };
    // The last two cases need different evidence. Changing 10 to 5 and back leaves the stored
    // values as the transfer wrote them, so comparing values would miss it. The direct UPDATE
    // leaves no audit record, so reading the trail would miss that one.
    const Case cases[] = {
        {"modified",
         {{Op::Modify, daily_row("0001", "12", "2026-05-10", 10.0),
           daily_row("0001", "12", "2026-05-10", 12.0)}}},
        {"deleted", {{Op::Delete, daily_row("0001", "2", "2026-05-11", 11.0), {}}}},
        {"changed and changed back",
         {{Op::Modify, daily_row("0001", "1", "2026-05-10", 10.0),
           daily_row("0001", "1", "2026-05-10", 5.0)},
          {Op::Modify, daily_row("0001", "1", "2026-05-10", 5.0),
           daily_row("0001", "1", "2026-05-10", 10.0)}}},
        {"changed outside the server", {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The refused undo of the round before leaves its rows in May. Clearing them lets each
        // transfer start from an empty period, so the old values named in the cases (10 or 11)
        // match what is stored.
        sql() << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-05-01'";
        const std::string batch = transfer(*planner_, "0001");
        if (k.outside_server)
            sql() << "UPDATE METAVNDLOJA SET VRMETAVNDLOJ = 1 WHERE CDLOJA = '2'"
                     " AND DTMETAVNDLOJ = '2026-05-10'";
        else
            ASSERT_EQ(error_of(set_daily(k.change)), "(ok)");
        // Counted after the change and before the undo, so a difference can only come from the
        // undo. In the "deleted" case that is 2 rows in March and 5 in May, 7 in all, and none of
        // those 5 may be removed.
        const long long before = count("SELECT COUNT(*) FROM METAVNDLOJA");
        const long long audit = count("SELECT COUNT(*) FROM AUDITMETAVND");
        EXPECT_EQ(error_of(planner_->call("setDesfazTransferencia", {batch})),
                  "A transferência não pode ser desfeita: metas gravadas por ela foram alteradas "
                  "ou excluídas depois.");
        EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), before);
        EXPECT_EQ(count("SELECT COUNT(*) FROM AUDITMETAVND"), audit);
    }
}

// The planner may write to 0001 but not to 0002. The undo is refused as a whole, not carried out
// for the permitted branch alone.
TEST_P(Audit, AnUndoNeedsAccessToEveryBranchTheBatchReached) {
    put_daily("0001", "1", "2026-03-10", 10);
    put_daily("0001", "1", "2026-03-11", 11);
    auto admin = signed_in("admin");
    const std::string batch = transfer(*admin, "0001;0002");
    EXPECT_EQ(error_of(planner_->call("setDesfazTransferencia", {batch})),
              "Usuário sem acesso à filial 0002.");
    // This also shows that the refused attempt changed nothing, since a batch already undone would
    // be refused here.
    EXPECT_EQ(error_of(admin->call("setDesfazTransferencia", {batch})), "(ok)");
}

OBJV_ON_BOTH_BACKENDS(Audit);

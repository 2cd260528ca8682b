// Daily targets reach the server at once: each post or delete is one change, merged when the
// server takes it and undone when it refuses; verify and cancel reload from the server.
#include "screen_session.hpp"

namespace objv::test {
namespace {

using DailySaving = ScreenSession;

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The search restarts one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
int occurrences(const std::string& text, std::string_view part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Expected when a delete names a row the store no longer has; the whole text is compared, accents
// included.
const char* const kStale = "Registro alterado ou excluído por outro usuário.";

TEST_F(DailySaving, EachPostAndDeleteIsSentAloneAndMerged) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    // An empty day keeps the suggestion: 01 in a month without rows, then 02 once day 1 is stored.
    add_day("", "1500");
    add_day("", "1600");
    ASSERT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(stored_days(), (std::vector<std::string>{"2026-03-01=1500", "2026-03-02=1600"}));
    // Zero means each accepted change has left the pending log. If the first insert stayed there,
    // the second call would carry two changes.
    EXPECT_EQ(s.cdsObjtVenda->change_count(), 0);
    EXPECT_EQ(calls("SetObjVenda"), 2);
    std::vector<std::string> sent;
    // The trailing space ends the method name, so the suggestion, duplicate test and loading calls
    // stay out of the list.
    for (const auto& line : call_log())
        if (line.starts_with("SetObjVenda "))
            sent.push_back(line);
    // Stops the test here if a call is missing, because sent[1] is read below.
    ASSERT_EQ(sent.size(), 2u);
    // One change each: the row just inserted.
    for (const auto& line : sent) {
        SCOPED_TRACE(line);
        EXPECT_EQ(occurrences(line, R"("op":)"), 1);
    }
    // The row travels as an array in column order: branch, store, full date, two-digit day, value.
    // The day appears twice, as 2026-03-02 and as 02, and the two must agree.
    EXPECT_TRUE(
        contains(sent[1], R"({"new":["0001","12","2026-03-02","02",1600.0],"op":"insert"})"));
    // Kind 1 is the animation of a save; loading shows kind 6, as the verify test below expects.
    EXPECT_EQ(person_.wait_kinds.back(), 1);
    EXPECT_FALSE(person_.wait_visible);

    // The person deletes the current row after confirming.
    person_.confirm_answers = {true};
    daily().remove();
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(calls("SetObjVenda"), 3);
    EXPECT_EQ(occurrences(last_call("SetObjVenda"), R"("op":"delete")"), 1)
        << last_call("SetObjVenda");
    EXPECT_EQ(stored_days().size(), 1u);
    EXPECT_EQ(s.cdsObjtVenda->record_count(), 1);
    EXPECT_EQ(s.cdsObjtVenda->change_count(), 0);

    // Answering no deletes nothing and sends nothing.
    reset_calls();
    // The answer is queued before remove(), because the question is asked and answered inside that
    // call.
    person_.confirm_answers = {false};
    daily().remove();
    EXPECT_EQ(total_calls(), 0);
    EXPECT_EQ(s.cdsObjtVenda->record_count(), 1);
}

TEST_F(DailySaving, ARefusedInsertRemovesTheNewRow) {
    store_day(1, 10);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    // No second client can slip a day in between the duplicate test and the save here, so the
    // server's refusal is scripted.
    refuse_next("SetObjVenda", "Dia já cadastrado.");
    // Day 1 is stored, so the suggestion is 02 and the duplicate test passes; the message can then
    // come only from the scripted save.
    add_day("", "500");
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Dia já cadastrado."});
    EXPECT_EQ(daily_rows(), std::vector<std::string>{"01=10"});
    // Unlike a row stopped by a rule before the save, which stays in Insert, this one had already
    // been posted, so undoing it ends in Browse.
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    EXPECT_EQ(s.cdsObjtVenda->change_count(), 0);
    EXPECT_EQ(stored_days(), std::vector<std::string>{"2026-03-01=10"});
    EXPECT_FALSE(person_.wait_visible);

    // The person enters it again and it is stored.
    add_day("", "500");
    // The scripted refusal covered one call only, so the same entry now goes through as day 02.
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(stored_days(), (std::vector<std::string>{"2026-03-01=10", "2026-03-02=500"}));
}

TEST_F(DailySaving, ARefusedDeleteBringsTheRowBack) {
    store_day(6, 600);
    store_day(9, 900);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    // Another user removed day 6 meanwhile: the server refuses to delete what it no longer has.
    sql("DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ = '2026-03-06'");
    person_.confirm_answers = {true};
    // After loading, the grid stands on its first row, day 6, which is the one just removed from
    // the store.
    daily().remove();
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{kStale});
    // Day 6 is back in the grid although the store has lost it: the undo restores the local row
    // and does not reload the month.
    EXPECT_EQ(daily_rows(), (std::vector<std::string>{"06=600", "09=900"}));
    EXPECT_EQ(s.cdsObjtVenda->change_count(), 0);
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(DailySaving, CancellingANewRowLeavesNothingPending) {
    store_day(3, 30);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    daily().append();
    daily().column("VRMETAVNDLOJ");
    daily().type("75");
    // Counting starts after append(), which itself asks the server for a suggested day.
    reset_calls();
    daily().cancel();
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    EXPECT_EQ(s.cdsObjtVenda->change_count(), 0);
    EXPECT_EQ(daily_rows(), std::vector<std::string>{"03=30"});
    EXPECT_EQ(total_calls(), 0);
}

TEST_F(DailySaving, VerifyOnTheDailyTabReloadsTheDailyTargets) {
    store_day(3, 30);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    store_day(4, 40); // another user's day
    reset_calls();
    // The first load already recorded its animation, so the list is emptied to make front() belong
    // to the verify.
    person_.wait_kinds.clear();
    act([&] { s.sbtVerificar->user_click(); });
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(daily_rows(), (std::vector<std::string>{"03=30", "04=40"}));
    EXPECT_EQ(calls("getObjVenda"), 1);
    ASSERT_FALSE(person_.wait_kinds.empty());
    EXPECT_EQ(person_.wait_kinds.front(), 6);
    EXPECT_FALSE(person_.wait_visible);

    // A failure leaves the grid as it was.
    stop_server();
    act([&] { s.sbtVerificar->user_click(); });
    EXPECT_EQ(person_.take_messages().size(), 1u);
    EXPECT_EQ(daily_rows(), (std::vector<std::string>{"03=30", "04=40"}));
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(DailySaving, VerifyOnTheProductTabReloadsOnlyTheProductTargetsOfTheCurrentDay) {
    sql("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO) "
        "VALUES ('P1', '0101', 'Arroz', '1')");
    sql("INSERT INTO METAVNDPRODLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA) "
        "VALUES ('0001', '12', '2026-03-01', 'P1', 5)");
    store_day(3, 30);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    ASSERT_TRUE(act([&] { s.pgcPadrao->user_select(*s.tshProduto); }));
    // Calls made by opening the month and switching the page are dropped, leaving only those of
    // the verify.
    reset_calls();
    act([&] { s.sbtVerificar->user_click(); });
    EXPECT_TRUE(person_.take_messages().empty());
    // Comparing the whole log also proves that the daily targets are not reloaded. The store code
    // sits between the two dates here, unlike in getObjVenda.
    EXPECT_EQ(call_log(), std::vector<std::string>{
                              R"(getMETAVNDPRODLOJA ["0001","2026-03-01","12","2026-03-31"])"});
    EXPECT_EQ(s.cdsMETAVNDPRODLOJA->record_count(), 1);
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(DailySaving, TheCancelCommandDropsTheEditAndReloadsTheDailyTargets) {
    store_day(3, 30);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    daily().append();
    // Stored after the grid was loaded, so day 5 can show up only through a reload, not through a
    // plain cancel of the new row.
    store_day(5, 50); // another user's day
    reset_calls();
    act([&] { s.sbtCancelar->user_click(); });
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    EXPECT_EQ(s.cdsObjtVenda->change_count(), 0);
    EXPECT_EQ(daily_rows(), (std::vector<std::string>{"03=30", "05=50"}));
    // The reload puts the cursor on the first row, not where the new row was.
    EXPECT_EQ(s.cdsObjtVenda->recno(), 1);
    EXPECT_EQ(calls("getObjVenda"), 1);
    EXPECT_EQ(calls("SetObjVenda"), 0);
    EXPECT_FALSE(person_.wait_visible);
}

} // namespace
} // namespace objv::test

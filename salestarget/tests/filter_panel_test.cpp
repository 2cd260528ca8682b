// The filter panel: branch, store and month are checked against the database, and leaving the
// panel loads the month's daily targets from the server.
#include "screen_session.hpp"

namespace objv::test {
namespace {

using FilterPanel = ScreenSession;

// Typing alone clears the store; padding the code and showing the name wait until the branch field
// is left.
TEST_F(FilterPanel, LeavingTheBranchFieldPadsTheCodeShowsTheNameAndClearsTheStore) {
    struct Case {
        const char* typed;
        const char* code;
        const char* name;
    };
    const Case cases[] = {{"1", "0001", "Matriz Centro"},
                          {"2", "0002", "Filial Norte"},
                          {"0002", "0002", "Filial Norte"}};
    auto& s = open_screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each round starts from branch 0001 with a store typed in, so that there is something to
        // clear.
        type(*s.medFilial, "0001");
        type(*s.medLoja, "12");
        ASSERT_EQ(s.edtLoja->text(), "");
        type(*s.medFilial, c.typed);
        // Checked before the focus moves: a store belongs to one branch, so its code goes as soon
        // as the branch is retyped.
        EXPECT_EQ(s.medLoja->text(), "");
        focus(*s.medLoja);
        EXPECT_EQ(s.medFilial->text(), c.code);
        EXPECT_EQ(s.edtFilial->text(), c.name);
        EXPECT_EQ(s.active_control(), s.medLoja);
        // The empty store field can be left without a message, which lets the next round start
        // from the branch.
        focus(*s.medFilial);
    }
    EXPECT_TRUE(person_.take_messages().empty());
    // These checks read the database directly; the application server is not asked.
    EXPECT_EQ(total_calls(), 0);
}

TEST_F(FilterPanel, FieldChecksRefuseUnknownCodesAndKeepTheFocus) {
    auto& s = open_screen();
    // An empty branch passes the field's own check.
    type(*s.medFilial, "");
    EXPECT_TRUE(focus(*s.medLoja));
    EXPECT_TRUE(person_.take_messages().empty());

    type(*s.medFilial, "9999");
    // focus() returns false when the field being left refuses its content, and the focus then
    // stays on that field.
    EXPECT_FALSE(focus(*s.medLoja));
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Filial não cadastrada."});
    EXPECT_EQ(s.active_control(), s.medFilial);

    // Store 21 belongs to branch 0002 only.
    type(*s.medFilial, "0001");
    // The store is looked up together with the branch, so a code that exists elsewhere is still
    // unknown here.
    type(*s.medLoja, "21");
    EXPECT_FALSE(focus(*s.depData));
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Loja não cadastrada."});
    EXPECT_EQ(s.active_control(), s.medLoja);
    // A refused code leaves no name beside it.
    EXPECT_EQ(s.edtLoja->text(), "");

    type(*s.medLoja, "13");
    EXPECT_TRUE(focus(*s.depData));
    EXPECT_EQ(s.edtLoja->text(), "Loja Treze");
    EXPECT_TRUE(person_.take_messages().empty());
}

// Field checks let empty values through and cannot see later deletions, so leaving the panel
// checks all three fields again. The first failure is the only one reported.
TEST_F(FilterPanel, AFailedCheckKeepsTheFocusInThePanelAndLoadsNothing) {
    struct Case {
        const char* name;
        const char* branch;
        const char* store;
        const char* month;
        const char* remove; // SQL run before the panel is left
        const char* message;
        const char* focus; // "" when the focus stays where it was (on the month)
    };
    // The branch is checked before the store: "branch gone" removes both, yet only the branch is
    // reported. Deletions run from the dependent tables up to FILIAL.
    const Case cases[] = {
        {"branch empty", "", "", "03/2026", "", "Filial deve ser informada.", "medFilial"},
        {"branch gone", "0003", "31", "03/2026",
         "DELETE FROM VNDREALLOJA WHERE CDFILIAL = '0003'; DELETE FROM LOJA WHERE CDFILIAL = "
         "'0003'; DELETE FROM FILIAL WHERE CDFILIAL = '0003'",
         "Filial não cadastrada.", ""},
        {"store empty", "0001", "", "03/2026", "", "Loja deve ser informada.", "medLoja"},
        {"store gone", "0003", "31", "03/2026",
         "DELETE FROM VNDREALLOJA WHERE CDFILIAL = '0003'; DELETE FROM LOJA WHERE CDFILIAL = "
         "'0003'",
         "Loja não cadastrada.", "medLoja"},
        {"month empty", "0001", "12", "", "", "Mês/Ano deve ser informado.", "depData"},
        {"month invalid", "0001", "12", "13/2026", "", "Mês/Ano inválido.", "depData"},
        {"year 1898", "0001", "12", "12/1898", "", "Mês/Ano inválido.", "depData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Branch 0003 with store 31 can be removed behind the screen's back: no target refers
        // to them.
        sql("INSERT OR IGNORE INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0003', 'Filial Sul')");
        sql("INSERT OR IGNORE INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) "
            "VALUES ('0003', '31', 'Loja Trinta e Um')");
        auto& s = open_screen();
        type(*s.medFilial, c.branch);
        type(*s.medLoja, c.store);
        // The month is typed last, so the focus is on depData when the panel is left.
        type(*s.depData, c.month);
        // Nothing may be reported while typing; the message expected below must come from leaving
        // the panel.
        ASSERT_TRUE(person_.take_messages().empty());
        // Runs the statements between semicolons one by one; "branch gone" gives three. After the
        // last one find() returns npos, substr() takes the rest and the loop ends. An empty string
        // runs nothing.
        for (std::string_view statements = c.remove; !statements.empty();) {
            auto end = statements.find(';');
            sql(std::string(statements.substr(0, end)));
            statements = end == statements.npos ? "" : statements.substr(end + 1);
        }
        reset_calls();

        EXPECT_FALSE(focus(*s.dbgPadrao));
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{c.message});
        // The next line dereferences the pointer, so a lost focus has to stop the test here.
        ASSERT_NE(s.active_control(), nullptr);
        EXPECT_TRUE(s.active_control()->is_within(*s.panFiltro));
        // *c.focus is the first character of the name; for "" it is the terminating zero, which
        // selects depData.
        EXPECT_EQ(s.active_control()->name(), *c.focus ? c.focus : "depData");
        EXPECT_FALSE(s.cdsObjtVenda->active());
        EXPECT_EQ(total_calls(), 0);
        // The next case opens its own screen and must not inherit this one's fields or focus.
        act([&] { s.close(); });
    }
}

// The lower limit of the year, next to the refused 12/1898 above. The month still expands to its
// full range, 1899-01-01 to 1899-01-31.
TEST_F(FilterPanel, TheYear1899IsAValidMonth) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12", "01/1899"));
    EXPECT_TRUE(person_.take_messages().empty());
    ASSERT_GE(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0], R"(getAprovacoes ["0001"])");
    EXPECT_EQ(call_log()[1], R"(getObjVenda ["0001","12","1899-01-01","1899-01-31"])");
    EXPECT_TRUE(s.cdsObjtVenda->active());
}

TEST_F(FilterPanel, LeavingThePanelLoadsTheMonthAndEnteringItAgainClosesIt) {
    store_day(3, 250);
    store_day(10, 1200.5);
    store_day(5, 90, "12", "2026-04"); // another month
    store_day(3, 70, "13");            // another store
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    // Four days are stored, but only the two of store 12 in March appear, ordered by day.
    EXPECT_EQ(daily_rows(), (std::vector<std::string>{"03=250", "10=1200.5"}));
    // The month's status first, then its days.
    ASSERT_GE(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0], R"(getAprovacoes ["0001"])");
    EXPECT_EQ(call_log()[1], R"(getObjVenda ["0001","12","2026-03-01","2026-03-31"])");
    // The page control's own entry loads the month once more.
    EXPECT_EQ(calls("getObjVenda"), 2);
    // Kind 6, the loading animation, is searched for anywhere in the list, so other animations may
    // come before or after it.
    EXPECT_NE(std::find(person_.wait_kinds.begin(), person_.wait_kinds.end(), 6),
              person_.wait_kinds.end());
    EXPECT_FALSE(person_.wait_visible);

    // Back into the filter: the grid is empty until the panel is left again.
    EXPECT_TRUE(focus(*s.medLoja));
    // Closing the data keeps targets of one month from being shown under a filter that is being
    // changed.
    EXPECT_FALSE(s.cdsObjtVenda->active());
    store_day(20, 40);
    ASSERT_TRUE(focus(*s.dbgPadrao));
    EXPECT_EQ(daily_rows(), (std::vector<std::string>{"03=250", "10=1200.5", "20=40"}));
    // Leaving the panel again loads twice, as the first time: 2 + 2 = 4. Day 20, stored while the
    // grid was closed, proves the rows are fresh.
    EXPECT_EQ(calls("getObjVenda"), 4);

    // Moving inside the panel does not close the month again.
    EXPECT_TRUE(focus(*s.medLoja));
    EXPECT_TRUE(focus(*s.depData));
    EXPECT_FALSE(s.cdsObjtVenda->active());
    // Still 4: a load belongs to leaving the panel, not to moving between its fields.
    EXPECT_EQ(calls("getObjVenda"), 4);
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(FilterPanel, AServerFailureWhileLoadingKeepsThePanelOpen) {
    auto& s = open_screen();
    type(*s.medLoja, "12");
    type(*s.depData, "03/2026");
    stop_server();
    // The filter itself is valid, so the refusal comes from the server call made on the way out.
    EXPECT_FALSE(focus(*s.dbgPadrao));
    auto messages = person_.take_messages();
    ASSERT_EQ(messages.size(), 1u);
    // Only a fragment is compared, leaving the rest of the failure text free to vary.
    EXPECT_NE(messages[0].find("servidor de aplicação"), std::string::npos) << messages[0];
    EXPECT_EQ(s.active_control(), s.depData);
    EXPECT_FALSE(s.cdsObjtVenda->active());
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(FilterPanel, BranchLookupListsEveryBranchAndAChosenBranchClearsTheStore) {
    auto& s = open_screen();
    type(*s.medLoja, "12");
    // Leaving the store field fills in its name, which gives the lookup both a code and a name to
    // clear.
    focus(*s.depData);
    ASSERT_EQ(s.edtLoja->text(), "Loja Doze");

    // Choices are queued before the click and count from 1, so 2 takes the second row, branch
    // 0002.
    person_.row_choices = {2};
    act([&] { s.btpFilial->user_click(); });
    ASSERT_EQ(person_.lookups.size(), 1u);
    EXPECT_EQ(person_.lookups[0].title, "Filial");
    EXPECT_EQ(person_.lookup_rows, 2);
    EXPECT_EQ(s.medFilial->text(), "0002");
    EXPECT_EQ(s.edtFilial->text(), "Filial Norte");
    EXPECT_EQ(s.medLoja->text(), "");
    EXPECT_EQ(s.edtLoja->text(), "");

    // Closing the lookup without a choice changes nothing.
    person_.row_choices = {std::nullopt};
    // An empty optional stands for closing the list without choosing.
    act([&] { s.btpFilial->user_click(); });
    EXPECT_EQ(s.medFilial->text(), "0002");
    EXPECT_EQ(s.edtFilial->text(), "Filial Norte");
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(FilterPanel, StoreLookupListsTheStoresOfTheBranchOnly) {
    auto& s = open_screen();
    person_.row_choices = {2};
    act([&] { s.btpLoja->user_click(); });
    ASSERT_EQ(person_.lookups.size(), 1u);
    EXPECT_EQ(person_.lookups[0].title, "Loja");
    EXPECT_EQ(person_.lookup_rows, 2); // 12 and 13 of branch 0001, not 21 of branch 0002
    EXPECT_EQ(s.medLoja->text(), "13");
    EXPECT_EQ(s.edtLoja->text(), "Loja Treze");

    // A branch without stores: the lookup's own message, nothing chosen.
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0009', 'Filial Vazia')");
    type(*s.medFilial, "0009");
    // Moving to the store field makes the branch check run first, so the lookup works with an
    // accepted branch.
    focus(*s.medLoja);
    act([&] { s.btpLoja->user_click(); });
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Não há loja cadastrada."});
    // Still the one from before: with no rows the message replaces the list, and no second lookup
    // opens.
    EXPECT_EQ(person_.lookups.size(), 1u);
    EXPECT_EQ(s.medLoja->text(), "");
}

// The lock is not applied when the shell's setting changes but whenever the branch is checked, so
// both directions need a check to take effect.
TEST_F(FilterPanel, EveryBranchCheckReappliesTheSingleBranchLock) {
    auto& s = open_screen();
    ASSERT_TRUE(s.medFilial->enabled());
    // The shell switches to one branch only; the next check of the branch locks the field.
    host::shell_config().single_branch = true;
    EXPECT_TRUE(focus(*s.medLoja));
    // The field and its lookup button are locked together; otherwise the lookup could still change
    // the branch.
    EXPECT_FALSE(s.medFilial->enabled());
    EXPECT_FALSE(s.btpFilial->enabled());

    // Allowed every branch again, the checks of the leaving panel unlock it.
    host::shell_config().single_branch = false;
    type(*s.medLoja, "12");
    // The locked branch field cannot be left by the person, so unlocking relies on the branch
    // check that runs when the panel is left.
    ASSERT_TRUE(enter_month());
    EXPECT_TRUE(s.medFilial->enabled());
    EXPECT_TRUE(s.btpFilial->enabled());
}

} // namespace
} // namespace objv::test

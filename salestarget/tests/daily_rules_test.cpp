// Daily targets: the suggested day of a new row, the day and value rules on leaving the day
// column and on saving, and the keys the value column refuses.
#include "screen_session.hpp"

#include <fmt/format.h>

namespace objv::test {
namespace {

using DailyTargets = ScreenSession;

TEST_F(DailyTargets, ANewRowGetsTheDayAfterTheLastRegisteredDay) {
    struct Case {
        std::vector<int> days;
        const char* suggested;
    };
    // The suggestion follows the highest registered day and does not fill gaps: with days 1 and 9
    // stored it is 9 + 1 = "10", although 2 to 8 are free. An empty month gives "01".
    const Case cases[] = {{{}, "01"}, {{1, 2, 3, 4, 5}, "06"}, {{1, 9}, "10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested);
        // The cases share one database, so days left by the previous case would shift this one's
        // suggestion.
        sql("DELETE FROM METAVNDLOJA");
        for (int d : c.days)
            store_day(d, 100);
        auto& s = open_screen();
        ASSERT_TRUE(enter_month());
        // Drops the calls made while opening the screen and loading the month, because the log
        // below is compared as a whole.
        reset_calls();
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
        EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
        EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), c.suggested);
        // The arguments are branch, store and the first and last day of the month. As the
        // comparison is exact, it also shows that the append does not reload the product list:
        // cdsObjtVendaAfterScroll returns early while a row is being inserted.
        EXPECT_EQ(call_log(), std::vector<std::string>{
                                  R"(getSugereDia ["0001","12","2026-03-01","2026-03-31"])"});
        EXPECT_FALSE(person_.wait_visible);
        act([&] { s.close(); });
    }
}

// The suggestion is plain "last day plus one" and is not capped at the month's end, so in a full
// month the day rule at saving has to stop it.
TEST_F(DailyTargets, ASuggestionPastTheMonthsLastDayIsRefusedOnSave) {
    struct Case {
        const char* month;       // as typed
        const char* last_stored; // "YYYY-MM"
        int last_day;
        const char* suggested;
    };
    // April has 30 days, so 30 + 1 gives "31", which is no day of April. March gives 31 + 1 =
    // "32", which is no day of any month.
    const Case cases[] = {{"04/2026", "2026-04", 30, "31"}, {"03/2026", "2026-03", 31, "32"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        sql("DELETE FROM METAVNDLOJA");
        store_day(c.last_day, 100, "12", c.last_stored);
        auto& s = open_screen();
        ASSERT_TRUE(enter_month("12", c.month));
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
        ASSERT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), c.suggested);
        reset_calls();
        // Posts straight after the append, with no column change in between, so the refusal comes
        // from the save and not from leaving the day column.
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
        EXPECT_EQ(person_.take_messages(),
                  std::vector<std::string>{"Dia inválido para Mês/Ano informado."});
        EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
        EXPECT_EQ(s.dbgPadrao->selected_field(), "DIAVNDLOJ");
        EXPECT_EQ(calls("getConfereDia"), 0);
        EXPECT_EQ(calls("SetObjVenda"), 0);
        // The refused row is still in Insert state; cancelling it lets the screen close without an
        // open edit.
        act([&] { s.dbgPadrao->user_cancel(); });
        act([&] { s.close(); });
    }
}

TEST_F(DailyTargets, DayOutsideTheMonthIsRefusedBeforeTheServerIsAsked) {
    struct Case {
        const char* month;
        const char* day;
        bool accepted;
        const char* stored; // the row's date once saved
    };
    // The two February cases differ only in the year: 2024 is a leap year and has a 29th, 2025 has
    // not. Day "5" checks that a single digit is stored as the 5th. The stored text is read for
    // accepted days only.
    const Case cases[] = {
        {"04/2026", "00", false, ""},
        {"04/2026", "31", false, ""},
        {"02/2025", "29", false, ""},
        {"02/2024", "29", true, "2024-02-29=10"},
        {"04/2026", "30", true, "2026-04-30=10"},
        {"04/2026", "5", true, "2026-04-05=10"},
        {"03/2026", "31", true, "2026-03-31=10"},
    };
    // One screen serves all the cases, so every pass must end in Browse state with the focus back
    // in the filter.
    auto& s = open_screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " day " + c.day);
        sql("DELETE FROM METAVNDLOJA");
        type(*s.medLoja, "12");
        type(*s.depData, c.month);
        // Moving from the filter into the grid runs pgcPadraoEnter, which loads the targets of the
        // month just typed.
        ASSERT_TRUE(focus(*s.dbgPadrao));
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("DIAVNDLOJ"); });
        in_grid(*s.dbgPadrao, [&](tk::Grid& g) { g.user_type_cell(c.day); });
        // The append has already asked for a suggested day; from here on the counters show only
        // what leaving the day column causes.
        reset_calls();
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("VRMETAVNDLOJ"); });
        if (!c.accepted) {
            EXPECT_EQ(person_.take_messages(),
                      std::vector<std::string>{"Dia inválido para Mês/Ano informado."});
            EXPECT_EQ(s.dbgPadrao->selected_field(), "DIAVNDLOJ");
            EXPECT_EQ(s.active_control(), s.dbgPadrao);
            EXPECT_EQ(calls("getConfereDia"), 0);
            in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_cancel(); });
        } else {
            EXPECT_TRUE(person_.take_messages().empty());
            EXPECT_EQ(s.dbgPadrao->selected_field(), "VRMETAVNDLOJ");
            // Counted before the post, so this one call belongs to the column exit. The save asks
            // the server again, as DuplicateDayIsRefusedOnSave shows.
            EXPECT_EQ(calls("getConfereDia"), 1);
            in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("10"); });
            in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
            EXPECT_TRUE(person_.take_messages().empty());
            EXPECT_EQ(stored_days(), std::vector<std::string>{c.stored});
        }
        EXPECT_FALSE(person_.wait_visible);
        EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
        // The filter panel is enabled only while nothing is being edited, hence the Browse check
        // just above. Leaving the grid also makes the next case's focus a fresh entry that loads
        // its own month.
        focus(*s.depData);
    }
}

TEST_F(DailyTargets, DuplicateDayIsRefusedOnColumnExit) {
    store_day(7, 300);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("DIAVNDLOJ"); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("7"); });
    reset_calls();
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("VRMETAVNDLOJ"); });
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Dia já cadastrado."});
    // The date sent is built from the filter's month and the typed day: 03/2026 and "7" give
    // 2026-03-07.
    EXPECT_EQ(call_log(), std::vector<std::string>{R"(getConfereDia ["0001","12","2026-03-07"])"});
    EXPECT_EQ(s.dbgPadrao->selected_field(), "DIAVNDLOJ");
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
    // The refusal keeps the typed day in the row, already padded from "7" to "07", so the user can
    // correct it in place.
    EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), "07");
    EXPECT_FALSE(person_.wait_visible);
}

// Leaving the day column checks for a duplicate, but that answer can be out of date by the time
// the row is saved. The save must therefore ask again.
TEST_F(DailyTargets, DuplicateDayIsRefusedOnSave) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("DIAVNDLOJ"); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("8"); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("VRMETAVNDLOJ"); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("100"); });
    // Day 8 has to pass the column check first; otherwise the message expected later could stem
    // from that check instead of the save.
    ASSERT_TRUE(person_.take_messages().empty());
    // Someone else registers the same day meanwhile.
    store_day(8, 555);
    reset_calls();
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Dia já cadastrado."});
    EXPECT_EQ(calls("getConfereDia"), 1);
    EXPECT_EQ(calls("SetObjVenda"), 0);
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
    EXPECT_EQ(s.dbgPadrao->selected_field(), "DIAVNDLOJ");
    // Only the day has to be corrected after the refusal: the value typed before it stays in the
    // row.
    EXPECT_EQ(s.cdsObjtVenda->field("VRMETAVNDLOJ").as_string(), "100");
    EXPECT_EQ(stored_days(), std::vector<std::string>{"2026-03-08=555"});
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(DailyTargets, AnEmptyDayPassesTheColumnButNotTheSave) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("DIAVNDLOJ"); });
    // Clears the suggested day, which the append has already put into the cell.
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell(""); });
    reset_calls();
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("VRMETAVNDLOJ"); });
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(s.dbgPadrao->selected_field(), "VRMETAVNDLOJ");
    EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), "");
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("100"); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Dia deve ser informado."});
    EXPECT_EQ(s.dbgPadrao->selected_field(), "DIAVNDLOJ");
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
    // Covers everything since the reset, both the column exit and the refused save: with an empty
    // day there is no date to ask about, so the server is not called at all.
    EXPECT_EQ(total_calls(), 0);
}

TEST_F(DailyTargets, AnEmptyValueIsRefusedAndZeroIsAValue) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
    // Leaves the suggested day as it is and moves to the value column, so the empty value is the
    // row's one fault.
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("VRMETAVNDLOJ"); });
    reset_calls();
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Objetivo de Venda deve ser informado."});
    EXPECT_EQ(s.dbgPadrao->selected_field(), "VRMETAVNDLOJ");
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
    EXPECT_EQ(calls("SetObjVenda"), 0);

    // Continues with the same refused row: typing the missing value is enough to save it, without
    // starting a new one.
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("0"); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    EXPECT_EQ(stored_days(), std::vector<std::string>{"2026-03-01=0"});
}

TEST_F(DailyTargets, SignAndExponentKeysAreDroppedInTheValueColumn) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Refused keys are dropped one by one while the rest of the text stands, so "1e3" becomes 13
    // and not 1000, and "-150" becomes 150. Comma and point both work as the decimal separator:
    // "2,5" is stored as 2.5.
    const Case cases[] = {{"-150", "150"}, {"+150", "150"},      {"1e3", "13"},
                          {"1E3", "13"},   {"1500.5", "1500.5"}, {"2,5", "2.5"}};
    open_screen();
    ASSERT_TRUE(enter_month());
    int day = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // No day is given, so the rows fall on consecutive days, 2026-03-01 for the first case up
        // to 2026-03-06 for the sixth.
        add_day("", c.typed);
        EXPECT_TRUE(person_.take_messages().empty());
        auto days = stored_days();
        // The day counter doubles as the expected number of rows. This must be an ASSERT, because
        // back() on an empty list is undefined.
        ASSERT_EQ(days.size(), static_cast<std::size_t>(day));
        EXPECT_EQ(days.back(), fmt::format("2026-03-{:02}={}", day, c.stored));
        ++day;
    }
}

TEST_F(DailyTargets, TheDayColumnTakesDigitsOnlyAndOneDigitReadsAsThatDay) {
    open_screen();
    ASSERT_TRUE(enter_month());
    // The "x" is dropped and the lone "5" is read as day 05, not as the first digit of an
    // unfinished number.
    add_day("x5", "40");
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(stored_days(), std::vector<std::string>{"2026-03-05=40"});
    EXPECT_EQ(daily_rows(), std::vector<std::string>{"05=40"});
}

TEST_F(DailyTargets, PostingAnExistingRowFromEditMakesNoDayChecks) {
    store_day(4, 100);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    reset_calls();
    // Loading the month may already have shown wait animations; clearing the list leaves only
    // those of the edit and the save for the check below.
    person_.wait_kinds.clear();
    // The edit has to start from the navigator: the state rules keep the Alterar command disabled
    // while dtsPadrao shows the daily set, whereas the navigator offers Edit on the daily tab.
    act([&] { s.dbnPadrao->user_click(tk::NavButton::Edit); });
    ASSERT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Edit);
    act([&] { s.sbtGravar->user_click(); });
    // Its own day would be a duplicate if the day rule ran.
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    EXPECT_EQ(calls("getConfereDia"), 0);
    EXPECT_EQ(calls("getSugereDia"), 0);
    // The row took the filter's branch, store and month, which it already had: nothing changed,
    // so nothing is sent and no saving animation is shown.
    EXPECT_EQ(calls("SetObjVenda"), 0);
    EXPECT_TRUE(person_.wait_kinds.empty());
    EXPECT_EQ(s.cdsObjtVenda->change_count(), 0);
    EXPECT_EQ(stored_days(), std::vector<std::string>{"2026-03-04=100"});
}

TEST_F(DailyTargets, AnInvalidFilterIsReportedFirstAndNothingIsSent) {
    struct Case {
        const char* name;
        std::vector<const char*> remove;
        const char* message;
    };
    // In the second case both the store and the branch are missing, yet only the branch message is
    // expected: the branch rule runs first and ends the save.
    const Case cases[] = {
        {"store gone", {"DELETE FROM LOJA WHERE CDFILIAL = '0003'"}, "Loja não cadastrada."},
        {"branch gone",
         {"DELETE FROM LOJA WHERE CDFILIAL = '0003'", "DELETE FROM FILIAL WHERE CDFILIAL = '0003'"},
         "Filial não cadastrada."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what the previous case removed. After "store gone" the branch still exists, so
        // this insert is ignored and only the store comes back.
        sql("INSERT OR IGNORE INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0003', 'Filial Sul')");
        sql("INSERT OR IGNORE INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0003', '31', 'Loja "
            "31')");
        auto& s = open_screen();
        // The branch goes in before the store, because a changed branch clears the store field.
        type(*s.medFilial, "0003");
        ASSERT_TRUE(enter_month("31"));
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("VRMETAVNDLOJ"); });
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("100"); });
        ASSERT_TRUE(person_.take_messages().empty());
        // The rows disappear only after the filter has been accepted and the new row filled in, so
        // the save is the first step that can notice.
        for (const char* statement : c.remove)
            sql(statement);
        reset_calls();
        in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{c.message});
        // Not even the duplicate test is reached. Branch and store are looked up by queries on the
        // shared database, which are not calls to the application server.
        EXPECT_EQ(total_calls(), 0);
        EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
        act([&] { s.dbgPadrao->user_cancel(); });
        act([&] { s.close(); });
    }
}

TEST_F(DailyTargets, AServerFailureOfTheDuplicateTestKeepsTheRowAndHidesTheAnimation) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_select_column("VRMETAVNDLOJ"); });
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_type_cell("100"); });
    // Stopped only now, because loading the month and suggesting the day need a running server.
    stop_server();
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_post(); });
    auto messages = person_.take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("servidor de aplicação"), std::string::npos) << messages[0];
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
    // The focus moves from the value back to the day: a failed duplicate test is handled like a
    // refused day, and the row with its value stays open for another try.
    EXPECT_EQ(s.dbgPadrao->selected_field(), "DIAVNDLOJ");
    EXPECT_EQ(s.cdsObjtVenda->field("VRMETAVNDLOJ").as_string(), "100");
    EXPECT_EQ(calls("SetObjVenda"), 0);
    EXPECT_FALSE(person_.wait_visible);
}

// A failure during the append ends the insert altogether, unlike a failure during the save, which
// keeps the row.
TEST_F(DailyTargets, AFailedSuggestionEndsTheNewRow) {
    store_day(2, 80);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    stop_server();
    in_grid(*s.dbgPadrao, [](tk::Grid& g) { g.user_append(); });
    EXPECT_EQ(person_.take_messages().size(), 1u);
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    // The stored day is still listed and no half-started row remains beside it.
    EXPECT_EQ(daily_rows(), std::vector<std::string>{"02=80"});
    EXPECT_FALSE(person_.wait_visible);
}

} // namespace
} // namespace objv::test

// Daily targets: the suggested day of a new row, and the day and value rules on leaving the day
// column and on saving (the keys each column takes: grid_keys_test.cpp).
#include "screen_session.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace objv::test {
namespace {

using DailyTargets = ScreenSession;

TEST_F(DailyTargets, ANewRowGetsTheDayAfterTheLastRegisteredDay) {
    struct Case {
        std::vector<int> days;
        const char* suggested;
    };
    const Case cases[] = {{{}, "01"}, {{1, 2, 3, 4, 5}, "06"}, {{1, 9}, "10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested);
        sql("DELETE FROM METAVNDLOJA");
        for (int d : c.days)
            store_day(d, 100);
        auto& s = open_screen();
        ASSERT_TRUE(enter_month());
        reset_calls();
        daily().append();
        EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
        EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), c.suggested);
        EXPECT_EQ(call_log(), std::vector<std::string>{
                                  R"(getSugereDia ["0001","12","2026-03-01","2026-03-31"])"});
        EXPECT_FALSE(person_.wait_visible);
        act([&] { s.close(); });
    }
}

// Where a new daily row is refused: when the day column is left (a day out of the month, or one
// already registered), when it is saved (what only the save checks, or what changed meanwhile),
// or not at all.
enum class RefusedAt { ColumnExit, Save, Never };

struct DailyRow {
    const char* name;
    std::vector<std::pair<int, double>> stored_before = {}; // days of stored_month already stored
    const char* stored_month = "2026-03";
    const char* month = "03/2026"; // as typed in the filter
    // Typed into the day column; none: the column is not visited and the suggestion stays.
    std::optional<std::string> day = {};
    // Typed into the value column ("": chosen, nothing typed), which leaves the day column;
    // none: the column is not visited.
    std::optional<std::string> value = {};
    std::optional<int> stored_meanwhile = {}; // a day another user stores before the save (555)
    RefusedAt refused = RefusedAt::Never;
    const char* message = "";                   // the refusal
    const char* column_after = "";              // the column selected after the refusal
    std::vector<std::string> stored_after = {}; // the store's targets in the end
    // Finer checks, each where it tells something.
    const char* suggested = nullptr;   // the day the new row gets
    const char* check_sent = nullptr;  // the duplicate test sent when the day column is left
    int checks_on_exit = -1;           // duplicate tests sent when the day column is left
    int checks_on_save = -1;           // duplicate tests sent by the save
    bool no_calls = false;             // no server call from leaving the day column to the end
    const char* day_after = nullptr;   // the day field once the day column is left
    const char* value_after = nullptr; // the value field after the refusal
    const char* retry_value = nullptr; // typed after a refused save; the row is then stored
};

void PrintTo(const DailyRow& c, std::ostream* os) {
    *os << c.name;
}

const char* const kDayInvalid = "Dia inválido para Mês/Ano informado.";
const char* const kDayTaken = "Dia já cadastrado.";

const DailyRow kDailyRows[] = {
    // The range comes first and never reaches the server.
    {.name = "DayZeroOfApril",
     .month = "04/2026",
     .day = "00",
     .value = "",
     .refused = RefusedAt::ColumnExit,
     .message = kDayInvalid,
     .column_after = "DIAVNDLOJ",
     .checks_on_exit = 0},
    {.name = "April31",
     .month = "04/2026",
     .day = "31",
     .value = "",
     .refused = RefusedAt::ColumnExit,
     .message = kDayInvalid,
     .column_after = "DIAVNDLOJ",
     .checks_on_exit = 0},
    {.name = "February29OfACommonYear",
     .month = "02/2025",
     .day = "29",
     .value = "",
     .refused = RefusedAt::ColumnExit,
     .message = kDayInvalid,
     .column_after = "DIAVNDLOJ",
     .checks_on_exit = 0},
    {.name = "February29OfALeapYear",
     .month = "02/2024",
     .day = "29",
     .value = "10",
     .stored_after = {"2024-02-29=10"},
     .checks_on_exit = 1},
    {.name = "April30",
     .month = "04/2026",
     .day = "30",
     .value = "10",
     .stored_after = {"2026-04-30=10"},
     .checks_on_exit = 1},
    {.name = "OneDigitDay",
     .month = "04/2026",
     .day = "5",
     .value = "10",
     .stored_after = {"2026-04-05=10"},
     .checks_on_exit = 1},
    {.name = "March31",
     .month = "03/2026",
     .day = "31",
     .value = "10",
     .stored_after = {"2026-03-31=10"},
     .checks_on_exit = 1},
    {.name = "DuplicateDayOnColumnExit",
     .stored_before = {{7, 300}},
     .day = "7",
     .value = "",
     .refused = RefusedAt::ColumnExit,
     .message = kDayTaken,
     .column_after = "DIAVNDLOJ",
     .stored_after = {"2026-03-07=300"},
     .check_sent = R"(getConfereDia ["0001","12","2026-03-07"])",
     .day_after = "07"},
    // Someone else registers the same day between the column exit and the save.
    {.name = "DuplicateDayOnSave",
     .day = "8",
     .value = "100",
     .stored_meanwhile = 8,
     .refused = RefusedAt::Save,
     .message = kDayTaken,
     .column_after = "DIAVNDLOJ",
     .stored_after = {"2026-03-08=555"},
     .checks_on_save = 1,
     .value_after = "100"},
    // An empty day passes the column and is refused by the save.
    {.name = "EmptyDay",
     .day = "",
     .value = "100",
     .refused = RefusedAt::Save,
     .message = "Dia deve ser informado.",
     .column_after = "DIAVNDLOJ",
     .no_calls = true,
     .day_after = ""},
    // Zero is a value: typed after the refusal, the row is stored.
    {.name = "EmptyValueThenZero",
     .value = "",
     .refused = RefusedAt::Save,
     .message = "Objetivo de Venda deve ser informado.",
     .column_after = "VRMETAVNDLOJ",
     .stored_after = {"2026-03-01=0"},
     .retry_value = "0"},
    // The suggestion after the month's last day is kept until the save refuses it.
    {.name = "SuggestionPastApril30",
     .stored_before = {{30, 100}},
     .stored_month = "2026-04",
     .month = "04/2026",
     .refused = RefusedAt::Save,
     .message = kDayInvalid,
     .column_after = "DIAVNDLOJ",
     .stored_after = {"2026-04-30=100"},
     .suggested = "31",
     .checks_on_save = 0},
    {.name = "SuggestionPastMarch31",
     .stored_before = {{31, 100}},
     .month = "03/2026",
     .refused = RefusedAt::Save,
     .message = kDayInvalid,
     .column_after = "DIAVNDLOJ",
     .stored_after = {"2026-03-31=100"},
     .suggested = "32",
     .checks_on_save = 0},
};

class DailyRowRefusal : public ScreenSession, public ::testing::WithParamInterface<DailyRow> {};

TEST_P(DailyRowRefusal, IsRefusedWhereItsRuleRuns) {
    const DailyRow& c = GetParam();
    for (const auto& [day, value] : c.stored_before)
        store_day(day, value, "12", c.stored_month);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12", c.month));
    auto g = daily();
    g.append();
    if (c.suggested) {
        EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), c.suggested);
    }
    if (c.day) {
        g.column("DIAVNDLOJ");
        g.type(*c.day);
    }

    reset_calls();
    if (c.value)
        g.column("VRMETAVNDLOJ");
    const int exit_checks = calls("getConfereDia");
    if (c.checks_on_exit >= 0) {
        EXPECT_EQ(exit_checks, c.checks_on_exit);
    }
    if (c.check_sent) {
        EXPECT_EQ(call_log(), std::vector<std::string>{c.check_sent});
    }
    if (c.day_after) {
        EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), c.day_after);
    }
    if (c.refused == RefusedAt::ColumnExit) {
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(s.dbgPadrao->selected_field(), c.column_after);
        EXPECT_EQ(s.active_control(), s.dbgPadrao);
        EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
        EXPECT_FALSE(person_.wait_visible);
        g.cancel();
    } else {
        EXPECT_TRUE(person_.take_messages().empty());
        if (c.value) {
            EXPECT_EQ(s.dbgPadrao->selected_field(), "VRMETAVNDLOJ");
            if (!c.value->empty())
                g.type(*c.value);
        }
        if (c.stored_meanwhile)
            store_day(*c.stored_meanwhile, 555);
        g.post();
        if (c.refused == RefusedAt::Save) {
            EXPECT_EQ(person_.take_messages(), std::vector<std::string>{c.message});
            EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
            EXPECT_EQ(s.dbgPadrao->selected_field(), c.column_after);
            EXPECT_EQ(calls("SetObjVenda"), 0);
            if (c.checks_on_save >= 0) {
                EXPECT_EQ(calls("getConfereDia") - exit_checks, c.checks_on_save);
            }
            if (c.no_calls) {
                EXPECT_EQ(total_calls(), 0);
            }
            if (c.value_after) {
                EXPECT_EQ(s.cdsObjtVenda->field("VRMETAVNDLOJ").as_string(), c.value_after);
            }
            EXPECT_FALSE(person_.wait_visible);
            if (c.retry_value) {
                g.type(c.retry_value);
                g.post();
                EXPECT_TRUE(person_.take_messages().empty());
            } else {
                g.cancel();
            }
        } else {
            EXPECT_TRUE(person_.take_messages().empty());
        }
    }
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    EXPECT_EQ(stored_days(), c.stored_after);
    EXPECT_FALSE(person_.wait_visible);
}

INSTANTIATE_TEST_SUITE_P(DailyTargets, DailyRowRefusal, ::testing::ValuesIn(kDailyRows),
                         [](const auto& info) { return std::string(info.param.name); });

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
    const Case cases[] = {
        {"store gone",
         {"DELETE FROM VNDREALLOJA WHERE CDFILIAL = '0003'",
          "DELETE FROM LOJA WHERE CDFILIAL = '0003'"},
         "Loja não cadastrada."},
        {"branch gone",
         {"DELETE FROM VNDREALLOJA WHERE CDFILIAL = '0003'",
          "DELETE FROM LOJA WHERE CDFILIAL = '0003'", "DELETE FROM FILIAL WHERE CDFILIAL = '0003'"},
         "Filial não cadastrada."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("INSERT OR IGNORE INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0003', 'Filial Sul')");
        sql("INSERT OR IGNORE INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0003', '31', 'Loja "
            "31')");
        auto& s = open_screen();
        type(*s.medFilial, "0003");
        ASSERT_TRUE(enter_month("31"));
        daily().append();
        daily().column("VRMETAVNDLOJ");
        daily().type("100");
        ASSERT_TRUE(person_.take_messages().empty());
        for (const char* statement : c.remove)
            sql(statement);
        reset_calls();
        daily().post();
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(total_calls(), 0);
        EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
        act([&] { s.dbgPadrao->user_cancel(); });
        act([&] { s.close(); });
    }
}

TEST_F(DailyTargets, AServerFailureOfTheDuplicateTestKeepsTheRowAndHidesTheAnimation) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    daily().append();
    daily().column("VRMETAVNDLOJ");
    daily().type("100");
    stop_server();
    daily().post();
    auto messages = person_.take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("servidor de aplicação"), std::string::npos) << messages[0];
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Insert);
    EXPECT_EQ(s.dbgPadrao->selected_field(), "DIAVNDLOJ");
    EXPECT_EQ(s.cdsObjtVenda->field("VRMETAVNDLOJ").as_string(), "100");
    EXPECT_EQ(calls("SetObjVenda"), 0);
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(DailyTargets, AFailedSuggestionEndsTheNewRow) {
    store_day(2, 80);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    stop_server();
    daily().append();
    EXPECT_EQ(person_.take_messages().size(), 1u);
    EXPECT_EQ(s.cdsObjtVenda->state(), tk::DataSetState::Browse);
    EXPECT_EQ(daily_rows(), std::vector<std::string>{"02=80"});
    EXPECT_FALSE(person_.wait_visible);
}

} // namespace
} // namespace objv::test

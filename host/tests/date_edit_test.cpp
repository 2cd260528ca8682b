// The date editor: typed digits, texts, month ranges and the check when it is left.
#include "support/test_person.hpp"

#include "objv/host/date_edit.hpp"
#include "objv/toolkit/form.hpp"

#include <gtest/gtest.h>

namespace objv::host {
namespace {

using namespace std::chrono;
using testing::TestPerson;

// Drives a date editor as a person would, by typing, single keys, steps and leaving the field, and
// also from code. After each action the tests compare the text shown with the date and the month
// range the editor derives from it. A missing date is turned into the word "none", so that table
// rows and failure messages can treat dates and their absence as plain text. The tests cover the
// layout with the day and the one with month and year only.
std::string iso(const std::optional<wire::Date>& d) {
    return d ? wire::format_iso_date(*d) : std::string("none");
}

// The form owns both editors, so it is declared before the references. The second editor only
// gives the focus somewhere to go.
class DateEditor : public ::testing::Test {
protected:
    tk::Form form{"frmTeste", "TfrmTeste"};
    TDateEditPlus& dep = form.add<TDateEditPlus>("depData");
    tk::Edit& other = form.add<tk::Edit>("edtOutro");
};

TEST_F(DateEditor, TypedDigitsGetTheirSeparatorsAndGiveTheMonthRange) {
    struct Case {
        const char* typed;
        const char* text;
        const char* date;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"01032026", "01/03/2026", "2026-03-01", "2026-03-01", "2026-03-31"},
        {"01/03/2026", "01/03/2026", "2026-03-01", "2026-03-01", "2026-03-31"},
        {"15022024", "15/02/2024", "2024-02-15", "2024-02-01", "2024-02-29"}, // leap year
        {"15022023", "15/02/2023", "2023-02-15", "2023-02-01", "2023-02-28"},
        {"01022000", "01/02/2000", "2000-02-01", "2000-02-01", "2000-02-29"}, // 400-year rule
        {"01021900", "01/02/1900", "1900-02-01", "1900-02-01", "1900-02-28"}, // century rule
        {"30042026", "30/04/2026", "2026-04-30", "2026-04-01", "2026-04-30"},
        {"31122026", "31/12/2026", "2026-12-31", "2026-12-01", "2026-12-31"},
    };
    // One editor serves all the rows without being cleared between them, which works because
    // typing a text replaces the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dep.user_type(c.typed);
        EXPECT_EQ(dep.text(), c.text);
        EXPECT_TRUE(dep.IsDateValid());
        EXPECT_EQ(iso(dep.GetDate()), c.date);
        EXPECT_EQ(iso(dep.GetPrimDia()), c.first);
        EXPECT_EQ(iso(dep.GetUltDia()), c.last);
    }
}

// The wrong text stays visible so that it can be corrected, but the date and both ends of the
// month are absent. A caller has to expect an empty result even when the editor shows something.
TEST_F(DateEditor, AnImpossibleTypedDateStaysAsTypedAndIsNoDate) {
    const char* cases[][2] = {
        {"29022023", "29/02/2023"}, // no leap day that year
        {"31042026", "31/04/2026"}, {"00032026", "00/03/2026"},
        {"01132026", "01/13/2026"}, {"0103", "01/03"}, // not finished
        {"010320", "01/03/20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        dep.user_type(c[0]);
        EXPECT_EQ(dep.text(), c[1]);
        EXPECT_FALSE(dep.IsDateValid());
        EXPECT_EQ(iso(dep.GetDate()), "none");
        EXPECT_EQ(iso(dep.GetPrimDia()), "none");
        EXPECT_EQ(iso(dep.GetUltDia()), "none");
    }
}

TEST_F(DateEditor, KeysOneByOneBackspaceAndTypingOverAText) {
    // The loop also walks over the zero that ends the literal, which the test below skips. The
    // letter is dropped, and the third digit lands behind a separator that wasn't typed.
    for (char32_t ch : U"01x0") // no letter belongs in a date
        if (ch)
            dep.user_key(ch);
    EXPECT_EQ(dep.text(), "01/0");
    dep.user_key(U'/'); // a separator only where the layout puts one
    EXPECT_EQ(dep.text(), "01/0");
    // Code 8 is the backspace. It takes off one character at a time, separators included.
    dep.user_key(8);
    EXPECT_EQ(dep.text(), "01/");
    // The separator is already there, so a second one is ignored.
    dep.user_key(U'/');
    EXPECT_EQ(dep.text(), "01/");
    // The first backspace removes the separator and the second a digit: "01/" becomes "01" and
    // then "0".
    dep.user_key(8);
    dep.user_key(8);
    EXPECT_EQ(dep.text(), "0");
    dep.user_key(U'1');
    dep.user_key(U'/');
    EXPECT_EQ(dep.text(), "01/");

    dep.user_type("01032026");
    dep.user_key(U'1'); // complete: no more digits
    EXPECT_EQ(dep.text(), "01/03/2026");
    // Unlike single keys, which add to the text, this starts over even when the date is full.
    dep.user_type("0104"); // typing replaces the whole text, complete or not
    EXPECT_EQ(dep.text(), "01/04");
    dep.user_type("15042026");
    EXPECT_EQ(dep.text(), "15/04/2026");
    dep.user_type("");
    EXPECT_EQ(dep.text(), "");
}

TEST_F(DateEditor, WithoutTheDayItShowsMonthAndYearAndKeepsOnlyThemOfATypedDay) {
    // From here the editor works in the layout of month and year.
    dep.SetShowDia(false);
    struct Case {
        const char* typed;
        const char* text;
        // There is no separate column for the date, because without a day the editor gives the
        // first of the month: "15022024" shows 02/2024 and gives 2024-02-01.
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"032026", "03/2026", "2026-03-01", "2026-03-31"},
        {"03/2026", "03/2026", "2026-03-01", "2026-03-31"},
        {"15022024", "02/2024", "2024-02-01", "2024-02-29"}, // the day is dropped
        {"01122026", "12/2026", "2026-12-01", "2026-12-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dep.user_type(c.typed);
        EXPECT_EQ(dep.text(), c.text);
        EXPECT_EQ(iso(dep.GetDate()), c.first);
        EXPECT_EQ(iso(dep.GetPrimDia()), c.first);
        EXPECT_EQ(iso(dep.GetUltDia()), c.last);
    }
    // Month 13 is refused in the short layout too.
    dep.user_type("132026");
    EXPECT_FALSE(dep.IsDateValid());

    // Switching the day back on keeps the date shown.
    dep.SetDate(year{2026} / 5 / 20);
    EXPECT_EQ(dep.text(), "05/2026");
    dep.SetShowDia(true);
    EXPECT_EQ(dep.text(), "01/05/2026");
}

TEST_F(DateEditor, CodeSetsAndClearsTheDateAndChangeEventsRunOnce) {
    int changes = 0;
    dep.on_change = [&](tk::Edit&) { ++changes; };
    dep.SetDate(year{2026} / 3 / 7);
    EXPECT_EQ(dep.text(), "07/03/2026");
    // Setting the date already shown is no change, so the counter stays at 1.
    dep.SetDate(year{2026} / 3 / 7);
    EXPECT_EQ(changes, 1);
    // Clearing from code counts as one change, which brings the counter to 2.
    dep.SetDate(std::nullopt);
    EXPECT_EQ(dep.text(), "");
    EXPECT_FALSE(dep.IsDateValid());
    EXPECT_EQ(changes, 2);
}

TEST_F(DateEditor, StepsMoveByADayOrAMonthAcrossTheirEnds) {
    // 2024 is a leap year, so one step from the 28th stays in February and the next one crosses
    // into March.
    dep.SetDate(year{2024} / 2 / 28);
    dep.user_step(1);
    EXPECT_EQ(dep.text(), "29/02/2024");
    dep.user_step(1);
    EXPECT_EQ(dep.text(), "01/03/2024");
    dep.user_step(-1);
    EXPECT_EQ(dep.text(), "29/02/2024");
    dep.SetShowDia(false);
    dep.SetDate(year{2026} / 12 / 1);
    // Without the day a step is a whole month and carries into the year: December 2026 plus one is
    // January 2027, and two back from there is November 2026.
    dep.user_step(1);
    EXPECT_EQ(dep.text(), "01/2027");
    dep.user_step(-2);
    EXPECT_EQ(dep.text(), "11/2026");
}

TEST_F(DateEditor, WeekdayNamesComeFromNomeSemana) {
    dep.SetDate(year{2026} / 3 / 1); // a Sunday
    EXPECT_EQ(dep.weekday_name(), "Domingo");
    dep.SetDate(year{2026} / 3 / 4);
    EXPECT_EQ(dep.weekday_name(), "Quarta-feira");
    // The names run from Sunday to Saturday. The 4th of March 2026 is a Wednesday, so the fourth
    // entry is expected.
    dep.NomeSemana = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    EXPECT_EQ(dep.weekday_name(), "qua");
    // With no date there is no weekday, and the name is empty instead of the first entry.
    dep.SetDate(std::nullopt);
    EXPECT_EQ(dep.weekday_name(), "");
}

TEST_F(DateEditor, CheckValidDateKeepsTheFocusOnAnInvalidDate) {
    TestPerson person;
    // The check runs as the focus leaves the editor, which is why the editor must be given the
    // focus first.
    dep.on_exit = [this](tk::Control&) { dep.CheckValidDate(); };
    form.set_focus(dep);
    dep.user_type("31022026");
    // The check shows its message and raises Abort. That stops the move, so the invalid editor
    // remains the active control.
    EXPECT_THROW(form.set_focus(other), tk::Abort);
    EXPECT_EQ(form.active_control(), &dep);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].first, MsgKind::Error);
    EXPECT_EQ(person.messages[0].second, "Data inválida.");

    dep.user_type("28022026");
    EXPECT_TRUE(form.set_focus(other));
    dep.clear(); // an empty editor holds no date, and that is no error
    EXPECT_NO_THROW(dep.CheckValidDate());
    // Still the one message from the first attempt: neither the valid date nor the empty editor
    // added another.
    EXPECT_EQ(person.messages.size(), 1u);
}

TEST_F(DateEditor, ReadOnlyOrDisabledTakesNoTypingNorSteps) {
    // Setting the date from code comes before the lock, so there is a known text that typing and
    // steps must leave alone.
    dep.SetDate(year{2026} / 3 / 1);
    dep.set_read_only(true);
    dep.user_type("15042026");
    dep.user_step(1);
    EXPECT_EQ(dep.text(), "01/03/2026");
    // Read-only is lifted first, so that being disabled is the only thing left to stop the step.
    dep.set_read_only(false);
    dep.set_enabled(false);
    dep.user_step(1);
    EXPECT_EQ(dep.text(), "01/03/2026");
}

} // namespace
} // namespace objv::host

// The grid: typing through the key filter, field validity, mask and size; column exit;
// cancel on exit; focus for a field; row actions.
#include "objv/toolkit/edit.hpp"
#include "objv/toolkit/form.hpp"
#include "objv/toolkit/grid.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

// A daily grid: the day column with its mask and the value column without sign or exponent.
struct DailyGrid : Form {
    // The order of these members matters: the data source takes the address of the set, so the set
    // must be declared first.
    RecordSet& set = add_record_set("cdsObjtVenda");
    DataSource& source = add_data_source("dtsPadrao", &set);
    Edit& outside = add<Edit>("medFilial");
    Grid& grid = add<Grid>("dbgPadrao");

    explicit DailyGrid(bool with_rows = true) : Form("frm", "TFrm") {
        // The mask sits on the field and not on the grid column. The grid takes it from there,
        // which is why a typed "9" later reads back as "9 ".
        set.add_field("DIAVNDLOJ", wire::FieldType::String, 2).set_edit_mask("99;1; ");
        set.add_field("VRMETAVNDLOJ", wire::FieldType::Float);
        wire::DataPacket p;
        p.fields = {{"DIAVNDLOJ", wire::FieldType::String, 2},
                    {"VRMETAVNDLOJ", wire::FieldType::Float, 0}};
        // Without rows the set is still opened by the load but stays empty, so the first accepted
        // key starts a new row and does not edit an existing one.
        if (with_rows)
            p.rows = {{std::string("01"), 10.0}, {std::string("02"), 20.0}};
        set.load(p);
        grid.set_data_source(&source);
        grid.add_column("DIAVNDLOJ", "Dia", 41);
        grid.add_column("VRMETAVNDLOJ", "Objetivo de Venda", 117);
        // The filter looks at the selected column first, so it leaves the day column alone and its
        // mask has to refuse signs and letters by itself.
        grid.on_key_press = [](Grid& g, char32_t& ch) {
            if (g.selected_field() == "VRMETAVNDLOJ" &&
                (ch == U'+' || ch == U'-' || ch == U'e' || ch == U'E'))
                ch = 0;
        };
        // The focus starts on the grid, so that tests which move it to the outside edit have a
        // grid exit to run.
        set_focus(grid);
    }
};

struct TypingCase {
    const char* name;
    // Decides the state a first accepted key leads to: Edit on an existing row, Insert on an empty
    // set.
    bool with_rows;
    int column;
    const char* typed;
    const char* cell;   // the cell editor afterwards; nullptr when it never opened
    DataSetState state; // the set's state afterwards
};

// In "-1e5,5" the filter drops '-' and 'e', which leaves "15,5". In "ab" neither letter is
// filtered, so the float field itself refuses them. When no key is accepted, the cell editor never
// opens and the set stays in Browse.
const TypingCase kTypingCases[] = {
    {"day: the mask keeps digits and a blank", false, 0, "3x", "3 ", DataSetState::Insert},
    {"day: two digits fill it", false, 0, "123", "12", DataSetState::Insert},
    {"value: the key filter drops sign and exponent", true, 1, "-1e5,5", "15,5",
     DataSetState::Edit},
    {"value: letters are no valid characters", true, 1, "ab", nullptr, DataSetState::Browse},
    {"value: a filtered key starts nothing", true, 1, "+", nullptr, DataSetState::Browse},
};

TEST(GridTyping, PassesKeyFilterFieldValidityMaskAndSize) {
    for (const auto& c : kTypingCases) {
        SCOPED_TRACE(c.name);
        DailyGrid f(c.with_rows);
        f.grid.set_selected_index(c.column);
        for (char32_t ch : utf8_to_u32(c.typed))
            f.grid.user_key(ch);
        if (c.cell)
            EXPECT_EQ(f.grid.cell_editor(), std::optional<std::string>(c.cell));
        else
            EXPECT_FALSE(f.grid.cell_editor().has_value());
        EXPECT_EQ(f.set.state(), c.state);
    }
}

TEST(GridTyping, TypedTextReachesTheFieldOnPost) {
    DailyGrid f;
    f.grid.set_selected_index(1);
    f.grid.user_type_cell("12,5");
    // The editor holds its own copy of the text. The field keeps 10 until user_post writes the
    // cell and then posts the row, reading the comma in "12,5" as the decimal sign.
    EXPECT_EQ(f.set.field("VRMETAVNDLOJ").as_float(), 10.0); // still only in the editor
    f.grid.user_post();
    EXPECT_EQ(f.set.state(), DataSetState::Browse);
    EXPECT_EQ(f.set.field("VRMETAVNDLOJ").as_float(), 12.5);
    ASSERT_EQ(f.set.change_count(), 1);
}

// The cell command over a cell whose editor is already open: the text is selected, so the whole
// of the new text replaces it, also when its first key gives the text the editor held.
TEST(GridTyping, TypingOverAnOpenCellReplacesItsWholeText) {
    // In the third case 'x' is refused by the mask and leaves the selection in place, so '4' still
    // replaces the whole "3 " and gives "4 ". In the last case typing nothing over the selected
    // text empties the cell.
    const struct {
        const char* name;
        int column;
        const char* open; // typed first, key by key, leaving the editor open
        const char* typed;
        const char* cell;
    } cases[] = {
        {"value 5, then 57", 1, "5", "57", "57"},
        {"day 3, then 31", 0, "3", "31", "31"},
        {"day 3, then a refused key and 4", 0, "3", "x4", "4 "},
        {"value 15, then nothing", 1, "15", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DailyGrid f(false);
        f.grid.set_selected_index(c.column);
        for (char32_t ch : utf8_to_u32(c.open))
            f.grid.user_key(ch);
        // Without an open editor the next call would test the plain opening of a cell and not the
        // replacing of its text.
        ASSERT_TRUE(f.grid.cell_editor().has_value());
        f.grid.user_type_cell(c.typed);
        EXPECT_EQ(f.grid.cell_editor(), std::optional<std::string>(c.cell));
    }
}

// Selecting the open cell's text makes the next key replace it; without that, keys add to it.
TEST(GridTyping, KeysAddToTheOpenCellUnlessItsTextIsSelected) {
    DailyGrid f;
    f.grid.set_selected_index(1);
    f.grid.user_key(U'1');
    f.grid.user_key(U'2');
    EXPECT_EQ(f.grid.cell_editor(), std::optional<std::string>("12"));
    f.grid.select_cell_text();
    f.grid.user_key(U'-'); // dropped by the key filter: the selection stays
    // '7' replaces the selected "12" and uses the selection up, so '8' is added behind it.
    f.grid.user_key(U'7');
    f.grid.user_key(U'8');
    EXPECT_EQ(f.grid.cell_editor(), std::optional<std::string>("78"));
    f.grid.select_cell_text();
    // Backspace on selected text removes all of "78", where without a selection it would take the
    // last character.
    f.grid.user_key(U'\b');
    EXPECT_EQ(f.grid.cell_editor(), std::optional<std::string>(""));
}

TEST(GridTyping, ReadOnlyColumnOrFieldRefusesTyping) {
    DailyGrid f;
    f.grid.set_column_read_only(0, true);
    EXPECT_FALSE(f.grid.user_key(U'5'));
    // The column is released again, so the next refusal can come from the read-only field alone.
    f.grid.set_column_read_only(0, false);
    f.set.field("DIAVNDLOJ").set_read_only(true);
    EXPECT_FALSE(f.grid.user_key(U'5'));
    // A refused key must not put the row into edit state, or a mere attempt would leave an edit to
    // post or cancel.
    EXPECT_EQ(f.set.state(), DataSetState::Browse);
    EXPECT_FALSE(f.grid.cell_editor().has_value());
}

TEST(GridColumns, ColumnExitSeesTheTypedTextAndMayRefuseTheMove) {
    DailyGrid f;
    std::string seen;
    // The grid writes the open cell to the field before it runs this handler, so the check reads
    // the new value from the record set, already padded by the mask. An Abort from here makes
    // user_select_column return false; it does not reach the caller.
    f.grid.on_col_exit = [&](Grid& g) {
        seen = g.record_set()->field("DIAVNDLOJ").as_string();
        if (seen == "9 ")
            throw Abort();
    };
    int entered = 0;
    f.grid.on_col_enter = [&](Grid&) { ++entered; };
    f.grid.user_type_cell("9");
    EXPECT_FALSE(f.grid.user_select_column(1));
    EXPECT_EQ(seen, "9 ");
    EXPECT_EQ(f.grid.selected_index(), 0);
    EXPECT_EQ(entered, 0);
    // The refused move left the grid on the day column, so this text goes to the same cell and
    // passes the check.
    f.grid.user_type_cell("07");
    EXPECT_TRUE(f.grid.user_select_column("VRMETAVNDLOJ"));
    EXPECT_EQ(seen, "07");
    EXPECT_EQ(f.grid.selected_field(), "VRMETAVNDLOJ");
    // The refused move ran no enter handler, so the count comes from the second move alone.
    EXPECT_EQ(entered, 1);
}

TEST(GridColumns, OtherErrorsOfTheColumnExitGoOn) {
    DailyGrid f;
    // Unlike Abort, a plain Error is not turned into a false result. It reaches the caller, and
    // the column stays selected.
    f.grid.on_col_exit = [](Grid&) { throw Error("server down"); };
    EXPECT_THROW(f.grid.user_select_column(1), Error);
    EXPECT_EQ(f.grid.selected_index(), 0);
}

TEST(GridFocus, CancelOnExitDropsAnUntouchedNewRow) {
    DailyGrid f;
    f.grid.user_append();
    // record_count includes the new row before it is posted. As nothing was typed into it, leaving
    // the grid cancels it and the count falls back to 2.
    ASSERT_EQ(f.set.record_count(), 3);
    EXPECT_TRUE(f.set_focus(f.outside));
    EXPECT_EQ(f.set.state(), DataSetState::Browse);
    EXPECT_EQ(f.set.record_count(), 2);
}

TEST(GridFocus, LeavingTheGridWritesTheCellAndKeepsATouchedNewRow) {
    DailyGrid f;
    f.grid.user_append();
    // Typing makes the row a touched one. On exit the cell is written to the field, but the row is
    // neither posted nor cancelled.
    f.grid.user_type_cell("5");
    EXPECT_TRUE(f.set_focus(f.outside));
    EXPECT_EQ(f.set.state(), DataSetState::Insert);
    EXPECT_EQ(f.set.field("DIAVNDLOJ").as_string(), "5 ");
    // With the option off even an untouched row survives the exit. The pending row is cancelled
    // first, and the focus goes back to the grid so that there is an exit to run.
    f.grid.options().cancel_on_exit = false;
    f.set.cancel();
    f.set_focus(f.grid);
    f.grid.user_append();
    f.set_focus(f.outside);
    EXPECT_EQ(f.set.state(), DataSetState::Insert);
}

TEST(GridFocus, FieldFocusControlPutsTheFocusOnTheGridColumn) {
    DailyGrid f;
    int exits = 0;
    f.outside.on_exit = [&](Control&) { ++exits; };
    f.set_focus(f.outside);
    // The request starts at the field and reaches the grid through the data source. It is an
    // ordinary focus move, so the exit handler of the edit runs once.
    f.set.field("VRMETAVNDLOJ").focus_control();
    EXPECT_EQ(f.active_control(), &f.grid);
    EXPECT_EQ(f.grid.selected_field(), "VRMETAVNDLOJ");
    EXPECT_EQ(exits, 1);
    // A grid bound elsewhere no longer answers for this set's fields.
    DataSource other("other");
    f.grid.set_data_source(&other);
    f.set_focus(f.outside);
    f.set.field("DIAVNDLOJ").focus_control();
    EXPECT_EQ(f.active_control(), &f.outside);
}

TEST(GridRows, SelectingAnotherRowPostsThePendingEditFirst) {
    DailyGrid f;
    f.grid.set_selected_index(1);
    f.grid.user_type_cell("11");
    // Rows are counted from 1. The pending value is written and posted before the set moves, so
    // going back to the first row below must show 11.
    f.grid.user_select_row(2);
    EXPECT_EQ(f.set.state(), DataSetState::Browse);
    EXPECT_EQ(f.set.recno(), 2);
    f.set.first();
    EXPECT_EQ(f.set.field("VRMETAVNDLOJ").as_float(), 11.0);
}

TEST(GridRows, RefusedPostKeepsTheRowAndTheEdit) {
    DailyGrid f;
    f.set.before_post = [](RecordSet&) { throw Abort(); };
    f.grid.set_selected_index(1);
    f.grid.user_type_cell("11");
    // Here the Abort does reach the caller, unlike in a column exit. The cell was written before
    // the post was refused, so the field shows 11 while the row stays in Edit.
    EXPECT_THROW(f.grid.user_select_row(2), Abort);
    EXPECT_EQ(f.set.recno(), 1);
    EXPECT_EQ(f.set.state(), DataSetState::Edit);
    EXPECT_EQ(f.set.field("VRMETAVNDLOJ").as_float(), 11.0);
}

TEST(GridRows, DeleteAsksFirstAndCancelDropsTheEdit) {
    DailyGrid f;
    bool answer = false;
    int asked = 0;
    f.grid.confirm_delete = [&](Grid&) {
        ++asked;
        return answer;
    };
    // The answer is still false, so the grid asks and deletes nothing.
    f.grid.user_delete();
    EXPECT_EQ(f.set.record_count(), 2);
    answer = true;
    f.grid.user_delete();
    EXPECT_EQ(f.set.record_count(), 1);
    EXPECT_EQ(asked, 2);
    f.grid.set_selected_index(1);
    f.grid.user_type_cell("5");
    // The row "01" has been deleted, so this edit was on "02". Cancelling closes the editor as
    // well and brings back that row's 20.
    f.grid.user_cancel();
    EXPECT_FALSE(f.grid.cell_editor().has_value());
    EXPECT_EQ(f.set.state(), DataSetState::Browse);
    EXPECT_EQ(f.set.field("VRMETAVNDLOJ").as_float(), 20.0);
}

TEST(GridButtons, EditButtonRunsOnlyOnAnEllipsisColumn) {
    DailyGrid f;
    int clicks = 0;
    f.grid.on_edit_button_click = [&](Grid&) { ++clicks; };
    f.grid.user_edit_button();
    f.grid.set_column_button_style(0, ButtonStyle::Ellipsis);
    // The first call found a column without the ellipsis style and did nothing, so one click is
    // counted.
    f.grid.user_edit_button();
    EXPECT_EQ(clicks, 1);
}

TEST(Navigator, ButtonsFollowThePositionAndState) {
    DailyGrid f;
    auto& nav = f.add<Navigator>("dbnPadrao");
    nav.set_data_source(&f.source);
    EXPECT_FALSE(nav.button_enabled(NavButton::Prior));
    EXPECT_TRUE(nav.button_enabled(NavButton::Next));
    EXPECT_FALSE(nav.button_enabled(NavButton::Post));
    // Last goes to row 2 of 2, where Next has nowhere to go and is disabled, just as Prior was on
    // row 1.
    nav.user_click(NavButton::Last);
    EXPECT_EQ(f.set.recno(), 2);
    EXPECT_FALSE(nav.button_enabled(NavButton::Next));
    nav.user_click(NavButton::Edit);
    EXPECT_TRUE(nav.button_enabled(NavButton::Cancel));
    nav.user_click(NavButton::Cancel);
    EXPECT_EQ(f.set.state(), DataSetState::Browse);
    nav.set_enabled(false);
    // On a disabled navigator the click is ignored, so the set stays on row 2.
    nav.user_click(NavButton::First);
    EXPECT_EQ(f.set.recno(), 2);
    EXPECT_EQ(parse_nav_button(nav_button_name(NavButton::Refresh)), NavButton::Refresh);
}

TEST(DBText, ShowsTheFieldOfTheCurrentRow) {
    DailyGrid f;
    auto& text = f.add<DBText>("dbtNome");
    text.set_field_name("DIAVNDLOJ");
    EXPECT_EQ(text.text(), "");
    text.set_data_source(&f.source);
    EXPECT_EQ(text.text(), "01");
    int notices = 0;
    // The comparison adds 1 for a Text notice and 0 for others. The check below asks for at least
    // one, since a single move may report the text more than once.
    auto sub = text.observe([&](Control&, Prop p) { notices += p == Prop::Text; });
    f.set.next();
    EXPECT_EQ(text.text(), "02");
    EXPECT_GE(notices, 1);
}

TEST(DataAwareControls, LetGoOfADestroyedDataSource) {
    DailyGrid f;
    auto& nav = f.add<Navigator>("dbnPadrao");
    auto& text = f.add<DBText>("dbtNome");
    {
        // Lives only to the end of this block, while the three controls bound to it live on. Its
        // destruction has to clear their pointers, or the calls below would reach a dead object.
        DataSource temporary("tmp", &f.set);
        f.grid.set_data_source(&temporary);
        nav.set_data_source(&temporary);
        text.set_data_source(&temporary);
    }
    EXPECT_EQ(f.grid.data_source(), nullptr);
    EXPECT_EQ(nav.data_source(), nullptr);
    EXPECT_EQ(text.data_source(), nullptr);
    EXPECT_FALSE(f.grid.user_key(U'1'));
    f.set.field("DIAVNDLOJ").focus_control(); // no dangling focus target
}

} // namespace
} // namespace objv::tk

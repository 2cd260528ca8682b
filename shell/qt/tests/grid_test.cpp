// Grids on the desktop: typing into cells, the record keys, the column-exit and key-press rules,
// the ellipsis button and the navigator, all through the grid's model.
#include "renderer_fixture.hpp"

#include "objv/host/functions.hpp"
#include "objv/shell/qt/grid_model.hpp"
#include "objv/shell/qt/grid_view.hpp"
#include "objv/shell/qt/navigator_view.hpp"
#include "objv/toolkit/toolkit.hpp"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

#include <optional>
#include <string>

namespace objv::shell::qt::testing {
namespace {

using wire::FieldType;

// A day and a value per row, as the daily targets are kept: the value column takes digits only,
// and the day column cannot be left empty.
class GridTest : public RendererTest {
protected:
    // The form is built with its columns and rules first and the rows are loaded after it is
    // shown, so the table has to pick them up on a live form. Each test starts in Browse state
    // with two rows.
    void SetUp() override {
        // The main window, the person and the dialog script have to exist before a form can be
        // shown.
        RendererTest::SetUp();
        form = &show_form("frmGrid", [this](tk::Form& f) {
            rows = &f.add_record_set("cdsRows");
            rows->add_field("DIA", FieldType::String, 2);
            rows->add_field("VALOR", FieldType::Float);
            rows->add_field("NOTA", FieldType::String, 20);
            source = &f.add_data_source("dtsRows", rows);
            grid = &f.add<tk::Grid>("dbgRows");
            grid->set_bounds({0, 0, 400, 200});
            grid->set_data_source(source);
            grid->add_column("DIA", "Dia", 40);
            grid->add_column("VALOR", "Valor", 120);
            grid->add_column("NOTA", "Nota", 120);
            grid->set_column_button_style(2, tk::ButtonStyle::Ellipsis);
            grid->set_color(tk::Color::InfoBk);
            // Setting the key to 0 drops it. The handler serves the whole grid, so it checks the
            // column first; backspace passes because it arrives as a character too. A comma is
            // dropped like a letter, so only whole numbers can be typed.
            grid->on_key_press = [](tk::Grid& g, char32_t& key) {
                if (g.selected_field() == "VALOR" && key != U'\b' && (key < U'0' || key > U'9'))
                    key = 0;
            };
            // The selected field is still the column being left when this runs. Browse state is
            // let through, so moving about among loaded rows raises nothing; in a row being
            // inserted or edited an empty day refuses the move.
            grid->on_col_exit = [this](tk::Grid& g) {
                if (g.selected_field() == "DIA" && rows->state() != tk::DataSetState::Browse &&
                    g.record_set()->field("DIA").as_string().empty())
                    host::MensErro("Dia deve ser informado.");
            };
            // Counts the calls, whether they come from the mouse or the keyboard.
            grid->on_edit_button_click = [this](tk::Grid&) { ++edit_buttons; };
            grid->confirm_delete = [](tk::Grid&) {
                return host::person().confirm("Confirma exclusão?", 0);
            };
            auto& nav = f.add<tk::Navigator>("dbnRows");
            nav.set_bounds({0, 210, 230, 25});
            nav.set_data_source(source);
            auto& other = f.add<tk::Edit>("edtOther");
            other.set_bounds({240, 210, 80, 21});
        });
        wire::DataPacket p;
        // The packet repeats the names, types and sizes given to the record set above.
        p.fields = {{"DIA", FieldType::String, 2},
                    {"VALOR", FieldType::Float, 0},
                    {"NOTA", FieldType::String, 20}};
        // The second value has a fraction, so that its cell shows both the thousands dot and the
        // decimal comma.
        p.rows = {{std::string("01"), 1500.0, std::string()},
                  {std::string("02"), 1250.5, std::string("x")}};
        rows->load(p);
        // The cast gives null for a missing or different view, and the check then ends the setup
        // before the table is asked for.
        gv = dynamic_cast<GridView*>(view(*form).view_named("dbgRows"));
        ASSERT_NE(gv, nullptr);
        table = gv->table();
    }

    // The text as displayed, not the stored value: 1250.5 reads "1.250,5".
    QString cell(int row, int col) { return table->model()->index(row, col).data().toString(); }
    // The click goes to the viewport because visualRect gives its rectangle in viewport
    // coordinates.
    void click_cell(int row, int col) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(table->model()->index(row, col)).center());
    }
    void keys(const char* text) { QTest::keyClicks(table, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(table, k, m); }

    // These point to objects the test does not own: the application has adopted the form, and
    // TearDown drops it before the window.
    tk::Form* form = nullptr;
    tk::RecordSet* rows = nullptr;
    tk::DataSource* source = nullptr;
    tk::Grid* grid = nullptr;
    GridView* gv = nullptr;
    QTableView* table = nullptr;
    int edit_buttons = 0;
};

TEST_F(GridTest, ShowsTheColumnsAndRowsOfItsRecordSet) {
    ASSERT_EQ(table->model()->columnCount(), 3);
    EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), "Valor");
    EXPECT_EQ(table->columnWidth(1), 120);
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "01");
    EXPECT_EQ(cell(1, 1), "1.250,5");
    EXPECT_EQ(table->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));
    // The current cell stays highlighted while the focus is elsewhere.
    EXPECT_EQ(table->palette().color(QPalette::Inactive, QPalette::Highlight),
              table->palette().color(QPalette::Active, QPalette::Highlight));
    // No cell was clicked: the table takes its current row from the record set.
    EXPECT_EQ(table->currentIndex(), table->model()->index(0, 0));
}

TEST_F(GridTest, AColumnWidthThePersonSetStaysWhileTheRowsChange) {
    table->setColumnWidth(1, 210); // as dragging the header's edge does
    // An edit is posted, then a row is added and cancelled, so the row count goes from 2 to 3 and
    // back.
    click_cell(0, 1);
    keys("5");
    key(Qt::Key_Return);
    key(Qt::Key_Insert);
    key(Qt::Key_Escape);
    EXPECT_EQ(table->columnWidth(1), 210);
    grid->column("VALOR").width = 90;
    grid->set_column_read_only(1, true); // a change of the column list: its widths again
    EXPECT_EQ(table->columnWidth(1), 90);
}

TEST_F(GridTest, InsertTypesAndEnterPostsANewRow) {
    click_cell(1, 0);
    ASSERT_EQ(form->active_control(), grid);
    // Record numbers count from 1, table rows from 0.
    EXPECT_EQ(rows->recno(), 2);
    key(Qt::Key_Insert);
    ASSERT_EQ(rows->state(), tk::DataSetState::Insert);
    ASSERT_EQ(table->model()->rowCount(), 3);
    keys("03");
    EXPECT_EQ(cell(2, 0), "03") << "the cell shows what is being typed";
    // The typed day has to reach the field before the exit rule reads it, or the rule would find
    // it empty and refuse the move.
    key(Qt::Key_Right);
    keys("9x8");
    EXPECT_EQ(cell(2, 1), "98") << "the key filter dropped the letter";
    key(Qt::Key_Return);
    EXPECT_EQ(rows->state(), tk::DataSetState::Browse);
    EXPECT_EQ(rows->record_count(), 3);
    // The loaded rows do not count as changes; the posted row is the one change.
    EXPECT_EQ(rows->change_count(), 1);
    EXPECT_EQ(rows->field("VALOR").as_float(), 98.0);
    EXPECT_EQ(cell(2, 1), "98");
}

// The person types into a cell, selects its text with Ctrl+A and types again: the new keys
// replace the text, as the script shell's cell command does.
TEST_F(GridTest, CtrlASelectsTheCellTextSoThatTheNextKeysReplaceIt) {
    click_cell(0, 1);
    // The first key replaces the shown value instead of adding to it, so the 1500 becomes "5".
    keys("5");
    EXPECT_EQ(grid->cell_editor(), std::optional<std::string>("5"));
    keys("7");
    EXPECT_EQ(grid->cell_editor(), std::optional<std::string>("57")) << "keys add to the text";
    // Without the selection the next keys would be added, giving "5731".
    key(Qt::Key_A, Qt::ControlModifier);
    keys("31");
    EXPECT_EQ(grid->cell_editor(), std::optional<std::string>("31"));
    EXPECT_EQ(cell(0, 1), "31");
}

TEST_F(GridTest, DownOnTheLastRowAppendsAndEscCancels) {
    click_cell(1, 1);
    key(Qt::Key_Down);
    ASSERT_EQ(rows->state(), tk::DataSetState::Insert);
    EXPECT_EQ(rows->recno(), 3);
    key(Qt::Key_Down);
    EXPECT_EQ(rows->record_count(), 3) << "an untouched new row takes no second one";
    key(Qt::Key_Escape);
    EXPECT_EQ(rows->state(), tk::DataSetState::Browse);
    EXPECT_EQ(rows->record_count(), 2);
    EXPECT_EQ(table->model()->rowCount(), 2);
    // The cancelled row leaves no trace among the changes.
    EXPECT_EQ(rows->change_count(), 0);

    // Editing a cell and leaving the row posts it.
    click_cell(0, 1);
    keys("7");
    ASSERT_EQ(rows->state(), tk::DataSetState::Edit);
    // Down posts the edited first row before moving to the second.
    key(Qt::Key_Down);
    EXPECT_EQ(rows->state(), tk::DataSetState::Browse);
    EXPECT_EQ(rows->recno(), 2);
    EXPECT_EQ(cell(0, 1), "7");
    EXPECT_EQ(rows->change_count(), 1);
}

TEST_F(GridTest, CtrlDeleteDeletesOnlyAfterYes) {
    click_cell(0, 0);
    // The answer is set before the key, because the question is asked while the key press is being
    // handled.
    dialogs->answer_no();
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows->record_count(), 2);
    dialogs->answer_yes();
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows->record_count(), 1);
    EXPECT_EQ(table->model()->rowCount(), 1);
    // The second row has moved up into the deleted row's place.
    EXPECT_EQ(cell(0, 0), "02");
    ASSERT_EQ(dialogs->seen().size(), 2u);
    EXPECT_EQ(dialogs->seen()[0].text, "Confirma exclusão?");
    EXPECT_EQ(dialogs->unexpected(), 0);
}

TEST_F(GridTest, RefusedColumnExitKeepsTheColumnAndTheMessageIsShown) {
    click_cell(1, 0);
    key(Qt::Key_Insert);
    // The new row's day is still empty, so the exit rule stops this move; the model's column and
    // the table's must both stay at the day.
    key(Qt::Key_Right);
    EXPECT_EQ(grid->selected_field(), "DIA");
    EXPECT_EQ(dialogs->errors(), std::vector<std::string>{"Dia deve ser informado."});
    EXPECT_EQ(table->currentIndex().column(), 0);
    // One typed character is enough for the rule, and Tab then leaves the column.
    keys("4");
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->selected_field(), "VALOR");
    EXPECT_EQ(table->currentIndex().column(), 1);
}

TEST_F(GridTest, EllipsisButtonStandsInTheColumnThatAsksForIt) {
    click_cell(0, 1);
    EXPECT_FALSE(gv->ellipsis_button()->isVisible());
    click_cell(0, 2);
    ASSERT_EQ(grid->selected_field(), "NOTA");
    ASSERT_TRUE(gv->ellipsis_button()->isVisible());
    // The button has to lie over the current cell, not merely be visible.
    EXPECT_TRUE(table->visualRect(table->model()->index(0, 2))
                    .contains(gv->ellipsis_button()->geometry().center()));
    QTest::mouseClick(gv->ellipsis_button(), Qt::LeftButton);
    EXPECT_EQ(edit_buttons, 1);
    // Alt+Down works as the button does.
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(edit_buttons, 2);
}

TEST_F(GridTest, LeavingTheGridDropsAnUntouchedNewRow) {
    click_cell(0, 0);
    key(Qt::Key_Insert);
    ASSERT_EQ(table->model()->rowCount(), 3);
    // The new row's day is empty, yet the focus gets through: an untouched row is dropped rather
    // than posted or held back by the exit rule.
    QTest::mouseClick(view(*form).widget_named("edtOther"), Qt::LeftButton);
    EXPECT_EQ(form->active_control()->name(), "edtOther");
    EXPECT_EQ(rows->state(), tk::DataSetState::Browse);
    EXPECT_EQ(table->model()->rowCount(), 2);
}

TEST_F(GridTest, NavigatorButtonsFollowAndMoveTheRecordSet) {
    auto* nv = dynamic_cast<NavigatorView*>(view(*form).view_named("dbnRows"));
    ASSERT_NE(nv, nullptr);
    // On the first of two rows in Browse state there is nothing before it and nothing to post.
    EXPECT_FALSE(nv->button(tk::NavButton::First)->isEnabled());
    EXPECT_TRUE(nv->button(tk::NavButton::Next)->isEnabled());
    EXPECT_FALSE(nv->button(tk::NavButton::Post)->isEnabled());
    QTest::mouseClick(nv->button(tk::NavButton::Last), Qt::LeftButton);
    EXPECT_EQ(rows->recno(), 2);
    // The navigator and the grid share one data source, so moving the record set moves the table's
    // current row as well.
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_TRUE(nv->button(tk::NavButton::First)->isEnabled());
    EXPECT_FALSE(nv->button(tk::NavButton::Last)->isEnabled());
    QTest::mouseClick(nv->button(tk::NavButton::Edit), Qt::LeftButton);
    EXPECT_EQ(rows->state(), tk::DataSetState::Edit);
    EXPECT_TRUE(nv->button(tk::NavButton::Cancel)->isEnabled());
    QTest::mouseClick(nv->button(tk::NavButton::Cancel), Qt::LeftButton);
    EXPECT_EQ(rows->state(), tk::DataSetState::Browse);
}

} // namespace
} // namespace objv::shell::qt::testing

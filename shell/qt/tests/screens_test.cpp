// The module's screens on the desktop, as a person uses them: the sales-target screen's filter,
// its daily grid stored on the server, the transfer screen from the menu shortcut, the error
// dialog of a failed check and the wait indicator during a server call.
#include "desktop_fixture.hpp"

#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/shell/qt/display_text.hpp"
#include "objv/shell/qt/grid_view.hpp"
#include "objv/shell/qt/lookup_dialogs.hpp"
#include "objv/shell/qt/page_control_view.hpp"
#include "objv/shell/qt/value_text.hpp"
#include "objv/toolkit/application.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

using namespace std::chrono;

// Drives the module's screens with simulated clicks and keys, then checks what the widgets show
// and, for edits, what a separate server call returns. The fixture opens a new desktop for each of
// its tests. Its filter helper types branch, store and month, and the Tab out of the month is what
// loads the grids that the tests read or edit. Dialogs met on the way are recorded by the desktop
// and compared afterwards, so a step that should be silent is proved silent. The planning test at
// the end builds its own desktop and examines the live message box.
constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kTransfer = "TfrmObjtVndAutomatico";

// The daily targets of a store and month as a fresh server call returns them.
wire::DataPacket daily_targets_on_server(const std::string& branch, const std::string& store,
                                         wire::Date first, wire::Date last) {
    // Arguments go by position: branch, store, first day, last day. The product call further down
    // puts the first day before the store, so the two lists cannot be exchanged.
    return Desktop::call_server("getObjVenda", {branch, store, first, last});
}

// GoogleTest builds a new fixture object for every test, so focus, open screens and recorded
// dialogs start over. Two tests add day 16 and both expect 15 rows beforehand, so stored rows must
// not carry over from one Desktop to the next.
class SalesTargetScreen : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on the
    // screen being open and on no message having appeared during opening.
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.view(kScreen), nullptr) << "the sales-target screen did not open";
        ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    }
    QLineEdit* line(const char* control) { return desktop.line(kScreen, control); }
    GridView* daily_grid() {
        return dynamic_cast<GridView*>(desktop.control_view(kScreen, "dbgPadrao"));
    }
    // Branch, store and month typed into the filter, then Tab out of the month.
    void fill_filter(const char* branch, const char* store, const char* month) {
        // Typing names no target and goes by the focus, so the focus is asserted before each
        // field; otherwise a broken tab order would put the store into the wrong field. A failing
        // ASSERT leaves only this helper and the calling test goes on, which is why callers check
        // messages or row counts next.
        ASSERT_EQ(Desktop::focus(), line("medFilial"));
        Desktop::type(branch);
        Desktop::key(Qt::Key_Tab);
        ASSERT_EQ(Desktop::focus(), line("medLoja"));
        Desktop::type(store);
        Desktop::key(Qt::Key_Tab);
        ASSERT_EQ(Desktop::focus(), line("depData"));
        Desktop::type(month);
        Desktop::key(Qt::Key_Tab);
    }
    Desktop desktop;
};

TEST_F(SalesTargetScreen, TypedBranchIsCompletedAndNamedWhenTabbingOut) {
    // The screen opens with the focus on the branch field.
    ASSERT_EQ(Desktop::focus(), line("medFilial"));
    Desktop::type("1");
    // The text stays as typed while the field has the focus; completion belongs to leaving it.
    // After the Tab, "1" has become the four-digit code "0001" and the name field is filled.
    EXPECT_EQ(line("medFilial")->text(), "1");
    Desktop::key(Qt::Key_Tab);
    EXPECT_EQ(line("medFilial")->text(), "0001");
    EXPECT_EQ(line("edtFilial")->text(), "Filial São Paulo");
    EXPECT_EQ(Desktop::focus(), line("medLoja"));
    EXPECT_TRUE(desktop.dialogs().messages().empty());
}

TEST_F(SalesTargetScreen, BranchLookupButtonFillsTheBranchFromTheChosenRow) {
    // The choice is arranged before the click because the lookup opens, is answered and closes
    // while the click is being handled.
    desktop.dialogs().choose_typing("Santos");
    Desktop::click(desktop.widget(kScreen, "btpFilial"));
    ASSERT_EQ(desktop.dialogs().seen().size(), 1u);
    EXPECT_EQ(desktop.dialogs().seen()[0].kind, DialogKind::Lookup);
    EXPECT_EQ(desktop.dialogs().seen()[0].title, "Filial");
    EXPECT_EQ(desktop.dialogs().unexpected(), 0);
    EXPECT_EQ(line("medFilial")->text(), "0003");
    EXPECT_EQ(line("edtFilial")->text(), "Filial Santos");
}

TEST_F(SalesTargetScreen, LeavingTheFilterWithoutABranchKeepsTheFocusOnTheBranchField) {
    // A click into the daily grid leaves the filter panel, whose check refuses the move.
    QTableView* grid = daily_grid()->table();
    // The month is not loaded, so there is no cell to aim at; a fixed point near the upper left
    // corner serves. The click goes to the viewport, the child widget that receives a table's
    // mouse events.
    Desktop::click(grid->viewport(), QPoint(20, 10));
    EXPECT_EQ(desktop.dialogs().errors(), std::vector<std::string>{"Filial deve ser informada."});
    // The toolkit's active control and Qt's focus widget are checked separately, since a refused
    // move must put both back on the same field.
    EXPECT_EQ(desktop.form(kScreen)->active_control()->name(), "medFilial");
    EXPECT_EQ(Desktop::focus(), line("medFilial"));
    EXPECT_EQ(grid->model()->rowCount(), 0) << "the month stays closed";
}

TEST_F(SalesTargetScreen, AFailedCheckShowsTheErrorDialog) {
    // Four digits already fill the code, so completion has nothing to add and the check fails on
    // an unknown branch, not on a short one.
    Desktop::type("9999");
    Desktop::key(Qt::Key_Tab);
    ASSERT_EQ(desktop.dialogs().seen().size(), 1u);
    const auto& shown = desktop.dialogs().seen()[0];
    EXPECT_EQ(shown.kind, DialogKind::Message);
    EXPECT_EQ(shown.message_kind, host::MsgKind::Error);
    EXPECT_EQ(shown.title, "Erro");
    EXPECT_EQ(shown.text, "Filial não cadastrada.");
    // The refused Tab leaves the focus where the wrong code was typed, ready for correction.
    EXPECT_EQ(Desktop::focus(), line("medFilial"));
}

TEST_F(SalesTargetScreen, LeavingTheFilterLoadsTheMonthIntoTheGrid) {
    fill_filter("1", "12", "032026");
    ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    // Six digits typed without a separator, "032026", are shown as month and year, "03/2026".
    EXPECT_EQ(line("depData")->text(), "03/2026");
    EXPECT_EQ(line("edtLoja")->text().toStdString(), "São Paulo - Parque das Flores");
    QTableView* grid = daily_grid()->table();
    ASSERT_EQ(grid->model()->rowCount(), 15);
    // Column 0 is the day as two digits. Rows 0 to 14 hold days 01 to 15, so the row number is the
    // day minus one.
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "01");
    EXPECT_EQ(grid->model()->index(14, 0).data().toString(), "15");
}

TEST_F(SalesTargetScreen, AppendedDailyRowTypedInBrazilianFormIsStoredOnTheServer) {
    fill_filter("1", "12", "032026");
    QTableView* grid = daily_grid()->table();
    ASSERT_EQ(grid->model()->rowCount(), 15);
    // Selecting the value cell of the last row gives the grid the focus, which the Insert key
    // needs, and makes the new row follow day 15.
    Desktop::click(grid->viewport(), grid->visualRect(grid->model()->index(14, 1)).center());
    ASSERT_EQ(Desktop::focus(), grid);

    Desktop::key(Qt::Key_Insert);
    ASSERT_EQ(grid->model()->rowCount(), 16);
    EXPECT_EQ(grid->model()->index(15, 0).data().toString(), "16") << "the suggested day";
    // Editing may start in the day or in the amount column. Tab is pressed only in the first case,
    // so the amount is typed into column 1 either way.
    if (grid->currentIndex().column() == 0)
        Desktop::key(Qt::Key_Tab);
    ASSERT_EQ(grid->currentIndex().column(), 1);
    Desktop::type("1.725,50");
    // Return ends the edit and posts the row; the server is queried only after this.
    Desktop::key(Qt::Key_Return);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});

    // The month is fetched anew from the server: reading the grid alone would not show that the
    // row had left the client.
    const auto packet =
        daily_targets_on_server("0001", "12", 2026y / March / 1, 2026y / March / 31);
    // Columns are found by field name, so the test does not depend on their order. A negative
    // index means the field is absent and must be ruled out before the cast to an unsigned index.
    const int date = packet.field_index("DTMETAVNDLOJ");
    const int value = packet.field_index("VRMETAVNDLOJ");
    ASSERT_GE(date, 0);
    ASSERT_GE(value, 0);
    bool stored = false;
    for (const auto& row : packet.rows)
        if (std::get<wire::Date>(row[static_cast<std::size_t>(date)]) == 2026y / March / 16) {
            stored = true;
            // The same amount has two forms: the server value reads "1725.5", with a decimal point
            // and no grouping, while the grid shows "1.725,50".
            EXPECT_EQ(value_text(row[static_cast<std::size_t>(value)]), "1725.5");
        }
    EXPECT_TRUE(stored) << "day 16 is not on the server";
    // Fifteen loaded rows plus one: the new day was added once and replaced no other.
    EXPECT_EQ(packet.rows.size(), 16u);
    EXPECT_EQ(grid->model()->index(15, 1).data().toString(), "1.725,50");
    // The rows loaded from the server show their money in the same form.
    EXPECT_THAT(grid->model()->index(0, 1).data().toString().toStdString(),
                ::testing::MatchesRegex("[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2}"));
}

TEST_F(SalesTargetScreen, DailyRowsShowTheirWeekdayAndTheFooterTheMonthsTotal) {
    fill_filter("1", "12", "032026");
    GridView* daily = daily_grid();
    QAbstractItemModel* rows = daily->table()->model();
    ASSERT_EQ(rows->rowCount(), 15);
    ASSERT_EQ(rows->columnCount(), 3);
    EXPECT_EQ(rows->headerData(2, Qt::Horizontal).toString(), "Dia da Semana");
    // March 1st 2026 is a Sunday.
    EXPECT_EQ(rows->index(0, 2).data().toString(), "Domingo");
    // Row 1 is Monday 2 March, and row 6 is Saturday 7 March, six days after the Sunday in row 0.
    EXPECT_EQ(rows->index(1, 2).data().toString(), "Segunda-feira");
    EXPECT_EQ(rows->index(6, 2).data().toString(), "Sábado");

    // The footer sums what the server holds for the month.
    auto footer_for = [](const wire::DataPacket& p) {
        // The expected footer is computed from the packet and not written as a fixed text, so the
        // same helper serves before and after the insert. The amount is read as a double, and each
        // row counts as one day with a target.
        const auto value = static_cast<std::size_t>(p.field_index("VRMETAVNDLOJ"));
        double total = 0;
        for (const auto& row : p.rows)
            total += std::get<double>(row[value]);
        return "Total: " + brazilian_number(total, 2) +
               " · Dias com objetivo: " + std::to_string(p.rows.size());
    };
    // Every call asks the server again, so the second use, after the insert, sees 16 rows where
    // the first saw 15.
    const auto month = [] {
        return daily_targets_on_server("0001", "12", 2026y / March / 1, 2026y / March / 31);
    };
    EXPECT_EQ(daily->footer()->text().toStdString(), footer_for(month()));
    EXPECT_TRUE(daily->footer()->isVisible());
    // Under the rows, never over the last one.
    EXPECT_GT(daily->footer()->geometry().top(), daily->table()->viewport()->geometry().bottom());

    QTableView* grid = daily->table();
    Desktop::click(grid->viewport(), grid->visualRect(rows->index(14, 1)).center());
    Desktop::key(Qt::Key_Insert);
    ASSERT_EQ(rows->rowCount(), 16);
    if (grid->currentIndex().column() == 0)
        Desktop::key(Qt::Key_Tab);
    ASSERT_EQ(grid->currentIndex().column(), 1);
    Desktop::type("1.725,50");
    Desktop::key(Qt::Key_Return);
    ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    const auto stored = month();
    ASSERT_EQ(stored.rows.size(), 16u);
    // The footer must follow the posted row without the month being reloaded by hand.
    EXPECT_EQ(daily->footer()->text().toStdString(), footer_for(stored));
    // Row 15 is 16 March, fifteen days after a Sunday: two weeks and one day, so a Monday. Only
    // the amount was typed; the weekday comes from the suggested date.
    EXPECT_EQ(rows->index(15, 2).data().toString(), "Segunda-feira");
}

// The product tab shows each product's name beside its code, as the server sends it; the name
// is display only: Tab goes from the code straight to the quantity.
TEST_F(SalesTargetScreen, ProductRowsShowTheProductNameBesideTheCode) {
    fill_filter("1", "12", "032026");
    auto* pages = dynamic_cast<PageControlView*>(desktop.control_view(kScreen, "pgcPadrao"));
    ASSERT_NE(pages, nullptr);
    // Tab 1 is the product page; a click on its rectangle in the tab bar switches pages the way a
    // person does.
    Desktop::click(pages->tab_bar(), pages->tab_bar()->tabRect(1).center());
    auto* products = dynamic_cast<GridView*>(desktop.control_view(kScreen, "dbgProduto"));
    ASSERT_NE(products, nullptr);
    QAbstractItemModel* rows = products->table()->model();
    ASSERT_EQ(rows->columnCount(), 3);
    EXPECT_EQ(rows->headerData(0, Qt::Horizontal).toString(), "Produto");
    EXPECT_EQ(rows->headerData(1, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(rows->headerData(2, Qt::Horizontal).toString(), "Objetivo de Venda (Qtde)");

    const wire::DataPacket packet = Desktop::call_server(
        "getMETAVNDPRODLOJA", {std::string("0001"), wire::Date{2026y / March / 1},
                               std::string("12"), wire::Date{2026y / March / 31}});
    // Two rows are the least this test can work with, because the Tab check below clicks row 1.
    ASSERT_GT(packet.rows.size(), 1u);
    ASSERT_EQ(rows->rowCount(), static_cast<int>(packet.rows.size()));
    const auto code = static_cast<std::size_t>(packet.field_index("CDPRODUTO"));
    const auto name = static_cast<std::size_t>(packet.field_index("NMPRODUTO"));
    for (int r = 0; r < rows->rowCount(); ++r) {
        SCOPED_TRACE(r);
        const auto& row = packet.rows[static_cast<std::size_t>(r)];
        // The code is compared without surrounding blanks, the name exactly as sent.
        EXPECT_EQ(rows->index(r, 0).data().toString().trimmed().toStdString(),
                  std::get<std::string>(row[code]));
        EXPECT_EQ(rows->index(r, 1).data().toString().toStdString(),
                  std::get<std::string>(row[name]));
        // Without this, a name left empty by both the server and the grid would pass the
        // comparison above.
        EXPECT_FALSE(rows->index(r, 1).data().toString().isEmpty());
    }

    QTableView* grid = products->table();
    Desktop::click(grid->viewport(), grid->visualRect(rows->index(1, 0)).center());
    ASSERT_EQ(grid->currentIndex().column(), 0);
    Desktop::key(Qt::Key_Tab);
    // Tab from column 0 lands on column 2, passing over the name in column 1; Backtab passes over
    // it on the way back.
    EXPECT_EQ(grid->currentIndex().column(), 2);
    Desktop::key(Qt::Key_Backtab);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

// The product lookup ignores accents: "cafe" typed into its filter offers the coffees ("Café
// …"), and the one chosen is the new row's product, its name beside the code.
TEST_F(SalesTargetScreen, ProductLookupFindsCafeTypedWithoutTheAccent) {
    fill_filter("1", "12", "032026");
    auto* pages = dynamic_cast<PageControlView*>(desktop.control_view(kScreen, "pgcPadrao"));
    ASSERT_NE(pages, nullptr);
    Desktop::click(pages->tab_bar(), pages->tab_bar()->tabRect(1).center());
    auto* products = dynamic_cast<GridView*>(desktop.control_view(kScreen, "dbgProduto"));
    ASSERT_NE(products, nullptr);
    QTableView* grid = products->table();
    QAbstractItemModel* rows = grid->model();
    ASSERT_GT(rows->rowCount(), 0);
    Desktop::click(grid->viewport(), grid->visualRect(rows->index(0, 0)).center());
    Desktop::key(Qt::Key_Insert);
    ASSERT_EQ(grid->currentIndex().column(), 0);
    // The lookup button is a child of the grid's viewport and is found by its object name. It must
    // be visible on the new row's code cell, since that is what gets clicked.
    auto* ellipsis = grid->viewport()->findChild<QToolButton*>("ellipsis");
    ASSERT_NE(ellipsis, nullptr);
    ASSERT_TRUE(ellipsis->isVisible());

    // The value -1 stays if no lookup ever opens, so the check for more than zero rows fails both
    // for a missing dialog and for an empty result.
    int offered = -1;
    // The driver runs while the click on the button is still being handled, so it is installed
    // first and may safely refer to this test's local variables.
    desktop.person().set_dialog_driver([&](const ShownDialog& shown) {
        // Another kind of dialog is reported and rejected, so that the click can return instead of
        // waiting for an answer. The check also justifies the cast to LookupDialog below.
        if (shown.kind != DialogKind::Lookup) {
            ADD_FAILURE() << "unexpected dialog: " << shown.text.toStdString();
            shown.dialog->reject();
            return;
        }
        auto* d = static_cast<LookupDialog*>(shown.dialog);
        QTest::keyClicks(d->filter_edit(), "cafe");
        // Rows are counted after typing and before Return, which accepts the choice and closes the
        // dialog.
        offered = d->shown_rows();
        QTest::keyClick(d->filter_edit(), Qt::Key_Return);
        // If Return did not close the dialog, it is rejected here so that the test ends with a
        // failure and does not hang.
        if (d->isVisible())
            d->reject();
    });
    Desktop::click(ellipsis);
    EXPECT_GT(offered, 0);
    const int row = grid->currentIndex().row();
    EXPECT_TRUE(rows->index(row, 1).data().toString().startsWith(QString::fromUtf8("Café")))
        << rows->index(row, 1).data().toString().toStdString();
}

TEST_F(SalesTargetScreen, WaitIndicatorIsOnTheScreenWhileTheMonthLoads) {
    std::vector<std::string> seen_during_calls;
    // The hook lives outside the fixture and captures a local list by reference, so it is reset
    // right after the filter is filled, before that list goes away.
    host::call_hooks().on_call = [&](const std::string& method,
                                     const std::vector<host::ServerArg>&) {
        WaitIndicator& wait = desktop.person().wait_indicator();
        // Each entry is the method name followed by the indicator's text, or by "-" when it is
        // hidden: "getObjVenda Carregando…" against "getObjVenda -".
        seen_during_calls.push_back(method + " " + (wait.isVisible() ? utf8(wait.text()) : "-"));
    };
    fill_filter("1", "12", "032026");
    host::call_hooks().on_call = nullptr;
    // Only the first two calls are fixed, approvals and then daily targets; further calls may
    // follow them.
    ASSERT_GE(seen_during_calls.size(), 2u);
    EXPECT_EQ(seen_during_calls[0], "getAprovacoes Carregando…");
    EXPECT_EQ(seen_during_calls[1], "getObjVenda Carregando…");
    EXPECT_FALSE(desktop.person().wait_indicator().isVisible());
}

TEST_F(SalesTargetScreen, CtrlTOpensOneTransferScreen) {
    Desktop::key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_NE(desktop.form(kTransfer), nullptr);
    // The toolkit's active form and the active MDI window are tracked separately and must both
    // point to the transfer screen.
    EXPECT_EQ(tk::app().active_form(), desktop.form(kTransfer));
    QMdiSubWindow* transfer = desktop.window().window_of(desktop.form(kTransfer));
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(desktop.window().mdi_area()->activeSubWindow(), transfer);
    EXPECT_EQ(transfer->windowTitle(), "Transferência de Objetivos de Vendas");

    // Back on the sales-target screen, the shortcut brings the same transfer screen forward.
    desktop.window().mdi_area()->setActiveSubWindow(
        desktop.window().window_of(desktop.form(kScreen)));
    Desktop::settle();
    // This confirms that the second shortcut really starts from the sales-target screen; pressed
    // on the transfer screen, it would prove nothing about bringing that one forward.
    ASSERT_EQ(tk::app().active_form(), desktop.form(kScreen));
    Desktop::key(Qt::Key_T, Qt::ControlModifier);
    int transfers = 0;
    for (tk::Form* f : tk::app().forms())
        transfers += f->class_name() == kTransfer;
    EXPECT_EQ(transfers, 1);
    // The sales-target window and one transfer window: the second shortcut left no extra window
    // behind.
    EXPECT_EQ(desktop.window().mdi_area()->subWindowList().size(), 2);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(SalesTargetScreen, ClosingTheWindowClosesTheScreen) {
    desktop.window().window_of(desktop.form(kScreen))->close();
    Desktop::settle();
    // Closing must remove the form from the toolkit as well as its window from the MDI area; a
    // merely hidden screen would still be found here.
    EXPECT_EQ(desktop.form(kScreen), nullptr);
    EXPECT_TRUE(desktop.window().mdi_area()->subWindowList().isEmpty());
}

} // namespace
} // namespace objv::shell::qt::testing

namespace objv::shell::qt::testing {
namespace {

TEST(PlanningScreen, ThePlanPreviewShowsItsLinesWholeWithTheirColumnsAligned) {
    Desktop desktop;
    desktop.open();
    Desktop::key(Qt::Key_L, Qt::ControlModifier);
    Desktop::settle();
    constexpr const char* plan = "TfrmPlanObjtVenda";
    ASSERT_NE(desktop.form(plan), nullptr);
    Desktop::click(desktop.line(plan, "depMes"));
    Desktop::type("042026");
    Desktop::click(desktop.line(plan, "edtTotal"));
    // April 2026 starts on a Wednesday and has 30 days, so 30000 gives 1.000,00 a day, matching
    // the sample line quoted further down.
    Desktop::type("30000");
    ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});

    QString shown;
    // Starting from plain text means the rich-text check can pass only if the box was really
    // inspected.
    Qt::TextFormat format = Qt::PlainText;
    // Text and format are copied inside the callback, since the box can be relied on only while it
    // is open. It is registered before Ctrl+Return, which brings the question up.
    desktop.dialogs().look_then_answer_no([&](QMessageBox& box) {
        shown = box.text();
        format = box.textFormat();
    });
    Desktop::key(Qt::Key_Return, Qt::ControlModifier);
    Desktop::settle();
    // Whatever else is asked before, the preview's question is among what was seen, as its text.
    std::string preview;
    for (const auto& s : desktop.dialogs().seen())
        if (s.text.find("Deseja gravar o planejamento?") != std::string::npos)
            preview = s.text;
    ASSERT_FALSE(preview.empty());
    // The callback looks at one box. If a different question came first, the captured text is not
    // the preview, and the test fails with that reason instead of with confusing format errors.
    if (shown.contains("Deseja gravar o planejamento?")) {
        // One line per day, in a fixed-width block: "01 qua     1.000,00" lines up by column.
        EXPECT_EQ(format, Qt::RichText);
        EXPECT_TRUE(shown.startsWith("<pre>")) << shown.toStdString();
        // Section 1 to 1 is the second line, the first day's row below the heading line. It is
        // escaped before the comparison because the box holds HTML while the recorded text is
        // plain.
        const QString first_day = QString::fromStdString(preview).section(u'\n', 1, 1);
        EXPECT_TRUE(shown.contains(first_day.toHtmlEscaped())) << first_day.toStdString();
        EXPECT_TRUE(shown.contains("<p>Deseja gravar o planejamento?</p>"));
    } else {
        ADD_FAILURE() << "the preview was not the question looked at";
    }
    // Nothing was written: the answer was "Não".
    EXPECT_EQ(tk::app().active_form(), desktop.form(plan));
}

} // namespace
} // namespace objv::shell::qt::testing

// The screens from the keyboard: Enter moves on through the fields and from a radio button (a
// setting turns it off; grids keep Enter as post), the arrows choose a radio button as they move,
// Alt+Down opens a field's or a group's lookup, Ctrl+Tab and the tabs' mnemonics switch tabs,
// the navigator's add button and Down on the last row land in a new row that Tab does not leave,
// and the transfer's confirm button has a menu item and a shortcut shown as "Ctrl+Enter".
#include "desktop_fixture.hpp"

#include "objv/shell/qt/grid_view.hpp"
#include "objv/shell/qt/navigator_view.hpp"
#include "objv/shell/qt/page_control_view.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/toolkit/application.hpp"
#include "objv/toolkit/buttons.hpp"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kTransfer = "TfrmObjtVndAutomatico";
constexpr const char* kPlanning = "TfrmPlanObjtVenda";

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.form(kScreen), nullptr);
    }
    QWidget* line(const char* form, const char* control) { return desktop.line(form, control); }
    // Branch, store and month typed in the filter: the month's rows are in the grid.
    void fill_filter() {
        for (const char* typed : {"1", "12", "032026"}) {
            Desktop::type(typed);
            Desktop::key(Qt::Key_Tab);
        }
    }
    std::string active_control(const char* form) {
        const tk::Control* c = desktop.form(form)->active_control();
        return c ? c->name() : "";
    }
    Desktop desktop;
};

TEST_F(Keyboard, EnterMovesToTheNextFieldUnlessTheSettingIsOff) {
    ASSERT_EQ(Desktop::focus(), line(kScreen, "medFilial"));
    Desktop::type("1");
    Desktop::key(Qt::Key_Return);
    // As Tab: the branch's exit rule ran on the way.
    EXPECT_EQ(desktop.line(kScreen, "medFilial")->text(), "0001");
    EXPECT_EQ(Desktop::focus(), line(kScreen, "medLoja"));
    Desktop::type("12");
    Desktop::key(Qt::Key_Enter);
    EXPECT_EQ(Desktop::focus(), line(kScreen, "depData"));

    desktop.window().enter_moves_action()->trigger();
    ASSERT_FALSE(desktop.window().enter_moves_focus());
    Desktop::type("032026");
    Desktop::key(Qt::Key_Return);
    EXPECT_EQ(Desktop::focus(), line(kScreen, "depData"));
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(Keyboard, AltDownInAFieldOpensItsLookup) {
    desktop.dialogs().choose_typing("Santos");
    Desktop::key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(desktop.dialogs().seen().size(), 1u);
    EXPECT_EQ(desktop.dialogs().seen()[0].kind, DialogKind::Lookup);
    EXPECT_EQ(desktop.line(kScreen, "medFilial")->text(), "0003");
}

TEST_F(Keyboard, NavigatorAddPutsTheFocusOnTheNewRowsFirstEditableCell) {
    for (const char* typed : {"1", "12", "032026"}) {
        Desktop::type(typed);
        Desktop::key(Qt::Key_Tab);
    }
    auto* grid = dynamic_cast<GridView*>(desktop.control_view(kScreen, "dbgPadrao"));
    auto* nav = dynamic_cast<NavigatorView*>(desktop.control_view(kScreen, "dbnPadrao"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(nav, nullptr);
    ASSERT_EQ(grid->table()->model()->rowCount(), 15);
    nav->button(tk::NavButton::Insert)->click();
    Desktop::settle();
    ASSERT_EQ(grid->table()->model()->rowCount(), 16);
    EXPECT_EQ(Desktop::focus(), grid->table());
    EXPECT_EQ(desktop.form(kScreen)->active_control()->name(), "dbgPadrao");
    auto& model_grid = desktop.form(kScreen)->get<tk::Grid>("dbgPadrao");
    // The day is suggested but may be typed over: it is the first cell open to typing.
    EXPECT_EQ(model_grid.selected_field(), "DIAVNDLOJ");
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(Keyboard, CtrlPDoesWhatThePrintButtonDoes) {
    auto* print = desktop.window().findChild<QAction*>("mnuImprimir");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    const auto after = [&](const std::function<void()>& act) {
        desktop.dialogs().clear();
        const auto forms = tk::app().forms().size();
        act();
        Desktop::settle();
        std::vector<std::string> seen;
        for (const auto& s : desktop.dialogs().seen())
            seen.push_back(s.text);
        seen.push_back(std::to_string(tk::app().forms().size() - forms) + " new screens");
        // What opened is closed again, as the person closes it.
        for (tk::Form* f : tk::app().forms())
            if (f != desktop.form(kScreen) && tk::app().owns(f))
                PersonActions::run([f] { f->close(); });
        Desktop::settle();
        return seen;
    };
    const auto by_key = after([] { Desktop::key(Qt::Key_P, Qt::ControlModifier); });
    const auto by_click = after([&] { Desktop::click(desktop.widget(kScreen, "sbtImprimir")); });
    EXPECT_EQ(by_key, by_click);
    EXPECT_NE(by_key, std::vector<std::string>{"0 new screens"}) << "printing did nothing";
}

TEST_F(Keyboard, TransferConfirmIsAMenuItemWithAShortcut) {
    Desktop::key(Qt::Key_T, Qt::ControlModifier);
    Desktop::settle();
    ASSERT_NE(desktop.form(kTransfer), nullptr);
    auto* confirm = desktop.window().findChild<QAction*>("mnuConfirma");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "&Confirmar");
    EXPECT_EQ(confirm->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // The menu shows the key by the name printed on it.
    EXPECT_EQ(confirm->shortcut().toString(QKeySequence::NativeText), "Ctrl+Enter");
    // From the empty screen the confirm runs its checks: the first one stops it.
    Desktop::key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(desktop.dialogs().errors(), std::vector<std::string>{"Filial deve ser informada."});
    EXPECT_EQ(Desktop::focus(), line(kTransfer, "medFilialOrigem"));
}

TEST_F(Keyboard, CtrlTabCtrlPgDnAndTheMnemonicsSwitchTheTabsThroughTheModel) {
    fill_filter();
    tk::PageControl& pages = desktop.form(kScreen)->get<tk::PageControl>("pgcPadrao");
    auto* view = dynamic_cast<PageControlView*>(desktop.control_view(kScreen, "pgcPadrao"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(pages.active_page()->name(), "tshPadrao");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* page;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, "tshProduto"},
        {Qt::Key_Tab, Qt::ControlModifier, "tshPadrao"}, // round from the last to the first
        {Qt::Key_PageDown, Qt::ControlModifier, "tshProduto"},
        {Qt::Key_PageUp, Qt::ControlModifier, "tshPadrao"},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "tshProduto"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.page);
        Desktop::key(s.key, s.mods);
        EXPECT_EQ(pages.active_page()->name(), s.page);
        EXPECT_EQ(view->tab_bar()->tabText(view->tab_bar()->currentIndex()).remove(u'&'),
                  QString::fromStdString(pages.active_page()->caption()));
    }
    // Ctrl+Tab switched tabs, not windows.
    EXPECT_EQ(tk::app().active_form(), desktop.form(kScreen));

    // Each tab has a mnemonic of its own, clear of the menu bar's letters; Alt+letter selects it.
    QTabBar* bar = view->tab_bar();
    QString letters;
    for (int i = 0; i < bar->count(); ++i) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(bar->tabText(i));
        ASSERT_FALSE(mnemonic.isEmpty()) << bar->tabText(i).toStdString();
        letters += mnemonic.toString();
    }
    for (QAction* a : desktop.window().menuBar()->actions())
        EXPECT_FALSE(letters.contains(QKeySequence::mnemonic(a->text()).toString()) &&
                     !QKeySequence::mnemonic(a->text()).isEmpty())
            << a->text().toStdString();
    const int padrao = 0; // the daily tab comes first
    QTest::keyClick(Desktop::focus(), QKeySequence::mnemonic(bar->tabText(padrao))[0].key(),
                    Qt::AltModifier);
    Desktop::settle();
    EXPECT_EQ(pages.active_page()->name(), "tshPadrao");
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(Keyboard, ArrowsChooseARadioButtonAltDownOpensItsListAndEnterMovesOn) {
    Desktop::key(Qt::Key_L, Qt::ControlModifier);
    Desktop::settle();
    ASSERT_NE(desktop.form(kPlanning), nullptr);
    tk::Form& plan = *desktop.form(kPlanning);
    auto& all = plan.get<tk::RadioButton>("rdbFilialTodos");
    auto& list = plan.get<tk::RadioButton>("rdbFilialLista");
    ASSERT_EQ(active_control(kPlanning), "rdbFilialTodos");
    ASSERT_EQ(Desktop::focus(), desktop.widget(kPlanning, "rdbFilialTodos"));
    const struct {
        Qt::Key key;
        const char* chosen;
    } moves[] = {
        {Qt::Key_Down, "rdbFilialLista"}, {Qt::Key_Up, "rdbFilialTodos"},
        {Qt::Key_Up, "rdbFilialLista"}, // round from the first to the last
        {Qt::Key_Left, "rdbFilialTodos"}, {Qt::Key_Right, "rdbFilialLista"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.chosen);
        Desktop::key(m.key);
        EXPECT_EQ(active_control(kPlanning), m.chosen);
        EXPECT_EQ(Desktop::focus(), desktop.widget(kPlanning, m.chosen));
        EXPECT_TRUE(plan.get<tk::RadioButton>(m.chosen).checked());
        EXPECT_NE(all.checked(), list.checked());
    }
    // "Lista" enabled its list button, which the keyboard reaches from the radio button.
    ASSERT_TRUE(plan.find("btpFilialDestino")->effectively_enabled());
    desktop.dialogs().choose_keys([](ChoiceDialog& d) { d.set_checked(0, true); });
    Desktop::key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(desktop.dialogs().seen().size(), 1u);
    EXPECT_EQ(desktop.dialogs().seen()[0].kind, DialogKind::Choice);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});

    Desktop::key(Qt::Key_Return);
    EXPECT_EQ(active_control(kPlanning), "rdbLojaTodos");
    EXPECT_EQ(Desktop::focus(), desktop.widget(kPlanning, "rdbLojaTodos"));
    EXPECT_EQ(desktop.dialogs().unexpected(), 0);
}

TEST_F(Keyboard, DownOnTheLastRowAppendsAndTabStaysInsideTheNewRow) {
    fill_filter();
    auto* grid = dynamic_cast<GridView*>(desktop.control_view(kScreen, "dbgPadrao"));
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 3 && active_control(kScreen) != "dbgPadrao"; ++i)
        Desktop::key(Qt::Key_Tab);
    ASSERT_EQ(Desktop::focus(), grid->table()) << active_control(kScreen);
    Desktop::key(Qt::Key_End, Qt::ControlModifier);
    Desktop::key(Qt::Key_Down);
    ASSERT_EQ(grid->table()->model()->rowCount(), 16);
    auto& model_grid = desktop.form(kScreen)->get<tk::Grid>("dbgPadrao");
    ASSERT_EQ(model_grid.record_set()->state(), tk::DataSetState::Insert);
    // Round the new row's columns twice over: the focus never leaves the grid.
    const int columns = grid->table()->model()->columnCount();
    for (int i = 0; i < 2 * columns; ++i) {
        SCOPED_TRACE(i);
        Desktop::key(Qt::Key_Tab);
        ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
        ASSERT_EQ(active_control(kScreen), "dbgPadrao");
        ASSERT_EQ(Desktop::focus(), grid->table());
    }
    for (int i = 0; i < 2 * columns; ++i) {
        Desktop::key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(Desktop::focus(), grid->table()) << i;
    }
    EXPECT_EQ(model_grid.record_set()->state(), tk::DataSetState::Insert);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

} // namespace
} // namespace objv::shell::qt::testing

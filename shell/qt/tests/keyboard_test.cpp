// The screens from the keyboard: Enter moves on through the fields (a setting turns it off;
// grids keep Enter as post), the navigator's add button lands on the new row's first editable
// cell, and the transfer's confirm button has a menu item and a shortcut.
#include "desktop_fixture.hpp"

#include "objv/shell/qt/grid_view.hpp"
#include "objv/shell/qt/navigator_view.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/toolkit/application.hpp"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kTransfer = "TfrmObjtVndAutomatico";

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.form(kScreen), nullptr);
    }
    QWidget* line(const char* form, const char* control) { return desktop.line(form, control); }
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
    // From the empty screen the confirm runs its checks: the first one stops it.
    Desktop::key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(desktop.dialogs().errors(), std::vector<std::string>{"Filial deve ser informada."});
    EXPECT_EQ(Desktop::focus(), line(kTransfer, "medFilialOrigem"));
}

} // namespace
} // namespace objv::shell::qt::testing

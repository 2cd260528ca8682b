// The screens' windows as a planner handles them: a closed screen opened again from the shell's
// menu, window management that runs no screen rule, and the menu and status bars following the
// active window, the focus back where it was after a child closed, and maximised windows that
// stay maximised.
#include "desktop_fixture.hpp"

#include "objv/host/person.hpp"
#include "objv/toolkit/application.hpp"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kTransfer = "TfrmObjtVndAutomatico";

// The titles of the menus in the menu bar, in order.
std::vector<std::string> menu_bar(MainWindow& w) {
    std::vector<std::string> out;
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible())
            out.push_back(a->text().toStdString());
    return out;
}

class ScreenWindows : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.form(kScreen), nullptr);
    }
    QMdiSubWindow* window_of(const char* form) {
        return desktop.window().window_of(desktop.form(form));
    }
    void open_transfer() {
        Desktop::key(Qt::Key_T, Qt::ControlModifier);
        Desktop::settle();
        ASSERT_NE(desktop.form(kTransfer), nullptr);
        ASSERT_EQ(tk::app().active_form(), desktop.form(kTransfer));
    }
    // The person brings a window forward from the window menu.
    void area_forward(const char* form) {
        desktop.window().mdi_area()->setActiveSubWindow(window_of(form));
        Desktop::settle();
    }
    Desktop desktop;
};

TEST_F(ScreenWindows, AClosedScreenOpensAgainFromTheScreensMenuWithItsShortcuts) {
    QMenu* screens = desktop.window().screens_menu();
    ASSERT_EQ(screens->actions().size(), 1);
    EXPECT_EQ(screens->actions()[0]->text(), "&1 Objetivo de Vendas");

    window_of(kScreen)->close();
    Desktop::settle();
    ASSERT_EQ(desktop.form(kScreen), nullptr);
    EXPECT_EQ(menu_bar(desktop.window()),
              (std::vector<std::string>{"&Arquivo", "&Telas", "&Janela", "Aj&uda"}))
        << "the closed screen's menus went with it";

    screens->actions()[0]->trigger();
    Desktop::settle();
    ASSERT_NE(desktop.form(kScreen), nullptr);
    EXPECT_EQ(tk::app().active_form(), desktop.form(kScreen));
    EXPECT_EQ(desktop.window().mdi_area()->subWindowList().size(), 1);
    EXPECT_EQ(Desktop::focus(), static_cast<QWidget*>(desktop.line(kScreen, "medFilial")));
    // Its menu shortcut works again.
    open_transfer();
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(ScreenWindows, WindowManagementRunsNoRuleOfTheEmptyTransferScreen) {
    open_transfer();
    QMdiSubWindow* transfer = window_of(kTransfer);
    QMdiArea* area = desktop.window().mdi_area();
    tk::Control* focused = desktop.form(kTransfer)->active_control();
    ASSERT_NE(focused, nullptr);
    const std::function<void()> steps[] = {
        [&] { transfer->showMaximized(); },
        [&] { transfer->showNormal(); },
        [&] { transfer->showMinimized(); },
        [&] { transfer->showNormal(); },
        [&] { area->tileSubWindows(); },
        [&] { area->cascadeSubWindows(); },
        [&] { transfer->showMaximized(); },
        [&] { transfer->showNormal(); },
        // A click on the window's title bar.
        [&] { Desktop::click(transfer, QPoint(transfer->width() / 2, 8)); },
    };
    int step = 0;
    for (const auto& act : steps) {
        SCOPED_TRACE(step++);
        act();
        Desktop::settle();
        EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
        EXPECT_EQ(tk::app().active_form(), desktop.form(kTransfer));
        EXPECT_EQ(desktop.form(kTransfer)->active_control(), focused);
    }
}

TEST_F(ScreenWindows, BringingAWindowForwardRunsItsActivateRuleOnly) {
    // The sales-target screen's filter holds a half-typed branch that its exit rule refuses.
    Desktop::type("9");
    open_transfer();
    ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    area_forward(kScreen);
    EXPECT_EQ(tk::app().active_form(), desktop.form(kScreen));
    EXPECT_EQ(desktop.form(kScreen)->active_control()->name(), "medFilial");
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    area_forward(kTransfer);
    EXPECT_EQ(tk::app().active_form(), desktop.form(kTransfer));
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(ScreenWindows, MenuBarAndStatusBarFollowTheActiveWindow) {
    desktop.window().set_status_text("Filial 0001 Filial São Paulo — servidor 127.0.0.1:1");
    const std::vector<std::string> with_screen = {"&Arquivo", "&Telas", "&Manutenção", "&Janela",
                                                  "Aj&uda"};
    EXPECT_EQ(menu_bar(desktop.window()), with_screen);
    open_transfer();
    EXPECT_EQ(menu_bar(desktop.window()),
              (std::vector<std::string>{"&Arquivo", "&Telas", "&Rotina", "&Janela", "Aj&uda"}));

    // Closing the transfer screen brings the sales-target screen forward with its menus.
    window_of(kTransfer)->close();
    Desktop::settle();
    ASSERT_EQ(desktop.form(kTransfer), nullptr);
    EXPECT_EQ(tk::app().active_form(), desktop.form(kScreen));
    EXPECT_EQ(menu_bar(desktop.window()), with_screen);
    open_transfer();

    // Menu hints and dialogs leave the status text alone.
    QStatusTipEvent hint(QString{});
    QCoreApplication::sendEvent(&desktop.window(), &hint);
    host::person().show_message(host::MsgKind::Information, "Transferência terminada.");
    EXPECT_EQ(desktop.window().status_text().toStdString(),
              "Filial 0001 Filial São Paulo — servidor 127.0.0.1:1");
}

TEST_F(ScreenWindows, AfterAChildClosesTheScreenThatComesForwardRunsItsActivateRule) {
    // The sales-target screen's activate rule takes the shell's branch again and puts the focus
    // on it: the desktop does not move the focus on from there, which would check a store
    // against a filter the rule just changed.
    Desktop::type("1");
    Desktop::key(Qt::Key_Tab);
    ASSERT_EQ(Desktop::focus(), desktop.line(kScreen, "medLoja"));
    open_transfer();
    ASSERT_NE(Desktop::focus(), desktop.line(kScreen, "medLoja"));
    Desktop::key(Qt::Key_F4, Qt::ControlModifier);
    Desktop::settle();
    ASSERT_EQ(desktop.form(kTransfer), nullptr);
    EXPECT_EQ(tk::app().active_form(), desktop.form(kScreen));
    EXPECT_EQ(Desktop::focus(), desktop.line(kScreen, "medFilial"));
    // The widget with the keyboard focus is the one the model says: typing goes there.
    Desktop::type("2");
    EXPECT_EQ(desktop.line(kScreen, "medFilial")->text().left(1), "2");
}

TEST_F(ScreenWindows, ClosingAMaximisedChildLeavesTheOthersMaximised) {
    window_of(kScreen)->showMaximized();
    Desktop::settle();
    const QSize full = window_of(kScreen)->size();
    open_transfer();
    ASSERT_TRUE(window_of(kTransfer)->isMaximized());
    Desktop::key(Qt::Key_F4, Qt::ControlModifier);
    Desktop::settle();
    ASSERT_EQ(desktop.form(kTransfer), nullptr);
    EXPECT_TRUE(window_of(kScreen)->isMaximized());
    EXPECT_EQ(window_of(kScreen)->size(), full);
}

TEST(ScreenWindowPlaces, AScreenOpensAgainAtTheSizeThePersonGaveItAndTheLayoutOutlivesTheSession) {
    QByteArray layout;
    QSize enlarged;
    tk::Bounds design;
    {
        Desktop desktop;
        desktop.open();
        tk::Form* form = desktop.form(kScreen);
        ASSERT_NE(form, nullptr);
        design = form->bounds();
        QMdiSubWindow* window = desktop.window().window_of(form);
        // Larger, to show the whole month, but still inside the area.
        enlarged = window->size() + QSize(40, 60);
        window->resize(enlarged);
        Desktop::settle();
        window->close();
        Desktop::settle();
        ASSERT_EQ(desktop.form(kScreen), nullptr);
        desktop.window().screens_menu()->actions().at(0)->trigger();
        Desktop::settle();
        ASSERT_NE(desktop.form(kScreen), nullptr);
        EXPECT_EQ(desktop.window().window_of(desktop.form(kScreen))->size(), enlarged);
        // The form's design stays the model's.
        EXPECT_EQ(desktop.form(kScreen)->bounds(), design);

        // Closed maximised, it opens maximised.
        desktop.window().window_of(desktop.form(kScreen))->showMaximized();
        Desktop::settle();
        desktop.window().window_of(desktop.form(kScreen))->close();
        Desktop::settle();
        layout = desktop.window().layout();
    }
    Desktop next;
    next.window().set_layout(layout);
    next.open();
    ASSERT_NE(next.form(kScreen), nullptr);
    QMdiSubWindow* window = next.window().window_of(next.form(kScreen));
    EXPECT_TRUE(window->isMaximized());
    window->showNormal();
    Desktop::settle();
    EXPECT_EQ(window->size(), enlarged);
    EXPECT_EQ(next.form(kScreen)->bounds(), design);

    // A damaged text is no layout.
    next.window().set_layout("{\"TfrmObjtVenda\": {\"width\": -5, \"height\": 1e9}}");
    EXPECT_EQ(next.window().layout(), "{}");
}

} // namespace
} // namespace objv::shell::qt::testing

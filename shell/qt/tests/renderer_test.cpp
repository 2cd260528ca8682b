// The renderer on forms of the tests' own: properties mirrored both ways, typing through the
// model's masks, focus moves the model refuses, tab clicks, radio buttons, menus and windows.
#include "renderer_fixture.hpp"

#include "objv/host/date_edit.hpp"
#include "objv/host/functions.hpp"
#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/date_edit_view.hpp"
#include "objv/shell/qt/edit_view.hpp"
#include "objv/shell/qt/page_control_view.hpp"
#include "objv/toolkit/toolkit.hpp"

#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

namespace objv::shell::qt::testing {
namespace {

// Drives one side of the renderer and reads the other: keys and clicks go to the Qt widgets and
// the model is checked, or code changes the model and the widgets are checked. Forms are built in
// a callback to show_form(), which hands them to the application, so the control pointers kept by
// a test are good until tk::app().reset(). Tests that loop reset at the end of a round before
// building the next form under the same name. Widgets are found by their control's name, and
// line_of() gives null when that view is not an EditView. Checks of the Qt focus go through
// focus(), which first waits for an active window.
QLineEdit* line_of(FormView& v, const char* name) {
    auto* ev = dynamic_cast<EditView*>(v.view_named(name));
    return ev ? ev->line_edit() : nullptr;
}

TEST_F(RendererTest, TypedKeysPassTheModelsMaskAndMaximumLength) {
    struct Case {
        const char* mask;
        int max_length;
        const char* typed;
        const char* stored;
        const char* shown;
    };
    // In the first row the hyphen is refused, the letters become capitals, and the 9 is dropped
    // because AB1C already fills four places. The 99/99 row gets its slash without it being typed,
    // and stores it too. A maximum of 0 sets no limit.
    const Case cases[] = {
        {">aaaa;0; ", 4, "ab-1c9", "AB1C", "AB1C"},
        {">aaaa;0; ", 4, "x", "X", "X"},
        {"999999;0; ", 6, "12a34", "1234", "1234"},
        {"99/99;1; ", 0, "1234", "12/34", "12/34"},
        {"", 3, "abcd", "abc", "abc"},
        {"", 0, "são", "são", "são"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.typed);
        tk::Edit* edit = nullptr;
        tk::Form& f = show_form("frmTyping", [&](tk::Form& form) {
            edit = &form.add<tk::Edit>("edtCode");
            edit->set_bounds({10, 10, 80, 21});
            edit->set_mask(c.mask);
            edit->set_max_length(c.max_length);
        });
        QLineEdit* line = line_of(view(f), "edtCode");
        ASSERT_NE(line, nullptr);
        // Entering by mouse, not by set_focus(), also checks that the model learns of a focus
        // change that began in Qt.
        QTest::mouseClick(line, Qt::LeftButton);
        ASSERT_EQ(f.active_control(), edit);
        // Going through QString makes "ã" one key event although it is two bytes in UTF-8. The key
        // code is unknown on purpose: the character travels as the event's text.
        for (QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(edit->text(), c.stored);
        EXPECT_EQ(line->text().toStdString(), c.shown);
        // Drops this round's form, and edit with it, before the next round builds another
        // frmTyping.
        tk::app().reset();
        QCoreApplication::processEvents();
    }
}

TEST_F(RendererTest, BackspaceAndReplacingTheSelectionGoThroughTheModel) {
    tk::Edit* edit = nullptr;
    std::vector<std::string> changes;
    tk::Form& f = show_form("frmTyping", [&](tk::Form& form) {
        edit = &form.add<tk::Edit>("edtName");
        edit->set_bounds({10, 10, 120, 21});
        edit->set_text("abc");
        edit->on_change = [&](tk::Edit& e) { changes.push_back(e.text()); };
    });
    QLineEdit* line = line_of(view(f), "edtName");
    // The click lands in the middle of the box, right of the short text, which puts the caret
    // after the c; Backspace then leaves "ab".
    QTest::mouseClick(line, Qt::LeftButton);
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "ab");
    // With everything selected, the x replaces "ab" in one step and the y is added after it.
    line->selectAll();
    QTest::keyClicks(line, "xy");
    EXPECT_EQ(edit->text(), "xy");
    EXPECT_EQ(line->text(), "xy");
    // One change per key: replacing the selection gives "x" directly, with no empty text reported
    // in between.
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "x", "xy"}));
    // Code changing the text shows at once.
    edit->set_text("from code");
    // No events are processed before this check, so the widget has to be updated within set_text()
    // itself.
    EXPECT_EQ(line->text(), "from code");
}

// Three edits: leaving the first one empty is refused with a message; the check may send the
// focus to the second one first, as a check that names another control does.
struct CheckedForm {
    // The form owns the edits; these pointers are good only until the form is dropped.
    tk::Edit *code = nullptr, *name = nullptr, *other = nullptr;
    bool send_to_name = false;
    void build(tk::Form& f) {
        code = &f.add<tk::Edit>("edtCode");
        code->set_bounds({10, 10, 80, 21});
        name = &f.add<tk::Edit>("edtName");
        name->set_bounds({10, 40, 80, 21});
        other = &f.add<tk::Edit>("edtOther");
        other->set_bounds({10, 70, 80, 21});
        // The handler keeps a pointer to this object, so a CheckedForm must outlive the form it
        // built.
        code->on_exit = [this](tk::Control&) {
            if (code->text().empty()) {
                // The focus moves while the exit from code is still being handled, before the
                // message is shown. The renderer must then follow the model to name, not back to
                // code.
                if (send_to_name)
                    code->form()->set_focus(*name);
                host::MensErro("Código deve ser informado.");
            }
        };
    }
};

TEST_F(RendererTest, RefusedFocusMovePutsTheQtFocusWhereTheModelHasIt) {
    for (bool send_to_name : {false, true}) {
        SCOPED_TRACE(send_to_name ? "the check moves the focus" : "the check keeps the focus");
        CheckedForm cf;
        cf.send_to_name = send_to_name;
        tk::Form& f = show_form("frmChecked", [&](tk::Form& form) { cf.build(form); });
        ASSERT_TRUE(f.set_focus(*cf.code));
        QCoreApplication::processEvents();
        // The starting point must hold on both sides, or the refusal below could pass without a
        // move having been tried.
        ASSERT_EQ(focus(), line_of(view(f), "edtCode"));
        dialogs->clear();

        // Qt gives the clicked edit its focus by itself, while the model refuses to leave the
        // empty code. The widget focus therefore has to be put back, with the message shown
        // exactly once.
        QTest::mouseClick(line_of(view(f), "edtOther"), Qt::LeftButton);
        EXPECT_EQ(dialogs->errors(), std::vector<std::string>{"Código deve ser informado."});
        // Where the refusal leaves the model: on name if the check went there, else still on code.
        tk::Edit* expected = send_to_name ? cf.name : cf.code;
        EXPECT_EQ(f.active_control(), expected);
        EXPECT_EQ(focus(), line_of(view(f), expected->name().c_str()));

        // Tab is refused the same way; with the code typed the move goes through.
        dialogs->clear();
        ASSERT_TRUE(f.set_focus(*cf.code));
        QCoreApplication::processEvents();
        QTest::keyClick(focus(), Qt::Key_Tab);
        EXPECT_EQ(dialogs->errors().size(), 1u);
        // The 7 goes to whichever edit the refused Tab left focused: code in the first round, name
        // in the second. Leaving is then accepted in both, as code is filled in the first and name
        // has no exit check.
        QTest::keyClicks(focus(), "7");
        QTest::mouseClick(line_of(view(f), "edtOther"), Qt::LeftButton);
        EXPECT_EQ(f.active_control(), cf.other);
        EXPECT_EQ(focus(), line_of(view(f), "edtOther"));
        // The form's handler points into cf, so the form is dropped before cf ends with this
        // round.
        tk::app().reset();
        QCoreApplication::processEvents();
    }
}

TEST_F(RendererTest, TabFollowsTheModelsTabOrder) {
    std::vector<tk::Edit*> edits;
    tk::Form& f = show_form("frmOrder", [&](tk::Form& form) {
        // Created top to bottom, but the tab order runs bottom to top, skipping a disabled one.
        for (int i = 0; i < 4; ++i) {
            auto& e = form.add<tk::Edit>("edt" + std::to_string(i));
            e.set_bounds({10, 10 + i * 28, 80, 21});
            // Gives edt0 to edt3 the orders 3, 2, 1 and 0, the reverse of their places on the
            // form, so following the positions or the order of creation would fail.
            e.set_tab_order(3 - i);
            edits.push_back(&e);
        }
        edits[1]->set_enabled(false);
    });
    ASSERT_TRUE(f.set_focus(*edits[3]));
    QCoreApplication::processEvents();
    std::vector<std::string> visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        visited.push_back(f.active_control()->name());
        // Checked after each Tab, since Qt's own focus chain could part from the model's at a
        // single step.
        EXPECT_EQ(focus(), line_of(view(f), f.active_control()->name().c_str()));
    }
    // From edt3 at order 0, Tab goes to edt2, passes over the disabled edt1 to edt0, and then
    // wraps round to edt3.
    EXPECT_EQ(visited, (std::vector<std::string>{"edt2", "edt0", "edt3"}));
    // Backwards from the first in the order wraps to the last, edt0.
    QTest::keyClick(focus(), Qt::Key_Backtab);
    EXPECT_EQ(f.active_control(), edits[0]);
}

TEST_F(RendererTest, ControlPropertiesAreMirroredOntoTheirWidgets) {
    tk::Label* label = nullptr;
    tk::Edit *input = nullptr, *name_box = nullptr;
    tk::Button* button = nullptr;
    tk::Panel* panel = nullptr;
    tk::Form& f = show_form("frmLook", [&](tk::Form& form) {
        panel = &form.add<tk::Panel>("panData");
        panel->set_bounds({0, 0, 400, 90});
        label = &form.add<tk::Label>("lblCode", panel);
        label->set_bounds({6, 13, 27, 13});
        label->set_caption("&Filial");
        label->set_bold(true);
        input = &form.add<tk::Edit>("medCode", panel);
        input->set_bounds({69, 10, 40, 21});
        input->set_color(tk::Color::InfoBk);
        input->set_hint("Código da filial");
        name_box = &form.add<tk::Edit>("edtName", panel);
        name_box->set_bounds({139, 10, 250, 21});
        name_box->set_color(tk::Color::BtnFace);
        name_box->set_enabled(false);
        button = &form.add<tk::Button>("sbtIncluir", panel);
        button->set_bounds({114, 10, 21, 21});
        button->set_hint("Incluir");
    });
    auto* lbl = qobject_cast<QLabel*>(widget(f, "lblCode"));
    auto* in = line_of(view(f), "medCode");
    auto* nb = line_of(view(f), "edtName");
    auto* btn = qobject_cast<QToolButton*>(widget(f, "sbtIncluir"));
    // The casts also pin the widget kinds: a label becomes a QLabel and this button a QToolButton.
    ASSERT_TRUE(lbl && in && nb && btn);

    // The ampersand of the model's caption is not shown as text.
    EXPECT_EQ(lbl->text(), "Filial");
    EXPECT_TRUE(lbl->font().bold());
    EXPECT_FALSE(in->font().bold()) << "boldness is the label's, not its neighbours'";
    // The model's bounds and a widget's geometry are both relative to the parent, here the panel,
    // so the numbers match unchanged.
    EXPECT_EQ(in->geometry(), QRect(69, 10, 40, 21));
    EXPECT_EQ(in->palette().color(QPalette::Base), qcolor(tk::Color::InfoBk));
    // Qt paints a disabled widget from the palette's Disabled group, so a colour set for the
    // enabled state alone would not show here.
    EXPECT_EQ(nb->palette().color(QPalette::Disabled, QPalette::Base), qcolor(tk::Color::BtnFace));
    EXPECT_FALSE(nb->isEnabled());
    EXPECT_EQ(in->toolTip(), "Código da filial");
    EXPECT_EQ(btn->toolTip(), "Incluir");
    // The test gives the button a name, bounds and a hint but no picture, so the icon comes from
    // the renderer.
    EXPECT_FALSE(btn->icon().isNull());

    // Changes made by code after the form was shown.
    label->set_caption("Loja");
    label->set_bold(false);
    input->set_read_only(true);
    input->set_bounds({70, 12, 60, 21});
    name_box->set_enabled(true);
    button->set_enabled(false);
    // Hiding the panel does not alter its children's text, geometry or own enabled state, so those
    // can still be checked below.
    panel->set_visible(false);
    EXPECT_EQ(lbl->text(), "Loja");
    EXPECT_FALSE(lbl->font().bold());
    EXPECT_TRUE(in->isReadOnly());
    EXPECT_EQ(in->geometry(), QRect(70, 12, 60, 21));
    EXPECT_TRUE(nb->isEnabled());
    EXPECT_FALSE(btn->isEnabled());
    EXPECT_FALSE(widget(f, "panData")->isVisible());
}

TEST_F(RendererTest, ATabClickTheModelRefusesDoesNotSwitch) {
    tk::PageControl* pages = nullptr;
    tk::TabSheet *general = nullptr, *product = nullptr;
    int changes = 0;
    tk::Form& f = show_form("frmTabs", [&](tk::Form& form) {
        pages = &form.add<tk::PageControl>("pgcPadrao");
        pages->set_bounds({0, 0, 400, 200});
        general = &form.add<tk::TabSheet>("tshPadrao", pages);
        general->set_caption("Geral");
        product = &form.add<tk::TabSheet>("tshProduto", pages);
        product->set_caption("Produto");
        // Disabled before the form is shown, so the tab must start out disabled; enabling it later
        // covers the other direction.
        product->set_enabled(false);
        pages->on_change = [&](tk::PageControl&) { ++changes; };
    });
    auto* pv = dynamic_cast<PageControlView*>(view(f).view_named("pgcPadrao"));
    ASSERT_NE(pv, nullptr);
    QTabBar* bar = pv->tab_bar();
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(1), "&Produto"); // the caption, with a mnemonic of its own
    EXPECT_FALSE(bar->isTabEnabled(1));

    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    // No page was chosen in code: the first sheet added is the active one. The click must leave
    // the model, the bar and the change count as they were.
    EXPECT_EQ(pages->active_page(), general);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(changes, 0);

    product->set_enabled(true);
    EXPECT_TRUE(bar->isTabEnabled(1));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(pages->active_page(), product);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(changes, 1);
    // An accepted tab click also gives the page control the model's focus.
    EXPECT_EQ(f.active_control(), pages);

    // Code switching back shows at once.
    pages->set_active_page(general);
    // Read with no events processed in between, so the bar must follow the model at once.
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST_F(RendererTest, RadioClicksSelectThroughTheModel) {
    tk::RadioButton *all = nullptr, *some = nullptr;
    tk::Edit* code = nullptr;
    std::vector<std::string> clicked;
    tk::Form& f = show_form("frmRadio", [&](tk::Form& form) {
        code = &form.add<tk::Edit>("edtCode");
        code->set_bounds({10, 10, 80, 21});
        code->on_exit = [&](tk::Control&) {
            if (code->text() == "bad")
                host::MensErro("Código inválido.");
        };
        auto& box = form.add<tk::GroupBox>("grbFilial");
        box.set_bounds({10, 40, 200, 70});
        box.set_caption("Filial");
        // Both buttons get the box as parent, which makes them one group: checking one clears the
        // other.
        all = &box.form()->add<tk::RadioButton>("rdbTodas", &box);
        all->set_bounds({8, 16, 100, 17});
        all->set_caption("Todas");
        some = &box.form()->add<tk::RadioButton>("rdbSelecionar", &box);
        some->set_bounds({8, 40, 100, 17});
        some->set_caption("Selecionar");
        // Set before the click handlers are attached, so the starting choice can't end up in
        // clicked.
        all->set_checked(true);
        all->on_click = [&](tk::RadioButton& r) { clicked.push_back(r.name()); };
        some->on_click = [&](tk::RadioButton& r) { clicked.push_back(r.name()); };
    });
    auto* rAll = qobject_cast<QRadioButton*>(widget(f, "rdbTodas"));
    auto* rSome = qobject_cast<QRadioButton*>(widget(f, "rdbSelecionar"));
    ASSERT_TRUE(rAll && rSome);
    EXPECT_TRUE(rAll->isChecked());

    QTest::mouseClick(rSome, Qt::LeftButton);
    // The model and the widgets are checked separately, because Qt's radio buttons can switch by
    // themselves and hide a model left behind.
    EXPECT_TRUE(some->checked());
    EXPECT_FALSE(all->checked());
    EXPECT_TRUE(rSome->isChecked());
    EXPECT_FALSE(rAll->isChecked());
    // The button that loses its mark reports no click.
    EXPECT_EQ(clicked, std::vector<std::string>{"rdbSelecionar"});
    EXPECT_EQ(f.active_control(), some);

    // A click whose focus move is refused selects nothing, and shows the message once.
    ASSERT_TRUE(f.set_focus(*code));
    // Set after code has the focus, so the next attempt to leave it meets the bad value.
    code->set_text("bad");
    dialogs->clear();
    // Qt would mark the clicked button on its own; as leaving code is refused, the mark must stay
    // on the other button in both the model and the widgets.
    QTest::mouseClick(rAll, Qt::LeftButton);
    EXPECT_EQ(dialogs->errors().size(), 1u);
    EXPECT_TRUE(some->checked());
    EXPECT_FALSE(rAll->isChecked());
    EXPECT_EQ(f.active_control(), code);
}

TEST_F(RendererTest, MenuItemsAreMergedWithTheirShortcutsAndStates) {
    tk::MenuItem *transfer = nullptr, *other = nullptr;
    int transfers = 0;
    tk::Form& f = show_form("frmMenus", [&](tk::Form& form) {
        auto& bar = form.add<tk::Menu>("mnuPrincipal");
        auto& maintenance = form.add<tk::MenuItem>("mnuManutencao", &bar);
        maintenance.set_caption("Manutenção");
        other = &form.add<tk::MenuItem>("mnuIncluir", &maintenance);
        other->set_caption("Incluir");
        form.add<tk::MenuItem>("N1", &maintenance).set_caption("-");
        transfer = &form.add<tk::MenuItem>("mnuTransferencia", &maintenance);
        transfer->set_caption("Transferência");
        transfer->set_shortcut(tk::shortcut(tk::kCtrl, 'T'));
        transfer->on_click = [&](tk::MenuItem&) { ++transfers; };
        // Gives the keys a place to land, so the end of the test can tell an ignored shortcut from
        // a typed letter.
        auto& edit = form.add<tk::Edit>("edtCode");
        edit.set_bounds({10, 10, 80, 21});
    });
    ASSERT_TRUE(f.set_focus(f.get<tk::Edit>("edtCode")));
    QCoreApplication::processEvents();

    // The action carries the menu item's name as its object name, which is how it is found under
    // the main window.
    auto* action = window->findChild<QAction*>("mnuTransferencia");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    // Looks through the whole menu bar, so the merged menu may stand at any position among other
    // entries.
    bool merged = false;
    for (QAction* a : window->menuBar()->actions())
        merged = merged || a->text() == "&Manutenção";
    EXPECT_TRUE(merged);
    // Each item gets a letter of its own: the first free initial, else the first free letter.
    EXPECT_EQ(window->findChild<QAction*>("mnuIncluir")->text(), "&Incluir");
    EXPECT_EQ(action->text(), "&Transferência");

    // The key goes to the focused edit, not to the menu, as it would when a person presses it
    // while typing.
    QTest::keyClick(focus(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(transfers, 1);

    transfer->set_enabled(false);
    EXPECT_FALSE(action->isEnabled());
    QTest::keyClick(focus(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(transfers, 1) << "a disabled item's shortcut does nothing";
    EXPECT_EQ(f.get<tk::Edit>("edtCode").text(), "") << "nor is it typed";
}

TEST_F(RendererTest, DateEditorStepsPicksAndColoursThroughTheModel) {
    host::TDateEditPlus* date = nullptr;
    tk::Form& f = show_form("frmDates", [&](tk::Form& form) {
        date = &form.add<host::TDateEditPlus>("depInicio");
        date->set_bounds({10, 10, 120, 21});
        date->EditStyle_ = host::EditStyle::UpDown;
        // The names run from Sunday to Saturday; 28/02/2026 is a Saturday, so the tooltip must
        // contain the last one.
        date->NomeSemana = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
        date->set_color(tk::Color::InfoBk);
    });
    auto* dv = dynamic_cast<DateEditView*>(view(f).view_named("depInicio"));
    ASSERT_NE(dv, nullptr);
    QLineEdit* line = dv->line_edit();
    QTest::mouseClick(line, Qt::LeftButton);
    // Seven of the eight digits: the year is still incomplete, so the date is not valid and the
    // text not yet blue.
    QTest::keyClicks(line, "2802202");
    EXPECT_FALSE(date->IsDateValid());
    EXPECT_NE(line->palette().color(QPalette::Text), qcolor(tk::Color::Blue));
    // The last digit completes the date. Only digits were typed; the slashes come from the editor.
    QTest::keyClicks(line, "6");
    EXPECT_EQ(line->text(), "28/02/2026");
    EXPECT_EQ(line->palette().color(QPalette::Text), qcolor(tk::Color::Blue));
    EXPECT_TRUE(line->toolTip().contains("Sábado"));

    // One step is one day, carried over the end of the month: 2026 is not a leap year, so 28/02 is
    // followed by 01/03. The Down key takes the same step back.
    QTest::mouseClick(dv->up_button(), Qt::LeftButton);
    EXPECT_EQ(date->text(), "01/03/2026");
    EXPECT_EQ(line->text(), "01/03/2026");
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(date->text(), "28/02/2026");

    QCalendarWidget* calendar = dv->open_calendar();
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(QDate(2026, 3, 17));
    // Selecting a date is not yet picking it; the calendar's activated signal is, and it is sent
    // by hand here in place of a person's double click or Enter.
    Q_EMIT calendar->activated(QDate(2026, 3, 17));
    EXPECT_EQ(date->text(), "17/03/2026");
    EXPECT_EQ(line->text(), "17/03/2026");

    // Without the day the editor keeps the month and year of what is picked.
    date->SetShowDia(false);
    calendar = dv->open_calendar();
    ASSERT_NE(calendar, nullptr);
    // No date is selected beforehand this time, so May has to come from the signal's own argument;
    // 09/05/2026 shows as 05/2026.
    Q_EMIT calendar->activated(QDate(2026, 5, 9));
    EXPECT_EQ(line->text(), "05/2026");
}

TEST_F(RendererTest, WindowsFollowTheApplicationBothWays) {
    int activations_a = 0, activations_b = 0, exits = 0;
    tk::Form& a = show_form("frmA", [&](tk::Form& form) {
        auto& e = form.add<tk::Edit>("edtA");
        e.set_bounds({10, 10, 80, 21});
        // Counts exits from the edit, to tell a change of window from a real move of the focus.
        e.on_exit = [&](tk::Control&) { ++exits; };
        form.on_activate = [&](tk::Form&) { ++activations_a; };
    });
    ASSERT_TRUE(a.set_focus(a.get<tk::Edit>("edtA")));
    tk::Form& b = show_form("frmB", [&](tk::Form& form) {
        // Replaces the bounds that show_form() set before calling this, so the second window does
        // not lie exactly over the first.
        form.set_bounds({60, 60, 420, 300});
        form.add<tk::Edit>("edtB").set_bounds({10, 10, 80, 21});
        form.on_activate = [&](tk::Form&) { ++activations_b; };
        form.on_close = [](tk::Form& self) { tk::app().release(self); };
    });
    // Showing a form makes it the active one in the model and in the window area alike.
    EXPECT_EQ(tk::app().active_form(), &b);
    EXPECT_EQ(window->mdi_area()->activeSubWindow(), window->window_of(&b));
    EXPECT_EQ(window->window_of(&b)->windowTitle(), "frmB");

    // The person bringing the first window forward: its activate handler, no focus handler.
    window->mdi_area()->setActiveSubWindow(window->window_of(&a));
    QCoreApplication::processEvents();
    EXPECT_EQ(tk::app().active_form(), &a);
    // One activation from showing the form and at least one more from coming back to it.
    EXPECT_GE(activations_a, 2);
    // The edit in the first form stays its active control while another window is in front, so
    // switching must not run its exit check.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(focus(), line_of(view(a), "edtA"));

    // Closing a window is closing its form; the form's handler releases it and the window goes.
    const int before = static_cast<int>(window->mdi_area()->subWindowList().size());
    window->window_of(&b)->close();
    // Delivers the pending deferred deletions, so that a window waiting for one is gone before the
    // windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the release only the address of b is used; the form itself must not be touched any
    // more.
    EXPECT_FALSE(tk::app().owns(&b));
    EXPECT_EQ(static_cast<int>(window->mdi_area()->subWindowList().size()), before - 1);
    // The form was activated by being shown; neither bringing the other window forward nor the
    // close may count as another activation.
    EXPECT_EQ(activations_b, 1);
}

TEST_F(RendererTest, BusyCursorFollowsTheApplication) {
    // A null override cursor means that none is set, so a cursor left over from elsewhere would be
    // noticed before the test begins.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // The busy state lasts as long as this object, so the inner block is what ends it before
        // the final check.
        tk::BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace objv::shell::qt::testing

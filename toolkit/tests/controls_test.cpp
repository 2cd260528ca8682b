// Properties, change events, radio buttons, page controls, menus and lookup by name.
#include "objv/toolkit/buttons.hpp"
#include "objv/toolkit/edit.hpp"
#include "objv/toolkit/form.hpp"
#include "objv/toolkit/menu.hpp"
#include "objv/toolkit/page_control.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

// Drives controls on a Form along two paths and checks which handlers each path runs: setters
// stand for program code, and the user_ methods stand for a person at the screen. Handlers record
// into vectors and counters, so the expectations compare order and number as well as the final
// state. A person's action goes through the enabled, visible, read-only and focus checks first,
// while several setters and click() skip them. The form hands out references to its controls, and
// the last test finds them again by name.
TEST(ChangeEvent, RunsOnlyWhenTheTextReallyChanges) {
    Form f("frm", "TFrm");
    auto& edit = f.add<Edit>("medFilial");
    std::vector<std::string> seen;
    edit.on_change = [&](Edit& e) { seen.push_back(e.text()); };
    edit.set_text("0001");
    edit.set_text("0001");
    edit.user_key(U'2');
    edit.user_type("00012"); // typed over the same text: each keystroke is a real change
    edit.clear();
    edit.clear();
    // Eight entries come from eight real changes: the first set_text, the single key, the five
    // keys of "00012" and the first clear. Typing over goes straight from "00012" to "0", with no
    // empty text reported between. The repeated set_text and the repeated clear add nothing.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"0001", "00012", "0", "00", "000", "0001", "00012", ""}));
}

TEST(ChangeEvent, RefusedOrFilteredKeysChangeNothing) {
    Form f("frm", "TFrm");
    auto& edit = f.add<Edit>("edt");
    edit.set_max_length(3);
    edit.set_text("abc");
    int changes = 0;
    edit.on_change = [&](Edit&) { ++changes; };
    EXPECT_FALSE(edit.user_key(U'd')); // over the maximum length
    // The key arrives by reference, so a handler can drop it by setting it to 0.
    edit.on_key_press = [](Edit&, char32_t& ch) {
        if (ch == U'x')
            ch = 0;
    };
    // Key 8 is backspace. It turns "abc" into "ab", the one change counted below, and makes room,
    // so the refusal of 'x' next comes from the handler and not from the length.
    EXPECT_TRUE(edit.user_key(8));
    EXPECT_FALSE(edit.user_key(U'x'));
    edit.set_read_only(true);
    // 'z' passes the handler and fits the length, which leaves read-only as the reason for the
    // refusal.
    EXPECT_FALSE(edit.user_key(U'z'));
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_EQ(changes, 1);
    // The edit is still read-only here, so this also shows that code may write where a person may
    // not.
    edit.set_text("code ignores the maximum length");
    EXPECT_EQ(changes, 2);
}

TEST(Properties, ObserversHearEveryRealChangeOnce) {
    Form f("frm", "TFrm");
    auto& edit = f.add<Edit>("edt");
    std::vector<Prop> heard;
    // The subscription has to be kept in a variable, since it is what ends the observing when it
    // is reset below.
    auto sub = edit.observe([&](Control&, Prop p) { heard.push_back(p); });
    edit.set_enabled(false);
    edit.set_enabled(false);
    edit.set_caption("x");
    edit.set_color(Color::InfoBk);
    edit.set_bounds({1, 2, 3, 4});
    edit.set_bounds({1, 2, 3, 4});
    edit.set_mask(">aaaa;0; ");
    edit.set_mask(">aaaa;0; ");
    edit.set_text("A");
    edit.set_hint("h");
    edit.set_tag(1);
    edit.set_visible(false);
    // Twelve setter calls give nine notices: the second calls for enabled, bounds and mask repeat
    // the value already held. Setting a mask on the empty edit reports Mask alone, with no Text
    // beside it.
    EXPECT_EQ(heard,
              (std::vector<Prop>{Prop::Enabled, Prop::Caption, Prop::Color, Prop::Bounds,
                                 Prop::Mask, Prop::Text, Prop::Hint, Prop::Tag, Prop::Visible}));
    sub.reset();
    edit.set_tag(2);
    EXPECT_EQ(heard.size(), 9u);
}

// A form with two radio buttons in one group box and a third directly on the form. The Form base
// is built first and then the members in the order they stand, so box must stay above the buttons
// that take its address as their parent. The handlers keep a pointer to this object, so it must
// not be copied or moved.
struct RadioGroup : Form {
    GroupBox& box = add<GroupBox>("grbDestino");
    RadioButton& all = add<RadioButton>("rdbTodas", &box);
    RadioButton& some = add<RadioButton>("rdbAlgumas", &box);
    RadioButton& elsewhere = add<RadioButton>("rdbOutro"); // another parent
    std::vector<std::string> clicks;
    RadioGroup() : Form("frm", "TFrm") {
        for (RadioButton* r : {&all, &some, &elsewhere})
            r->on_click = [this](RadioButton& b) { clicks.push_back(b.name()); };
    }
};

TEST(RadioButton, SelectingOneUnchecksItsSiblingsOnly) {
    RadioGroup f;
    f.elsewhere.set_checked(true);
    f.all.set_checked(true);
    // The click unchecks rdbTodas, which shares the parent grbDestino. rdbOutro was checked
    // earlier under another parent and keeps its mark. The click also moves the focus to the
    // button.
    f.some.user_click();
    EXPECT_FALSE(f.all.checked());
    EXPECT_TRUE(f.some.checked());
    EXPECT_TRUE(f.elsewhere.checked());
    EXPECT_EQ(f.active_control(), &f.some);
}

TEST(RadioButton, ReClickRunsNothingAndSelectingByCodeRunsTheClick) {
    RadioGroup f;
    // A selection made by code runs on_click just as a person's click does, so handlers must
    // expect both.
    f.all.set_checked(true);
    EXPECT_EQ(f.clicks, (std::vector<std::string>{"rdbTodas"}));
    f.all.user_click();
    f.all.set_checked(true);
    EXPECT_EQ(f.clicks.size(), 1u);
    f.some.user_click();
    f.some.set_checked(false); // unchecking is no selection
    EXPECT_EQ(f.clicks, (std::vector<std::string>{"rdbTodas", "rdbAlgumas"}));
}

TEST(RadioButton, ARefusedFocusMoveSelectsNothing) {
    RadioGroup f;
    auto& edit = f.add<Edit>("edt");
    f.set_focus(edit);
    // The click has to take the focus from the edit before it selects anything. The Abort thrown
    // here therefore leaves user_click with the button unchecked and on_click not run.
    edit.on_exit = [](Control&) { throw Abort(); };
    EXPECT_THROW(f.all.user_click(), Abort);
    EXPECT_FALSE(f.all.checked());
    EXPECT_TRUE(f.clicks.empty());
    f.all.set_enabled(false);
    // With the exit handler gone, the disabled state alone must stop the click, and this time
    // without an exception.
    edit.on_exit = nullptr;
    f.all.user_click();
    EXPECT_FALSE(f.all.checked());
}

TEST(PageControl, UserTabChoiceRunsChangeUnlessTheTabIsDisabled) {
    Form f("frm", "TFrm");
    auto& pages = f.add<PageControl>("pgcPadrao");
    auto& geral = f.add<TabSheet>("tshPadrao", &pages);
    auto& produto = f.add<TabSheet>("tshProduto", &pages);
    int changes = 0;
    pages.on_change = [&](PageControl&) { ++changes; };
    EXPECT_EQ(pages.pages(), (std::vector<TabSheet*>{&geral, &produto}));
    // The first sheet added is active without anyone choosing it.
    EXPECT_EQ(pages.active_page(), &geral);
    pages.set_active_page(&produto); // code: no change event
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(pages.user_select(geral));
    EXPECT_EQ(changes, 1);
    // The result tells whether the tab is now the active one, not whether it changed: true here,
    // with no second event.
    EXPECT_TRUE(pages.user_select(geral)); // already active
    EXPECT_EQ(changes, 1);
    produto.set_enabled(false);
    EXPECT_FALSE(pages.user_select(produto));
    EXPECT_EQ(pages.active_page(), &geral);
    produto.set_enabled(true);
    // The sheet was enabled again just above, so this refusal comes from the page control as a
    // whole.
    pages.set_enabled(false);
    EXPECT_FALSE(pages.user_select(produto));
    EXPECT_EQ(changes, 1);
}

TEST(Menu, ShortcutClicksTheEnabledItemThatHasIt) {
    Form f("frm", "TFrm");
    auto& menu = f.add<Menu>("mnuPrincipal");
    auto& item = f.add<MenuItem>("mnuTransferencia", &menu);
    auto& separator = f.add<MenuItem>("N1", &menu);
    separator.set_caption("-");
    item.set_shortcut(shortcut(kCtrl, 'T'));
    // 'T' has the code 84 and kCtrl adds 16384, which gives 16468.
    EXPECT_EQ(item.shortcut(), 16468);
    EXPECT_TRUE(separator.is_separator());
    int clicks = 0;
    item.on_click = [&](MenuItem&) { ++clicks; };
    EXPECT_TRUE(f.user_shortcut(16468));
    EXPECT_FALSE(f.user_shortcut(shortcut(kCtrl, 'U')));
    // The item itself stays enabled. Disabling the menu above it is enough to stop its shortcut.
    menu.set_enabled(false);
    EXPECT_FALSE(f.user_shortcut(16468));
    item.click(); // code clicks whatever the state
    EXPECT_EQ(clicks, 2);
}

TEST(Button, PersonsClickNeedsAnEnabledVisibleButton) {
    Form f("frm", "TFrm");
    auto& panel = f.add<Panel>("panMenu");
    auto& button = f.add<Button>("sbtAutomatico", &panel);
    int clicks = 0;
    button.on_click = [&](Button&) { ++clicks; };
    button.user_click();
    panel.set_enabled(false);
    button.user_click();
    panel.set_enabled(true);
    button.set_visible(false);
    button.user_click();
    button.click();
    // The two clicks are the first user_click and the final click(). The user clicks under a
    // disabled panel and on a hidden button add nothing, while click() runs the handler even
    // though the button is still hidden.
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button.can_focus()); // tool buttons never take the focus
}

TEST(Form, FindsEveryControlByName) {
    Form f("frmObjtVenda", "TfrmObjtVenda");
    auto& panel = f.add<Panel>("panFiltro");
    auto& edit = f.add<MaskedEdit>("medFilial", &panel);
    auto& set = f.add_record_set("cdsObjtVenda");
    auto& source = f.add_data_source("dtsPadrao", &set);
    EXPECT_EQ(f.find("medFilial"), &edit);
    // The typed lookup accepts a more derived control: a MaskedEdit is found as an Edit. Asking
    // for an unrelated type throws, while find answers an unknown name with nullptr.
    EXPECT_EQ(&f.get<Edit>("medFilial"), &edit);
    EXPECT_EQ(edit.parent(), &panel);
    EXPECT_TRUE(edit.is_within(f));
    EXPECT_EQ(f.find("nothing"), nullptr);
    EXPECT_THROW(f.get<RadioButton>("medFilial"), Error);
    EXPECT_EQ(f.find_record_set("cdsObjtVenda"), &set);
    EXPECT_EQ(f.find_data_source("dtsPadrao"), &source);
    EXPECT_EQ(source.record_set(), &set);
}

} // namespace
} // namespace objv::tk

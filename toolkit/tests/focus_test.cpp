// Focus moves: exits innermost first, enters outermost first, refusal by an exit handler,
// nested moves, controls that cannot take the focus, tab order.
#include "objv/toolkit/buttons.hpp"
#include "objv/toolkit/edit.hpp"
#include "objv/toolkit/form.hpp"
#include "objv/toolkit/page_control.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

// Form > panCommon > { panLeft > grbLeft > edtA, edtA2 ; panRight > grbRight > edtB }
struct Nested : Form {
    std::vector<std::string> log;
    Panel& common = add<Panel>("panCommon");
    // Members are initialised in declaration order, so a parent has to stand above its children
    // here. Moving an edit above its box would pass the address of a reference that is not bound
    // yet.
    Panel& left = add<Panel>("panLeft", &common);
    GroupBox& left_box = add<GroupBox>("grbLeft", &left);
    Edit& a = add<Edit>("edtA", &left_box);
    Edit& a2 = add<Edit>("edtA2", &left_box);
    Panel& right = add<Panel>("panRight", &common);
    GroupBox& right_box = add<GroupBox>("grbRight", &right);
    Edit& b = add<Edit>("edtB", &right_box);
    // Held as a member so that the observer lasts as long as the fixture. Being declared last it
    // is destroyed first, while the log its callback writes to still exists.
    Subscription focus_sub;

    Nested() : Form("frmNested", "TfrmNested") {
        // The form itself gets no handlers, so the logs start at panCommon and show nothing for
        // the form.
        for (Control* c : std::initializer_list<Control*>{&common, &left, &left_box, &a, &a2,
                                                          &right, &right_box, &b}) {
            c->on_enter = [this](Control& x) { log.push_back("enter " + x.name()); };
            c->on_exit = [this](Control& x) { log.push_back("exit " + x.name()); };
        }
        // The observer writes into the same log as the enter and exit handlers, which lets the
        // tests check where the change of focus falls between them.
        focus_sub = observe_focus([this](Form&, Control*, Control* now) {
            log.push_back("focus " + (now ? now->name() : std::string("-")));
        });
    }
};

TEST(Focus, ExitsInnermostFirstThenEntersOutermostFirst) {
    Nested f;
    ASSERT_TRUE(f.set_focus(f.a));
    // Nothing had the focus before, so there is no exit. The active control changes first and the
    // enter handlers run after it, so an enter handler already sees the new control as active.
    EXPECT_EQ(f.log, (std::vector<std::string>{"focus edtA", "enter panCommon", "enter panLeft",
                                               "enter grbLeft", "enter edtA"}));
    f.log.clear();
    ASSERT_TRUE(f.set_focus(f.b));
    // panCommon holds both edits and is therefore neither left nor entered. The climb from edtA
    // stops below it, and the descent to edtB starts below it.
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"exit edtA", "exit grbLeft", "exit panLeft", "focus edtB",
                                        "enter panRight", "enter grbRight", "enter edtB"}));
    EXPECT_EQ(f.active_control(), &f.b);
}

TEST(Focus, MovingWithinAContainerLeavesAndEntersOnlyTheControls) {
    Nested f;
    f.set_focus(f.a);
    f.log.clear();
    f.set_focus(f.a2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit edtA", "focus edtA2", "enter edtA2"}));
}

TEST(Focus, ExitHandlerRefusalLeavesFocusWhereTheCheckPutIt) {
    Nested f;
    f.set_focus(f.a2);
    // The container's check fails, puts the focus on the offending editor and aborts.
    f.left.on_exit = [&](Control&) {
        f.log.push_back("exit panLeft");
        // This runs inside the outer set_focus, when edtA2 and grbLeft have been left already. The
        // move must come before the throw, because the throw ends the handler and passes through
        // the outer call to the test.
        f.set_focus(f.a);
        throw Abort();
    };
    f.log.clear();
    EXPECT_THROW(f.set_focus(f.b), Abort);
    EXPECT_EQ(f.active_control(), &f.a);
    // The nested move starts where the outer one stood: the group box was already left, the
    // panel whose exit is running is not entered again.
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit edtA2", "exit grbLeft", "exit panLeft",
                                               "focus edtA", "enter grbLeft", "enter edtA"}));
}

TEST(Focus, ExitHandlerRefusalWithoutAMoveKeepsTheFocusOnA) {
    Nested f;
    f.set_focus(f.a);
    // Replaces the fixture's logging handler, so the log can stay empty. It also shows that the
    // exits run before the focus changes: the refusal comes before any "focus" entry is written.
    f.a.on_exit = [](Control&) { throw Abort(); };
    f.log.clear();
    EXPECT_THROW(f.set_focus(f.b), Abort);
    EXPECT_EQ(f.active_control(), &f.a);
    EXPECT_TRUE(f.log.empty());
}

TEST(Focus, AHandlerThatMovesTheFocusEndsTheOuterMove) {
    Nested f;
    f.set_focus(f.a);
    f.a.on_exit = [&](Control&) {
        f.log.push_back("exit edtA");
        f.set_focus(f.a2);
    };
    f.log.clear();
    // A move overtaken by a handler reports false and throws nothing. The exit of edtA is logged
    // once, because the nested move does not run the exit that is already under way.
    EXPECT_FALSE(f.set_focus(f.b));
    EXPECT_EQ(f.active_control(), &f.a2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit edtA", "focus edtA2", "enter edtA2"}));
}

TEST(Focus, ControlsThatCannotTakeTheFocusAreRefused) {
    Form f("frm", "TFrm");
    auto& panel = f.add<Panel>("pan");
    auto& inside = f.add<Edit>("edtInside", &panel);
    auto& disabled = f.add<Edit>("edtDisabled");
    auto& hidden = f.add<Edit>("edtHidden");
    auto& pages = f.add<PageControl>("pgc");
    auto& sheet1 = f.add<TabSheet>("tsh1", &pages);
    auto& sheet2 = f.add<TabSheet>("tsh2", &pages);
    auto& on_sheet2 = f.add<Edit>("edtSheet2", &sheet2);
    auto& label = f.add<Label>("lbl");
    auto& start = f.add<Edit>("edtStart");
    disabled.set_enabled(false);
    hidden.set_visible(false);
    // edtInside stays enabled itself, so its refusal below comes from the disabled panel around
    // it.
    panel.set_enabled(false);
    ASSERT_TRUE(f.set_focus(start));
    // The first sheet is the active one, which is why the edit on the second sheet cannot take the
    // focus until the page is switched further down.
    EXPECT_EQ(pages.active_page(), &sheet1);
    for (Control* c :
         std::initializer_list<Control*>{&inside, &disabled, &hidden, &on_sheet2, &label}) {
        SCOPED_TRACE(c->name());
        EXPECT_FALSE(f.set_focus(*c));
        EXPECT_EQ(f.active_control(), &start);
    }
    pages.set_active_page(&sheet2);
    EXPECT_TRUE(f.set_focus(on_sheet2));
}

TEST(Focus, TabMovesThroughTheTabOrder) {
    Form f("frm", "TFrm");
    auto& panel = f.add<Panel>("pan");
    auto& second = f.add<Edit>("edt2", &panel);
    auto& first = f.add<Edit>("edt1", &panel);
    auto& skipped = f.add<Edit>("edtSkip");
    auto& last = f.add<Edit>("edt3");
    second.set_tab_order(1);
    first.set_tab_order(0);
    // Tab orders count within one parent. The panel at 0 brings both its edits ahead of edt3 at 2,
    // and inside it edt1 at 0 precedes edt2 at 1, although they were created the other way round.
    panel.set_tab_order(0);
    skipped.set_tab_stop(false);
    last.set_tab_order(2);
    EXPECT_EQ(f.tab_sequence(), (std::vector<Control*>{&first, &second, &last}));
    std::vector<std::string> visited;
    // Four steps over three stops: the first starts with nothing focused and lands on edt1, and
    // the fourth wraps from edt3 back to edt1.
    for (int i = 0; i < 4; ++i) {
        f.user_tab();
        visited.push_back(f.active_control()->name());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"edt1", "edt2", "edt3", "edt1"}));
    // The argument reverses the direction, so going back from the first stop wraps to the last.
    f.user_tab(true);
    EXPECT_EQ(f.active_control(), &last);
}

TEST(Focus, EachFormKeepsItsOwnFocusedControl) {
    Form one("frmOne", "T1"), two("frmTwo", "T2");
    auto& a = one.add<Edit>("edtA");
    auto& b = two.add<Edit>("edtB");
    int exits = 0;
    a.on_exit = [&](Control&) { ++exits; };
    one.set_focus(a);
    two.set_focus(b);
    EXPECT_EQ(one.active_control(), &a);
    EXPECT_EQ(two.active_control(), &b);
    // Focusing a control on the second form is no exit on the first, whose active control stays as
    // it was.
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(one.set_focus(b)); // a control of another form
}

} // namespace
} // namespace objv::tk

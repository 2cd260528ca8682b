// The application: deferred release, dispatch of the person's actions, activation.
#include "objv/toolkit/application.hpp"
#include "objv/toolkit/edit.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

// app() is shared by the tests, so it is reset on both sides of each one. The error handler
// captures this and must be cleared before the fixture goes away.
struct AppTest : ::testing::Test {
    std::vector<std::string> shown;
    void SetUp() override {
        app().reset();
        app().show_error = [this](const std::string& m) { shown.push_back(m); };
    }
    void TearDown() override {
        app().reset();
        app().show_error = nullptr;
    }
};

// True comes back only for an action that ends normally. The exact list in shown proves that Abort
// left no message, while both Error and a standard exception did.
TEST_F(AppTest, DispatchSwallowsAbortAndShowsOtherErrors) {
    EXPECT_TRUE(app().dispatch([] {}));
    EXPECT_FALSE(app().dispatch([] { throw Abort(); }));
    EXPECT_FALSE(app().dispatch([] { throw Error("Dia já cadastrado."); }));
    EXPECT_FALSE(app().dispatch([] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(shown, (std::vector<std::string>{"Dia já cadastrado.", "disk full"}));
}

TEST_F(AppTest, ReleaseWaitsUntilTheOutermostActionHasEnded) {
    Form& f = app().create_form<Form>("frmObjtVenda", "TfrmObjtVenda");
    bool alive_after_inner = false;
    f.on_close = [](Form& self) { app().release(self); };
    app().dispatch([&] {
        app().dispatch([&] { f.close(); });
        // The inner dispatch has ended but the outer one has not, so the form must still be owned;
        // the set_caption call after it relies on that.
        alive_after_inner = app().owns(&f);
        f.set_caption("still usable");
    });
    EXPECT_TRUE(alive_after_inner);
    // By now f refers to a destroyed form, so the check looks it up by class name instead of
    // touching it.
    EXPECT_EQ(app().find_form("TfrmObjtVenda"), nullptr);
    EXPECT_TRUE(app().forms().empty());
}

TEST_F(AppTest, ActivateRunsOnlyTheActivateHandlerOfTheFormBroughtForward) {
    Form& one = app().create_form<Form>("frmOne", "TOne");
    Form& two = app().create_form<Form>("frmTwo", "TTwo");
    auto& edit = one.add<Edit>("edt");
    int exits = 0;
    std::vector<std::string> activated;
    edit.on_exit = [&](Control&) { ++exits; };
    one.on_activate = [&](Form& f) { activated.push_back(f.name()); };
    two.on_activate = [&](Form& f) { activated.push_back(f.name()); };
    one.show();
    one.set_focus(edit);
    two.show();
    // Showing the form that is already in front adds no entry, which is why frmTwo appears once in
    // the expected list.
    two.show();
    app().activate(one);
    EXPECT_EQ(activated, (std::vector<std::string>{"frmOne", "frmTwo", "frmOne"}));
    // Moving between forms does not count as leaving the control: edt gets no exit event and
    // remains the active control of its form.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(one.active_control(), &edit);
    EXPECT_EQ(app().active_form(), &one);
}

TEST_F(AppTest, BusyCursorRestoresThePreviousCursor) {
    std::vector<Cursor> seen;
    auto sub = app().observe([&](AppEvent e, Form*) {
        if (e == AppEvent::CursorChanged)
            seen.push_back(app().cursor());
    });
    try {
        // The throw leaves the block by unwinding, so the cursor must be restored by the
        // destructor of busy.
        BusyCursor busy;
        throw Abort();
    } catch (const Abort&) {
    }
    EXPECT_EQ(app().cursor(), Cursor::Default);
    EXPECT_EQ(seen, (std::vector{Cursor::Busy, Cursor::Default}));
}

TEST_F(AppTest, AFormDestroyedElsewhereIsForgotten) {
    {
        // This form lives on the stack and is not created by app(), yet it is both active and
        // awaiting release when its scope ends.
        Form local("frmLocal", "TLocal");
        app().activate(local);
        app().release(local);
        EXPECT_EQ(app().active_form(), &local);
    }
    EXPECT_EQ(app().active_form(), nullptr);
    app().process_releases(); // nothing dangling left to release
    EXPECT_TRUE(app().forms().empty());
}

} // namespace
} // namespace objv::tk

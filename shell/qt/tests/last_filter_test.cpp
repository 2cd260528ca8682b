// The sales-target screen's last branch, store and month outlive the desktop session: the next
// session starts the screen with them, unless the configuration gives the branch, the branch is
// gone or it is not the signed-in user's; the screen's own start (the focus on the branch field)
// and checks stay.
#include "desktop_fixture.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/planner_filter.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/server/admin.hpp"
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/shell/qt/last_filter.hpp"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";
constexpr wire::Date kApril2026{std::chrono::year{2026}, std::chrono::April, std::chrono::day{1}};

// A desktop session as the shell's main runs it: the kept filter read, the branch adopted before
// the screen opens, the store and month typed in right after.
class KeptSession {
public:
    KeptSession(QSettings& prefs, const std::string& configured_branch = "")
        : desktop([&](SessionOptions& o) { o.config.branch_code = configured_branch; }),
          keeper(read_last_filter(prefs)) {
        keeper.adopt_branch(!configured_branch.empty());
        desktop.open();
        keeper.fill_screen();
        Desktop::settle();
    }
    QLineEdit* line(const char* control) { return desktop.line(kScreen, control); }

    Desktop desktop;
    LastFilterKeeper keeper;
};

class LastFilterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings prefs{dir.filePath("desktop.ini"), QSettings::IniFormat};
};

TEST_F(LastFilterTest, TheNextSessionStartsTheScreenWithTheBranchStoreAndMonthTheLastOneLeft) {
    {
        KeptSession first(prefs);
        ASSERT_NE(first.desktop.form(kScreen), nullptr);
        // Nothing kept yet: the screen starts empty, as configured.
        EXPECT_EQ(first.line("medFilial")->text(), "");
        ASSERT_EQ(Desktop::focus(), first.line("medFilial"));
        Desktop::type("3");
        Desktop::key(Qt::Key_Tab);
        Desktop::type("2");
        Desktop::key(Qt::Key_Tab);
        Desktop::type("042026");
        Desktop::key(Qt::Key_Tab);
        ASSERT_TRUE(first.desktop.dialogs().messages().empty());
        first.desktop.window().window_of(first.desktop.form(kScreen))->close();
        Desktop::settle();
        ASSERT_EQ(first.desktop.form(kScreen), nullptr);
        // Closed before the main window: what it had when it closed is kept.
        write_last_filter(prefs, first.keeper.last());
    }
    KeptSession next(prefs);
    ASSERT_NE(next.desktop.form(kScreen), nullptr);
    EXPECT_EQ(host::FiliProc(), "0003") << "the kept branch is the session's branch";
    EXPECT_EQ(host::NomeFiliProc(), "Filial Santos");
    EXPECT_EQ(next.line("medFilial")->text(), "0003");
    EXPECT_EQ(next.line("edtFilial")->text(), "Filial Santos");
    EXPECT_EQ(next.line("medLoja")->text(), "2");
    const host::PlannerFilter f = host::planner_filter();
    EXPECT_EQ(f.store, "2");
    EXPECT_EQ(f.month, kApril2026);
    // The screen's start stays: the focus on the branch field.
    EXPECT_EQ(Desktop::focus(), next.line("medFilial"));
    EXPECT_TRUE(next.desktop.dialogs().messages().empty());
    // The typed store went through the screen's checks like any other: leaving the filter names it.
    Desktop::key(Qt::Key_Tab);
    Desktop::key(Qt::Key_Tab);
    Desktop::key(Qt::Key_Tab);
    EXPECT_EQ(next.line("edtLoja")->text(), "Santos - Jardim América");
    EXPECT_TRUE(next.desktop.dialogs().messages().empty());

    // While the screen is open (the main window closing), its filter as it is now is kept.
    EXPECT_EQ(next.keeper.last(), (LastFilter{"0003", "2", kApril2026}));
}

TEST_F(LastFilterTest, AConfiguredOrVanishedBranchIsNotReplacedAndItsStoreNotTyped) {
    struct Case {
        const char* what;
        const char* configured;
        LastFilter kept;
        const char* branch; // as the screen starts
    };
    const Case cases[] = {
        {"a configured branch wins", "0001", {"0003", "2", kApril2026}, "0001"},
        {"a branch no longer there", "", {"0099", "2", kApril2026}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_last_filter(prefs, c.kept);
        KeptSession s(prefs, c.configured);
        ASSERT_NE(s.desktop.form(kScreen), nullptr);
        EXPECT_EQ(host::FiliProc(), c.branch);
        EXPECT_EQ(s.line("medFilial")->text(), c.branch);
        EXPECT_EQ(s.line("medLoja")->text(), "") << "the store belongs to the kept branch";
        EXPECT_EQ(host::planner_filter().month, kApril2026) << "the month is anyone's";
        EXPECT_EQ(Desktop::focus(), s.line("medFilial"));
        EXPECT_TRUE(s.desktop.dialogs().messages().empty());
    }
}

TEST_F(LastFilterTest, ASignedInUserGetsTheKeptBranchOnlyWhenItIsOneOfTheirs) {
    const std::string db = "sqlite:" + dir.filePath("shared.db").toStdString();
    server::init_database(db, "demo");
    server::admin::add_user(db, "rui", "planejador", {"0002", "0003"}, "senha-do-rui");
    server::ServerOptions o;
    o.db = db;
    o.init = false;
    o.threads = 2;
    o.sign_in = true;
    server::Server srv(o);
    struct Case {
        const char* kept;
        const char* branch; // as the screen starts
        const char* store;
    };
    const Case cases[] = {
        {"0003", "0003", "2"}, // one of the user's, though not the profile's first
        {"0001", "0002", ""},  // not the user's: the profile's first, as without a kept one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        write_last_filter(prefs, {c.kept, "2", kApril2026});
        Desktop desktop([&](SessionOptions& s) {
            s.config.server_host = srv.host();
            s.config.server_port = srv.port();
            s.config.database = db;
        });
        struct SignOut {
            ~SignOut() { host::server_sign_in().sign_out(); }
        } sign_out;
        ASSERT_EQ(host::server_sign_in().sign_in({"rui", "senha-do-rui"}), "");
        LastFilterKeeper keeper(read_last_filter(prefs));
        keeper.adopt_branch(false);
        desktop.open();
        keeper.fill_screen();
        Desktop::settle();
        ASSERT_NE(desktop.form(kScreen), nullptr);
        EXPECT_EQ(host::FiliProc(), c.branch);
        EXPECT_EQ(desktop.line(kScreen, "medFilial")->text(), c.branch);
        EXPECT_EQ(desktop.line(kScreen, "medLoja")->text(), c.store);
        EXPECT_TRUE(desktop.dialogs().messages().empty());
    }
}

} // namespace
} // namespace objv::shell::qt::testing

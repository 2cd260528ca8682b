// The sign-in dialog against a real server that requires sign-in: asked again after a refused
// password, the profile giving the branch, and asked again when the session has expired, after
// which the call goes through.
#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/server/admin.hpp"
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/shell/qt/main_window.hpp"
#include "objv/shell/qt/qt_person.hpp"
#include "objv/shell/qt/session_commands.hpp"
#include "objv/shell/qt/sign_in_dialog.hpp"
#include "objv/wire/sign_in.hpp"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace objv::shell::qt::testing {
namespace {

// Each test runs the real sign-in conversation: SetUp starts a server on a temporary SQLite
// database, points the shell configuration at it and sends each credential request to a QtPerson,
// whose dialogs a driver answers from a queue. A test fills `answers` before the step that asks,
// then reads `seen` to learn how many dialogs appeared and what each one showed. The configuration
// and the sign-in object are shared by the whole process, so TearDown puts them back for the next
// test.
class SignInDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = "sqlite:" + dir.filePath("objvenda.db").toStdString();
        server::init_database(db, "demo");
        server::admin::add_user(db, "ana", "planejador", {"0002"}, "senha-da-ana");
        server::ServerOptions o;
        o.db = db;
        // init_database and add_user have already prepared this database, so the server opens it
        // as it is.
        o.init = false;
        o.threads = 2;
        o.sign_in = true;
        srv = std::make_unique<server::Server>(o);
        host::shell_config() = host::ShellConfig{};
        // The address is read back from the running server, so these lines must come after its
        // construction.
        host::shell_config().server_host = srv->host();
        host::shell_config().server_port = srv->port();
        host::server_sign_in().ask = [this](const std::string& reason) {
            return person.ask_credentials(reason);
        };
        // Each dialog takes the next answer: a password to type and Entrar, or Cancelar (null).
        person.set_dialog_driver([this](const ShownDialog& shown) {
            auto* d = static_cast<SignInDialog*>(shown.dialog);
            ASSERT_EQ(shown.kind, DialogKind::SignIn);
            // Recorded before anything is typed, so `seen` holds the user name the dialog offered,
            // not the one the driver enters.
            seen.push_back(
                {d->reason_label()->text().toStdString(), d->user_edit()->text().toStdString()});
            // An empty queue cancels just as a null answer does: a dialog the test did not expect
            // ends at once instead of waiting, and its extra entry in `seen` shows up in the size
            // checks.
            if (answers.empty() || !answers.front()) {
                if (!answers.empty())
                    answers.pop_front();
                d->reject();
                return;
            }
            // A name already offered is left alone; it is retyped only when the dialog shows
            // someone else or nobody.
            if (d->user_edit()->text() != user) {
                d->user_edit()->clear();
                QTest::keyClicks(d->user_edit(), user);
            }
            QTest::keyClicks(d->password_edit(), answers.front());
            // Removed before the click, so a dialog that follows this one finds the next answer at
            // the front.
            answers.pop_front();
            QTest::mouseClick(d->ok_button(), Qt::LeftButton);
        });
    }
    void TearDown() override {
        host::server_sign_in().sign_out();
        // The function captures this fixture, so it must not outlive it.
        host::server_sign_in().ask = nullptr;
        host::shell_config() = host::ShellConfig{};
    }
    void end_every_session() {
        // Removes the session rows through a separate database session while the client keeps its
        // token, so the next call arrives with a token that matches no session.
        auto sql = server::open_session(db);
        *sql << "DELETE FROM SESSAOUSUARIO";
    }

    // Declared first and so destroyed last, after the server that uses the database inside it.
    QTemporaryDir dir;
    std::string db;
    std::unique_ptr<server::Server> srv;
    QtPerson person;
    std::deque<const char*> answers;
    QString user = QStringLiteral("ana"); // who the person signs in as
    struct Seen {
        std::string reason, user;
    };
    std::vector<Seen> seen;
};

TEST_F(SignInDialogTest, AsksAgainAfterARefusalAndTakesTheBranchFromTheProfile) {
    // One interactive sign-in uses both answers: the wrong password brings the dialog back, the
    // right one ends it.
    answers = {"errada", "senha-da-ana"};
    ASSERT_TRUE(host::server_sign_in().required());
    EXPECT_TRUE(host::server_sign_in().sign_in_interactively(""));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].reason, "");
    EXPECT_EQ(seen[1].reason, wire::bad_credentials_message);
    EXPECT_EQ(seen[1].user, "ana") << "the user typed is offered again";
    EXPECT_EQ(host::shell_config().branch_code, "0002");
    EXPECT_EQ(host::shell_config().branch_name, "Filial Campinas");
    // ana was added with branch 0002 alone, so there is no other branch to choose.
    EXPECT_TRUE(host::shell_config().single_branch);
}

TEST_F(SignInDialogTest, AnExpiredSessionAsksAgainAndRepeatsTheCall) {
    answers = {"senha-da-ana"};
    ASSERT_TRUE(host::server_sign_in().sign_in_interactively(""));
    host::TNetConnection net(nullptr, "net", nullptr);
    net.ServerName = "Vnd06800.rdmObjtVenda";
    net.Host = srv->host();
    net.Port = srv->port();
    const std::vector<host::ServerArg> args = {std::string("0002"), std::string("1"),
                                               *wire::parse_iso_date("2026-03-01"),
                                               *wire::parse_iso_date("2026-03-31")};
    EXPECT_TRUE(net.Server().call("getSugereDia", args).ok);
    // Still the one dialog of the first sign-in: a call with a live session asks nothing.
    EXPECT_EQ(seen.size(), 1u);

    end_every_session();
    answers = {"senha-da-ana"};
    const host::RawResult again = net.Server().call("getSugereDia", args);
    EXPECT_TRUE(again.ok) << again.error;
    // The single call opened one more dialog and then succeeded, without the test calling again.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].reason, wire::session_invalid_message);

    // Given up, the call fails with the server's text.
    end_every_session();
    answers = {nullptr};
    const host::RawResult refused = net.Server().call("getSugereDia", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, wire::session_invalid_message);
}

// Signed in, the desktop shows who and offers the way out; another user signs in without a
// restart and gets that user's branch settings, not the last user's.
TEST_F(SignInDialogTest, StatusBarShowsTheUserAndTrocarUsuarioSignsInAnother) {
    // Two branches, unlike ana's one: after the switch the first, 0001, is current and
    // single_branch is false.
    server::admin::add_user(db, "leo", "leitura", {"0001", "0003"}, "senha-do-leo");
    answers = {"senha-da-ana"};
    ASSERT_TRUE(host::server_sign_in().sign_in_interactively(""));
    MainWindow window;
    int reopened = 0, quit = 0;
    SessionCommands commands(
        window, [&] { ++reopened; }, [&] { ++quit; });
    commands.add_to(window.file_menu());
    const QString server = QStringLiteral(" — servidor %1:%2")
                               .arg(QString::fromStdString(srv->host()))
                               .arg(srv->port());
    EXPECT_EQ(window.status_text(),
              "Usuário ana (planejador) — Filial 0002 Filial Campinas" + server);
    QStringList items;
    for (QAction* a : window.file_menu()->actions())
        if (!a->isSeparator())
            items << a->text();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.mid(items.size() - 3),
              (QStringList{"Sai&r da sessão", "&Trocar usuário", "&Sair"}));

    // Set before the action is triggered, because the driver compares the dialog's user field with
    // it.
    user = QStringLiteral("leo");
    answers = {"senha-do-leo"};
    window.file_menu()->findChild<QAction*>("switchUser")->trigger();
    ASSERT_TRUE(host::server_sign_in().profile());
    EXPECT_EQ(host::server_sign_in().profile()->user, "leo");
    EXPECT_EQ(host::shell_config().branch_code, "0001");
    EXPECT_FALSE(host::shell_config().single_branch);
    EXPECT_EQ(window.status_text(),
              "Usuário leo (leitura) — Filial 0001 Filial São Paulo" + server);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(quit, 0);

    window.file_menu()->findChild<QAction*>("signOut")->trigger();
    EXPECT_TRUE(host::server_sign_in().token().empty());
    EXPECT_EQ(host::shell_config().branch_code, "");
    EXPECT_EQ(quit, 1);
    // Signing out calls only the quit callback; the 1 is left from the switch of user.
    EXPECT_EQ(reopened, 1);
}

} // namespace
} // namespace objv::shell::qt::testing

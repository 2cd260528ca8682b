// What every screen test session sets up the way the shell does: a temporary SQLite database,
// the application server in-process on a free loopback port, the shell's shared session on the
// same file, the module file loaded through the host's loader, and a person who answers the
// questions from a queue and records the wait animation. Each session adds its own rows, its
// own way of choosing in lookups and its own record of the server calls.
#pragma once

#include "grid_driver.hpp"
#include "objv/host/host.hpp"
#include "objv/host/process_scope.hpp"
#include "objv/server/server.hpp"
#include "support/test_database.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::test {

// The part of the scripted person both sessions share.
class QueuedPerson : public host::Person {
public:
    bool confirm(const std::string& text, int help_context) override;
    // Answered like any question, and also kept in removal_questions: a person who only
    // presses Enter answers such a question no.
    bool confirm_removal(const std::string& text, int help_context) override;
    void wait_shown(int kind) override;
    void wait_hidden() override;
    void show_help(const std::string& help_file, int context) override {}

    // Answers, consumed in order. A question without a queued answer fails the test.
    std::deque<bool> confirm_answers;

    std::vector<std::string> questions;
    std::vector<std::string> removal_questions;
    std::vector<int> wait_kinds;
    bool wait_visible = false;
    // A failure of the shell's animation of this kind (the person's side of a failed start).
    std::optional<int> fail_wait_kind;
};

class ScreenFixture : public ::testing::Test {
protected:
    // The steps of a session's SetUp, in this order, with its own rows and hooks in between.
    // A fresh SQLite database of the session's own, and the shell's session on it.
    void open_database();
    // The server on that database, the shell's configuration pointing at it, and the person
    // answering the dialogs and shown the errors.
    void start_shell(host::Person& person);
    void load_module();
    // Another module file (the reports'), loaded by the same loader.
    host::LoadedModule& load_module_file(const std::filesystem::path& file);
    void TearDown() override;

    // SQL on the shared database, behind the screens' back.
    void sql(const std::string& statement);
    // The shared database, for the server's own administration calls.
    const std::string& db_url() const { return db_->url(); }
    int count(const std::string& query);

    // The module file as the session's loader loaded it.
    host::LoadedModule& module() const { return *module_; }
    // The application server stops: every further call fails as a lost connection does.
    void stop_server() { server_->stop(); }

    // One action of the person: a silent abort is swallowed, any other error shown to the person.
    bool act(const std::function<void()>& action);
    // The person clicking into a control; true when the focus is there afterwards.
    bool focus(tk::Control& c);
    // The person focusing the edit and typing the text over its content.
    void type(tk::Edit& e, std::string_view text);
    // The person's steps in a grid, each one action.
    GridDriver grid(tk::Grid& g) {
        return GridDriver(g, [this](const std::function<void()>& a) { return act(a); });
    }

private:
    std::optional<server::testing::TestDatabase> db_;
    // The database, configuration, call hooks and person the session installs.
    std::optional<host::ProcessScope> scope_;
    std::unique_ptr<server::Server> server_;
    std::unique_ptr<host::ModuleLoader> loader_;
    host::LoadedModule* module_ = nullptr;
};

} // namespace objv::test

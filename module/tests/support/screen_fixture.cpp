/*
 * Scripts the person's side of a screen test and runs the session the screens live in. Set-up goes
 * from the database to the shell's session, then the server and the module, because each step uses
 * what the earlier ones left in the fixture. Actions go through the application's dispatch, so
 * errors take the same path as in real use, while answers and wait animations are kept for the
 * test to compare.
 */
#include "screen_fixture.hpp"

#include "objv/server/database.hpp"

#include <soci/soci.h>

namespace objv::test {

// The person.

bool QueuedPerson::confirm(const std::string& text, int) {
    // Recorded before the queue is looked at, so an unexpected question is in the list too.
    questions.push_back(text);
    if (confirm_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    const bool answer = confirm_answers.front();
    confirm_answers.pop_front();
    return answer;
}

bool QueuedPerson::confirm_removal(const std::string& text, int help_context) {
    // The text lands in both lists but uses up one queued answer, the one confirm takes.
    removal_questions.push_back(text);
    return confirm(text, help_context);
}

void QueuedPerson::wait_shown(int kind) {
    // An empty fail_wait_kind equals no kind. The throw comes before the recording, so a failed
    // start leaves wait_kinds and wait_visible as they were.
    if (fail_wait_kind == kind)
        throw tk::Error("A animação de espera não pôde ser mostrada.");
    wait_kinds.push_back(kind);
    wait_visible = true;
}

void QueuedPerson::wait_hidden() {
    wait_visible = false;
}

// The session.

void ScreenFixture::open_database() {
    db_.emplace(server::EngineKind::SQLite);
    server::init_database(db_->url(), "");

    scope_.emplace();
    scope_->attach_database(server::open_session(db_->url()), host::Dialect::SQLite);
}

void ScreenFixture::start_shell(host::Person& person) {
    server::ServerOptions options;
    options.db = db_->url();
    options.threads = 2;
    server_ = std::make_unique<server::Server>(options);

    host::ShellConfig config;
    config.server_host = server_->host();
    config.server_port = server_->port();
    config.dialect = host::Dialect::SQLite;
    config.database = db_->url();
    scope_->set_config(std::move(config));
    // The session's own hooks go in afterwards; the scope's end clears them.
    scope_->set_call_hooks({});
    scope_->set_person(person);
}

void ScreenFixture::load_module() {
    loader_ = std::make_unique<host::ModuleLoader>();
    module_ = &loader_->load(OBJV_MODULE_FILE);
}

host::LoadedModule& ScreenFixture::load_module_file(const std::filesystem::path& file) {
    if (!loader_)
        loader_ = std::make_unique<host::ModuleLoader>();
    return loader_->load(file.string());
}

// Reverse of the set-up order: the forms go first, while the module, session, server and database
// behind them still exist.
void ScreenFixture::TearDown() {
    tk::app().reset();
    loader_.reset();
    scope_.reset();
    server_.reset();
    db_.reset();
}

void ScreenFixture::sql(const std::string& statement) {
    host::dtmDBGeral().session() << statement;
}

int ScreenFixture::count(const std::string& query) {
    // Stays 0 when the query returns no row.
    int n = 0;
    host::dtmDBGeral().session() << query, soci::into(n);
    return n;
}

bool ScreenFixture::act(const std::function<void()>& action) {
    return tk::app().dispatch(action);
}

bool ScreenFixture::focus(tk::Control& c) {
    act([&] { c.form()->user_focus(c); });
    // Read from the form after the action, so a refused focus and an action ended by an error both
    // give false.
    return c.form()->active_control() == &c;
}

void ScreenFixture::type(tk::Edit& e, std::string_view text) {
    act([&] {
        if (e.form()->user_focus(e))
            e.user_type(text);
    });
}

} // namespace objv::test

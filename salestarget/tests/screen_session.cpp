#include "screen_session.hpp"

#include "objv/server/database.hpp"

#include <soci/soci.h>

#include <fmt/format.h>

#include <unistd.h>

namespace objv::test {

// The person.

void ScriptedPerson::show_message(host::MsgKind kind, const std::string& text) {
    messages.push_back({kind, text});
}

bool ScriptedPerson::confirm(const std::string& text, int) {
    questions.push_back(text);
    if (confirm_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    bool answer = confirm_answers.front();
    confirm_answers.pop_front();
    return answer;
}

bool ScriptedPerson::choose_row(const host::LookupRequest& request) {
    lookups.push_back(request);
    lookup_rows = request.source->record_set()->record_count();
    if (row_choices.empty()) {
        ADD_FAILURE() << "unexpected lookup: " << request.title;
        return false;
    }
    auto choice = row_choices.front();
    row_choices.pop_front();
    if (!choice)
        return false;
    request.source->record_set()->move_to(*choice);
    return true;
}

std::optional<std::vector<std::string>> ScriptedPerson::choose_rows(const host::ChoiceRequest& r) {
    ADD_FAILURE() << "unexpected multiple choice: " << r.title;
    return std::nullopt;
}

void ScriptedPerson::wait_shown(int kind) {
    if (fail_wait_kind == kind)
        throw tk::Error("A animação de espera não pôde ser mostrada.");
    wait_kinds.push_back(kind);
    wait_visible = true;
}

void ScriptedPerson::wait_hidden() {
    wait_visible = false;
}

void ScriptedPerson::show_help(const std::string&, int) {}

std::vector<std::string> ScriptedPerson::take_messages() {
    std::vector<std::string> texts;
    for (auto& m : messages)
        texts.push_back(m.text);
    messages.clear();
    return texts;
}

// The session.

void ScreenSession::SetUp() {
    char pattern[] = "/tmp/objv-salestarget-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    db_url_ = "sqlite:" + (dir_ / "objvenda.db").string();
    server::init_database(db_url_, "");

    host::dtmDBGeral().attach(server::open_session(db_url_), host::Dialect::SQLite);
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Matriz Centro')");
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0002', 'Filial Norte')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '12', 'Loja Doze')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '13', 'Loja Treze')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0002', '21', 'Loja Vinte e Um')");

    server::ServerOptions options;
    options.db = db_url_;
    options.threads = 2;
    server_ = std::make_unique<server::Server>(options);

    auto& config = host::shell_config();
    config = host::ShellConfig{};
    config.server_host = server_->host();
    config.server_port = server_->port();
    config.dialect = host::Dialect::SQLite;
    config.database = db_url_;
    shell_branch("0001", "Matriz Centro", false);

    host::set_person(&person_);
    tk::app().show_error = [this](const std::string& text) {
        person_.show_message(host::MsgKind::Error, text);
    };
    host::call_hooks().on_call = [this](const std::string& method,
                                        const std::vector<host::ServerArg>& args) {
        ++calls_[method];
        call_log_.push_back(method + " " + host::format_args(args));
    };
    host::call_hooks().intercept =
        [this](const std::string& method,
               const std::vector<host::ServerArg>&) -> std::optional<host::RawResult> {
        auto it = refusals_.find(method);
        if (it == refusals_.end())
            return std::nullopt;
        host::RawResult refused{false, std::nullopt, it->second};
        refusals_.erase(it);
        return refused;
    };

    loader_ = std::make_unique<host::ModuleLoader>();
    module_ = &loader_->load(OBJV_MODULE_FILE);
}

void ScreenSession::TearDown() {
    tk::app().reset();
    loader_.reset();
    host::call_hooks() = host::CallHooks{};
    tk::app().show_error = nullptr;
    host::set_person(nullptr);
    server_.reset();
    host::dtmDBGeral().detach();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void ScreenSession::shell_branch(const std::string& code, const std::string& name,
                                 bool single_branch) {
    auto& config = host::shell_config();
    config.branch_code = code;
    config.branch_name = name;
    config.single_branch = single_branch;
}

void ScreenSession::sql(const std::string& statement) {
    host::dtmDBGeral().session() << statement;
}

int ScreenSession::count(const std::string& query) {
    int n = 0;
    host::dtmDBGeral().session() << query, soci::into(n);
    return n;
}

void ScreenSession::store_day(int day, double value, const std::string& store,
                              const std::string& month) {
    sql(fmt::format("INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) "
                    "VALUES ('0001', '{}', '{}-{:02}', {})",
                    store, month, day, value));
}

TfrmObjtVenda& ScreenSession::open_screen() {
    act([this] { module_->IniProc(); });
    EXPECT_TRUE(screen_created());
    return screen();
}

TfrmObjtVenda& ScreenSession::screen() const {
    if (!screen_created() || !screen_variable())
        throw std::logic_error("the sales-target screen is not open");
    return *screen_variable();
}

int ScreenSession::open_forms(std::string_view class_name) {
    int n = 0;
    for (auto* f : tk::app().forms())
        n += f->class_name() == class_name ? 1 : 0;
    return n;
}

bool ScreenSession::act(const std::function<void()>& action) {
    return tk::app().dispatch(action);
}

bool ScreenSession::focus(tk::Control& c) {
    act([&] { c.form()->user_focus(c); });
    return c.form()->active_control() == &c;
}

void ScreenSession::type(tk::Edit& e, std::string_view text) {
    act([&] {
        if (e.form()->user_focus(e))
            e.user_type(text);
    });
}

bool ScreenSession::enter_month(const std::string& store, const std::string& month) {
    auto& s = screen();
    type(*s.medLoja, store);
    type(*s.depData, month);
    return focus(*s.dbgPadrao);
}

bool ScreenSession::in_grid(tk::Grid& g, const std::function<void(tk::Grid&)>& action) {
    return act([&] {
        if (g.form()->active_control() == &g || g.form()->user_focus(g))
            action(g);
    });
}

void ScreenSession::add_day(const std::string& day, const std::string& value) {
    auto& g = *screen().dbgPadrao;
    in_grid(g, [](tk::Grid& grid) { grid.user_append(); });
    if (!day.empty()) {
        in_grid(g, [](tk::Grid& grid) { grid.user_select_column("DIAVNDLOJ"); });
        in_grid(g, [&](tk::Grid& grid) { grid.user_type_cell(day); });
    }
    in_grid(g, [](tk::Grid& grid) { grid.user_select_column("VRMETAVNDLOJ"); });
    in_grid(g, [&](tk::Grid& grid) { grid.user_type_cell(value); });
    in_grid(g, [](tk::Grid& grid) { grid.user_post(); });
}

int ScreenSession::calls(const std::string& method) const {
    auto it = calls_.find(method);
    return it == calls_.end() ? 0 : it->second;
}

int ScreenSession::total_calls() const {
    int n = 0;
    for (const auto& [method, count] : calls_)
        n += count;
    return n;
}

std::string ScreenSession::last_call(const std::string& method) const {
    for (auto it = call_log_.rbegin(); it != call_log_.rend(); ++it)
        if (it->starts_with(method + " "))
            return *it;
    return {};
}

void ScreenSession::reset_calls() {
    calls_.clear();
    call_log_.clear();
}

void ScreenSession::refuse_next(const std::string& method, const std::string& text) {
    refusals_[method] = text;
}

std::vector<std::string> ScreenSession::daily_rows() const {
    std::vector<std::string> rows;
    auto& set = *screen().cdsObjtVenda;
    if (!set.active())
        return rows;
    // Read from the packet: moving row by row would run the screen's scroll rule.
    const auto packet = set.to_packet();
    const int day = packet.field_index("DIAVNDLOJ");
    const int value = packet.field_index("VRMETAVNDLOJ");
    for (const auto& row : packet.rows) {
        std::string text = std::holds_alternative<std::string>(row[day])
                               ? std::get<std::string>(row[day])
                               : std::string("?");
        text += "=";
        if (std::holds_alternative<double>(row[value]))
            text += fmt::format("{:g}", std::get<double>(row[value]));
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> ScreenSession::stored_days(const std::string& store) {
    std::vector<std::string> days;
    soci::rowset<std::string> rs =
        (host::dtmDBGeral().session().prepare
             << "SELECT printf('%s=%g', DTMETAVNDLOJ, VRMETAVNDLOJ) FROM METAVNDLOJA "
                "WHERE CDFILIAL = '0001' AND CDLOJA = :L ORDER BY DTMETAVNDLOJ",
         soci::use(store));
    for (const auto& d : rs)
        days.push_back(d);
    return days;
}

} // namespace objv::test

/*
 * Drives the sales-target screen the way a person and the shell would, and records what comes
 * back. SetUp prepares the database, the shell and the call hooks, and loads the module last;
 * open_screen then has to run before the helpers that use screen(). Input goes through the
 * screen's own controls, while stored rows are written and read directly in the database, so a
 * test can compare the two. The hooks count and log calls by method and can refuse one on request.
 * Lookup answers are queued in advance, and an unplanned dialog fails the test.
 */
#include "screen_session.hpp"

#include <soci/soci.h>

#include <fmt/format.h>

namespace objv::test {

// The person.

void ScriptedPerson::show_message(host::MsgKind kind, const std::string& text) {
    messages.push_back({kind, text});
}

bool ScriptedPerson::choose_row(const host::LookupRequest& request) {
    lookups.push_back(request);
    // Noted before the answer is taken, so the count is there even when the lookup is closed
    // without a choice.
    lookup_rows = request.source->record_set()->record_count();
    // ADD_FAILURE marks the test as failed without stopping it; returning false then lets the
    // screen go on as if the person had closed the lookup.
    if (row_choices.empty()) {
        ADD_FAILURE() << "unexpected lookup: " << request.title;
        return false;
    }
    auto choice = row_choices.front();
    row_choices.pop_front();
    // An empty answer stands for closing the lookup. It has already left the queue, so the next
    // lookup gets the next answer.
    if (!choice)
        return false;
    // The choice is handed over by position: the request's own record set is left on the chosen
    // row.
    request.source->record_set()->move_to(*choice);
    return true;
}

std::optional<std::vector<std::string>> ScriptedPerson::choose_rows(const host::ChoiceRequest& r) {
    ADD_FAILURE() << "unexpected multiple choice: " << r.title;
    return std::nullopt;
}

// Returns the texts in the order shown and drops their kinds. A second call in a row gives an
// empty list, so each check sees just the messages since the previous one.
std::vector<std::string> ScriptedPerson::take_messages() {
    std::vector<std::string> texts;
    for (auto& m : messages)
        texts.push_back(m.text);
    messages.clear();
    return texts;
}

// The session.

void ScreenSession::SetUp() {
    // A fatal failure inside open_database would otherwise return only from that function; the
    // macro ends SetUp too, before the inserts run without a database.
    ASSERT_NO_FATAL_FAILURE(open_database());
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Matriz Centro')");
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0002', 'Filial Norte')");
    // Stores 12 and 13 belong to branch 0001 and store 21 to 0002. Tests rely on this split to
    // tell which branch a lookup used.
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '12', 'Loja Doze')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '13', 'Loja Treze')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0002', '21', 'Loja Vinte e Um')");

    start_shell(person_);
    shell_branch("0001", "Matriz Centro", false);
    // Installed before load_module, so that calls are counted from the module's loading on. A log
    // entry is the method, one space and the arguments; last_call depends on that space.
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
        // Built before the erase, which ends the life of the entry holding the text. Erasing it
        // makes the refusal work once; the following call of the method goes through.
        host::RawResult refused{false, std::nullopt, it->second};
        refusals_.erase(it);
        return refused;
    };

    load_module();
}

void ScreenSession::shell_branch(const std::string& code, const std::string& name,
                                 bool single_branch) {
    auto& config = host::shell_config();
    config.branch_code = code;
    config.branch_name = name;
    config.single_branch = single_branch;
}

void ScreenSession::store_day(int day, double value, const std::string& store,
                              const std::string& month) {
    // The day is padded to two digits, so store_day(3, 250) writes 2026-03-03. Without the
    // padding, the ordering by date text in stored_days would break. The branch is fixed at 0001.
    sql(fmt::format("INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) "
                    "VALUES ('0001', '{}', '{}-{:02}', {})",
                    store, month, day, value));
}

TfrmObjtVenda& ScreenSession::open_screen() {
    act([this] { module().IniProc(); });
    EXPECT_TRUE(screen_created());
    // If the opening failed, screen() throws here, so the caller never receives a reference to a
    // missing form.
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

bool ScreenSession::enter_month(const std::string& store, const std::string& month) {
    auto& s = screen();
    type(*s.medLoja, store);
    type(*s.depData, month);
    // Moving the focus to the grid is the step that loads the month; the result tells whether the
    // focus got there.
    return focus(*s.dbgPadrao);
}

GridDriver ScreenSession::daily() {
    return grid(*screen().dbgPadrao);
}

void ScreenSession::add_day(const std::string& day, const std::string& value) {
    // Post comes last, as it is what ends the insert. With an empty day the suggested one stays:
    // after days 01 and 02, add_day("", "900") stores day 03.
    auto g = daily();
    g.append();
    if (!day.empty())
        g.enter("DIAVNDLOJ", day);
    g.enter("VRMETAVNDLOJ", value);
    g.post();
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
    // Searches from the newest entry back. The space after the name keeps a method from matching
    // another whose name merely begins the same way.
    for (auto it = call_log_.rbegin(); it != call_log_.rend(); ++it)
        if (it->starts_with(method + " "))
            return *it;
    return {};
}

// Clears the counts and the log together so that they agree. Refusals still waiting for their call
// are kept.
void ScreenSession::reset_calls() {
    calls_.clear();
    call_log_.clear();
}

void ScreenSession::refuse_next(const std::string& method, const std::string& text) {
    // Holds one text per method: asking again before the call replaces the text instead of queuing
    // a second refusal.
    refusals_[method] = text;
}

std::vector<std::string> ScreenSession::rows_of(const tk::RecordSet& set, const char* key,
                                                const char* value) {
    std::vector<std::string> rows;
    if (!set.active())
        return rows;
    // Read from the packet: moving row by row would run the screen's scroll rule.
    const auto packet = set.to_packet();
    const int k = packet.field_index(key);
    const int v = packet.field_index(value);
    for (const auto& row : packet.rows) {
        std::string text = std::holds_alternative<std::string>(row[k])
                               ? std::get<std::string>(row[k])
                               : std::string("?");
        text += "=";
        // A value that is not a double leaves nothing after the sign, as in "04=". The format
        // keeps six significant digits, so 1500.0 becomes "1500", but 1234567 would become
        // "1.23457e+06".
        if (std::holds_alternative<double>(row[v]))
            text += fmt::format("{:g}", std::get<double>(row[v]));
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> ScreenSession::daily_rows() const {
    return rows_of(*screen().cdsObjtVenda, "DIAVNDLOJ", "VRMETAVNDLOJ");
}

std::vector<std::string> ScreenSession::stored_days(const std::string& store) {
    std::vector<std::string> days;
    // Asks the database itself, so it shows what was stored whatever the grid displays. Dates are
    // year first, so ordering them as text is ordering by time; an entry looks like
    // "2026-03-01=1500".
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

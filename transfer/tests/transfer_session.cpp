/*
 * Drives the screens as a person would and records what comes out of them. SetUp() fills the
 * tables, then installs the scripted person and the call hook before loading the module, so
 * recording is in place before a screen opens. Clicks run inside act(), and answers must be queued
 * in person_ before the action that asks for them. Shown texts and offered keys collect in
 * person_, server calls in calls_, and stored() reads the resulting rows from the database.
 */
#include "transfer_session.hpp"

#include "objv/wire/packet.hpp"

#include <soci/soci.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace objv::test {

namespace {

// The values of one field over every row of the source's record set, without moving it.
std::vector<std::string> column_texts(const tk::DataSource& source, const std::string& field) {
    std::vector<std::string> out;
    const auto packet = source.record_set()->to_packet();
    const int i = packet.field_index(field);
    // An unknown field gives an empty list, which the callers then report as a value that is not
    // offered.
    if (i < 0)
        return out;
    // A value that is not text becomes "" instead of being skipped, so that index i stays the
    // index of row i. choose_row() relies on this to find the row.
    for (const auto& row : packet.rows)
        out.push_back(std::holds_alternative<std::string>(row[i]) ? std::get<std::string>(row[i])
                                                                  : std::string());
    return out;
}

} // namespace

// The person.

void ScriptedPerson::show_message(host::MsgKind, const std::string& text) {
    messages.push_back(text);
}

// Plays one queued answer: it finds the wanted value among the rows, moves the record set there
// and returns true. A false result means the lookup was closed, whether by a queued none or after
// a reported failure.
bool ScriptedPerson::choose_row(const host::LookupRequest& request) {
    if (row_choices.empty()) {
        ADD_FAILURE() << "unexpected lookup: " << request.title;
        return false;
    }
    const auto choice = row_choices.front();
    row_choices.pop_front();
    if (!choice)
        return false;
    const auto values = column_texts(*request.source, choice->field);
    const auto it = std::find(values.begin(), values.end(), choice->value);
    if (it == values.end()) {
        ADD_FAILURE() << "lookup " << request.title << " offers no " << choice->value;
        return false;
    }
    // Record positions start at 1 and vector indexes at 0: a match at index 2 moves to record 3.
    request.source->record_set()->move_to(static_cast<int>(it - values.begin()) + 1);
    return true;
}

std::optional<std::vector<std::string>>
ScriptedPerson::choose_rows(const host::ChoiceRequest& request) {
    // The offer is recorded before the answer is looked at, so it is kept for cancelled and
    // unexpected dialogs too.
    offered_keys.push_back(column_texts(*request.source, request.key_field));
    list_titles.push_back(request.title);
    if (list_choices.empty()) {
        ADD_FAILURE() << "unexpected multiple choice: " << request.title;
        return std::nullopt;
    }
    auto choice = list_choices.front();
    list_choices.pop_front();
    // A key that was not offered fails the test but is still returned, so the screen carries on
    // with the choice as queued.
    if (choice)
        for (const auto& key : *choice)
            if (std::find(offered_keys.back().begin(), offered_keys.back().end(), key) ==
                offered_keys.back().end())
                ADD_FAILURE() << "list " << request.title << " offers no " << key;
    return choice;
}

std::vector<std::string> ScriptedPerson::take_messages() {
    return std::exchange(messages, {});
}

std::string SentCall::text(std::size_t i) const {
    // A missing argument becomes a visible text, so a call with too few arguments shows up as a
    // failed comparison instead of an access out of range.
    if (i >= args.size())
        return "<missing>";
    const auto& a = args[i];
    if (const auto* s = std::get_if<std::string>(&a))
        return *s;
    if (const auto* d = std::get_if<wire::Date>(&a))
        return wire::format_iso_date(*d);
    if (const auto* b = std::get_if<bool>(&a))
        return *b ? "true" : "false";
    // The general format drops trailing zeros: 5.0 gives "5" and 2.5 gives "2.5".
    if (const auto* v = std::get_if<double>(&a))
        return fmt::format("{:g}", *v);
    return "<change set>";
}

// The session.

void TransferSession::SetUp() {
    // A fatal failure inside open_database() would end only that function; this macro ends SetUp()
    // as well, before the inserts run without a database.
    ASSERT_NO_FATAL_FAILURE(open_database());
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Matriz Centro')");
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0002', 'Filial Norte')");
    sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0003', 'Filial Sul')"); // no store
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '1', 'Loja Um')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '12', 'Loja Doze')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '13', 'Loja Treze')");
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0002', '21', 'Loja Vinte e Um')");
    // A registered code that the six-digit field cannot take by typing.
    sql("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0002', '1234567', 'Loja Longa')");

    start_shell(person_);
    auto& config = host::shell_config();
    config.branch_code = "0001";
    config.branch_name = "Matriz Centro";
    // The hook captures this session, so it is valid only while the session exists.
    host::call_hooks().on_call = [this](const std::string& method,
                                        const std::vector<host::ServerArg>& args) {
        // The call is recorded before before_call runs, so that function already finds it in
        // calls().
        calls_.push_back({method, args});
        if (before_call)
            before_call(method);
    };

    load_module();
}

void TransferSession::store_days(const std::string& branch, const std::string& store,
                                 const std::string& first, int days) {
    // The date must be valid, since the parsed result is used without a check. Counting in
    // sys_days carries over month ends: two days from "2026-03-31" store March 31 with 100 and
    // April 1 with 101.
    const auto start = std::chrono::sys_days(*wire::parse_iso_date(first));
    for (int i = 0; i < days; ++i)
        sql(fmt::format("INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) "
                        "VALUES ('{}', '{}', '{}', {})",
                        branch, store,
                        wire::format_iso_date(wire::Date(start + std::chrono::days(i))), 100 + i));
}

std::vector<std::string> TransferSession::stored(const std::string& branch,
                                                 const std::string& store) {
    std::vector<std::string> out;
    // Only the first ten characters of the date are kept, so a stored time part would not show.
    // With %g a value of 100 prints as "100", and the order makes front() the earliest day.
    soci::rowset<std::string> rs =
        (host::dtmDBGeral().session().prepare
             << "SELECT printf('%s=%g', substr(DTMETAVNDLOJ, 1, 10), VRMETAVNDLOJ) FROM "
                "METAVNDLOJA WHERE CDFILIAL = :F AND CDLOJA = :L ORDER BY DTMETAVNDLOJ",
         soci::use(branch, "F"), soci::use(store, "L"));
    for (const auto& r : rs)
        out.push_back(r);
    return out;
}

TfrmObjtVenda& TransferSession::open_sales_target() {
    act([this] { module().IniProc(); });
    // The helper returns a reference, and the ASSERT macros work only in functions returning void,
    // so a failed opening is thrown.
    if (!boIdCriado || !frmObjtVenda)
        throw std::logic_error("the sales-target screen did not open");
    return *frmObjtVenda;
}

TfrmObjtVndAutomatico& TransferSession::open_transfer() {
    // Tests that do not care about the sales-target screen can call this alone; one that is
    // already open is reused.
    if (!boIdCriado)
        open_sales_target();
    auto* button = frmObjtVenda->sbtAutomatico;
    act([button] { button->user_click(); });
    return screen();
}

TfrmObjtVndAutomatico& TransferSession::screen() const {
    if (!transfer_open() || !frmObjtVndAutomatico)
        throw std::logic_error("the transfer screen is not open");
    return *frmObjtVndAutomatico;
}

bool TransferSession::transfer_open() const {
    auto* f = tk::app().find_form("frmObjtVndAutomatico");
    // Both parts are needed. With no such form and a null pointer the comparison alone would be
    // true, and a pointer left from a closed screen must not count as open.
    return f && f == frmObjtVndAutomatico;
}

void TransferSession::click(tk::Button& b) {
    act([&] { b.user_click(); });
}

void TransferSession::select(tk::RadioButton& r) {
    act([&] { r.user_click(); });
}

void TransferSession::enter_origin(const std::string& branch, const std::string& store) {
    auto& s = screen();
    type(*s.medFilialOrigem, branch);
    type(*s.medLojaOrigem, store);
}

void TransferSession::enter_periods(const std::string& origin_first, const std::string& origin_last,
                                    const std::string& dest_first, const std::string& dest_last) {
    auto& s = screen();
    // Dates are typed as day/month/year, unlike the "YYYY-MM-DD" that store_days() takes.
    type(*s.depPerOrigemInicial, origin_first);
    type(*s.depPerOrigemFinal, origin_last);
    type(*s.depPerDestinoInicial, dest_first);
    type(*s.depPerDestinoFinal, dest_last);
}

void TransferSession::choose_lists(const std::vector<std::string>& branches,
                                   const std::vector<std::string>& stores) {
    auto& s = screen();
    // Branches go first, because the store list offers only stores of the branches chosen when it
    // opens. Both groups should still be on all: clicking a list button that is already selected
    // runs nothing.
    select(*s.rdbFilialLista);
    person_.list_choices.push_back(branches);
    click(*s.btpFilialDestino);
    select(*s.rdbLojaLista);
    person_.list_choices.push_back(stores);
    click(*s.btpLojaDestino);
}

void TransferSession::confirm(std::optional<bool> another) {
    // The answer must be waiting before the click, since the question comes up during it. Leave it
    // out when the confirmation is expected to be refused.
    if (another)
        person_.confirm_answers.push_back(*another);
    click(*screen().sbtConfirma);
}

int TransferSession::calls_of(const std::string& method) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const SentCall& c) { return c.method == method; }));
}

void TransferSession::expect_fresh_entries() const {
    const auto& s = screen();
    for (auto* e : std::initializer_list<tk::Edit*>{s.medFilialOrigem, s.edtFilialOrigem,
                                                    s.medLojaOrigem, s.edtLojaOrigem,
                                                    s.depPerOrigemInicial, s.depPerOrigemFinal,
                                                    s.depPerDestinoInicial, s.depPerDestinoFinal})
        EXPECT_EQ(e->text(), "") << e->name();
    EXPECT_TRUE(s.rdbFilialTodos->checked());
    EXPECT_TRUE(s.rdbLojaTodos->checked());
    EXPECT_FALSE(s.rdbFilialLista->checked());
    EXPECT_FALSE(s.rdbLojaLista->checked());
    EXPECT_FALSE(s.btpFilialDestino->enabled());
    EXPECT_FALSE(s.btpLojaDestino->enabled());
    EXPECT_EQ(stFiliaisDestino, "T");
    EXPECT_EQ(stLojasDestino, "T");
}

std::string TransferSession::focused() const {
    auto* c = screen().active_control();
    // A name is returned instead of the control, so a failed comparison prints something readable.
    // screen() throws if the transfer screen is closed.
    return c ? c->name() : std::string();
}

} // namespace objv::test

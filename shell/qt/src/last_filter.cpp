/*
 * Carries the branch, store and month last used on one screen over to the next session. The
 * settings functions read and write them, while LastFilterKeeper holds two copies: the remembered
 * filter, which adopt_branch and fill_screen apply, and the closing one, which is overwritten each
 * time the screen closes. The last method answers from the screen while it is open and from the
 * closing copy otherwise.
 */
#include "objv/shell/qt/last_filter.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/planner_filter.hpp"
#include "objv/host/query.hpp"
#include "objv/host/screen_parts.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/toolkit/application.hpp"
#include "objv/toolkit/edit.hpp"
#include "objv/toolkit/form.hpp"

#include <QSettings>

#include <cstdio>
#include <exception>

namespace objv::shell::qt {

namespace {

namespace host = objv::host;

constexpr const char* kScreen = "TfrmObjtVenda";

const QString kBranch = QStringLiteral("last_filter/branch");
const QString kStore = QStringLiteral("last_filter/store");
const QString kMonth = QStringLiteral("last_filter/month"); // "YYYY-MM"

std::optional<wire::Date> parse_month(const std::string& text) {
    int year = 0;
    unsigned month = 0;
    char rest = 0;
    // The extra %c catches trailing text: "2026-03" fills two values and passes, "2026-03-01"
    // fills three and is refused, and empty text fills none.
    if (std::sscanf(text.c_str(), "%4d-%2u%c", &year, &month, &rest) != 2)
        return std::nullopt;
    const wire::Date d{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{1}};
    // A month such as 13 gets through the scan but is refused here.
    return d.ok() ? std::optional<wire::Date>(d) : std::nullopt;
}

// "2026-03" as kept, "01/03/2026" as typed into the month editor.
std::string kept_month(const wire::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()));
    return buf;
}

std::string typed_month(const wire::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "01/%02u/%04d", static_cast<unsigned>(d.month()),
                  static_cast<int>(d.year()));
    return buf;
}

// The branch's name when it exists, read on the shared database as the lookups do.
std::optional<std::string> existing_branch_name(const std::string& code) {
    host::TADOIBQuery q(nullptr, "qryUltimaFilial", nullptr);
    // Plain equality: the same text on every dialect.
    q.SQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL";
    q.SQL_ORACLE = q.SQL_MSSQL = q.SQL_IB = q.SQL;
    host::add_code_name_fields(q, "CDFILIAL", 4, "NMFILIAL", 30);
    q.ParamByName("P_CDFILIAL") = code;
    // The parameter must be set before opening. A failure to read leaves as an exception, which
    // adopt_branch catches.
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return q.Query().field("NMFILIAL").as_string();
}

LastFilter from_screen() {
    const host::PlannerFilter f = host::planner_filter();
    return {f.branch, f.store, f.month};
}

} // namespace

// Missing settings read as empty strings and no month, so a first run gives an empty filter.
LastFilter read_last_filter(const QSettings& prefs) {
    LastFilter f;
    f.branch = prefs.value(kBranch).toString().toStdString();
    f.store = prefs.value(kStore).toString().toStdString();
    f.month = parse_month(prefs.value(kMonth).toString().toStdString());
    return f;
}

// An absent month is written as an empty string, which replaces any older one and reads back as
// none.
void write_last_filter(QSettings& prefs, const LastFilter& filter) {
    prefs.setValue(kBranch, QString::fromStdString(filter.branch));
    prefs.setValue(kStore, QString::fromStdString(filter.store));
    prefs.setValue(kMonth,
                   filter.month ? QString::fromStdString(kept_month(*filter.month)) : QString());
}

// The closing copy starts as the remembered filter, so it holds something useful before the screen
// has ever closed. It is copied from the member because the parameter has been moved from, which
// relies on remembered_ being declared first.
LastFilterKeeper::LastFilterKeeper(LastFilter remembered)
    : remembered_(std::move(remembered)), closed_(std::make_shared<LastFilter>(remembered_)) {
    // The screen's filter is gone once its close rule ran: read it just before.
    added_ = tk::app().observe(
        [weak = std::weak_ptr<LastFilter>(closed_)](tk::AppEvent e, tk::Form* form) {
            if (e != tk::AppEvent::FormAdded || !form || form->class_name() != kScreen)
                return;
            // The form's earlier rule is moved into the new one and still runs after the filter is
            // read. The form may outlive this keeper; the weak pointer then gives nothing and only
            // the earlier rule runs.
            form->on_close = [weak, rule = std::move(form->on_close)](tk::Form& f) {
                if (auto closed = weak.lock())
                    *closed = from_screen();
                if (rule)
                    rule(f);
            };
        });
}

void LastFilterKeeper::adopt_branch(bool branch_configured) {
    const std::string& code = remembered_.branch;
    host::ShellConfig& c = host::shell_config();
    // A configured branch wins over the remembered one, and a branch the user does not have is
    // never taken.
    if (branch_configured || code.empty() || code == c.branch_code || !host::user_has_branch(code))
        return;
    try {
        // Code and name are set together, and only for a branch that was found, so they always
        // belong to each other.
        if (auto name = existing_branch_name(code)) {
            c.branch_code = code;
            c.branch_name = *name;
        }
    } catch (const std::exception&) {
        // Unreadable now: the session starts as configured, and the screen's lookups will say why.
    }
}

void LastFilterKeeper::fill_screen() {
    tk::Form* form = tk::app().find_form(kScreen);
    if (!form)
        return;
    // A control that is missing or not an edit gives null, which the typing step below skips.
    auto* store = dynamic_cast<tk::Edit*>(form->find("medLoja"));
    auto* month = dynamic_cast<tk::Edit*>(form->find("depData"));
    // The remembered store goes with its branch, so it is typed only while that branch is the
    // current one; the month is typed regardless.
    const bool on_branch = !remembered_.branch.empty() && host::FiliProc() == remembered_.branch;
    PersonActions::run([&] {
        // Noted before typing moves the focus from field to field, so that it can be put back at
        // the end.
        tk::Control* focused = form->active_control();
        auto type = [form](tk::Edit* edit, const std::string& text) {
            // Text goes in only if the field accepts the focus, as it would for a person typing.
            if (edit && !text.empty() && form->user_focus(*edit))
                edit->user_type(text);
        };
        if (on_branch)
            type(store, remembered_.store);
        if (remembered_.month)
            type(month, typed_month(*remembered_.month));
        if (focused)
            form->set_focus(*focused);
    });
}

LastFilter LastFilterKeeper::last() const {
    if (tk::app().find_form(kScreen))
        return from_screen();
    return *closed_;
}

} // namespace objv::shell::qt

// The expects and dumps: what the script checks and what it prints of the screens.
#include "objv/shell/script/describe.hpp"
#include "objv/shell/script/interpreter.hpp"
#include "objv/shell/script/targets.hpp"
#include "objv/shell/script/words.hpp"
#include "objv/toolkit/application.hpp"

namespace objv::shell::script {

namespace {

// The second half of a failed message expect. Two messages A and B give: shown: "A" "B".
std::string shown_list(const std::vector<ScriptPerson::Shown>& shown) {
    if (shown.empty())
        return "no message was shown";
    std::string out = "shown:";
    for (const auto& s : shown)
        out += " " + quote_text(s.text);
    return out;
}

// The active form is tested before its active control, since naming the control's absence needs a
// form to name.
std::string focus_text() {
    tk::Form* f = tk::app().active_form();
    if (!f)
        return "no screen is active";
    if (!f->active_control())
        return "nothing has the focus on " + form_label(*f);
    return "the focus is on " + control_label(*f->active_control());
}

// Gives the set behind a reference, or throws when a data source has none. Callers can use the
// result without a null test.
tk::RecordSet& rows_of(const DataRef& ref) {
    if (auto* set = ref.rows())
        return *set;
    throw Failure(ref.name + " is bound to no record set");
}

// `expect readonly`: an edit, a record set's field (SET.FIELD) or a grid's column (GRID.FIELD),
// each also after FORM.
bool read_only_of(const std::string& ref) {
    // The whole text is tried as a control before it is split, so an edit written FORM.name is not
    // mistaken for a field of a set.
    if (auto* c = find_control_or_null(ref)) {
        if (auto* edit = dynamic_cast<tk::Edit*>(c))
            return edit->read_only();
        // A control that is found but is not an edit ends the search; the text is not tried again
        // as a field or a column.
        throw Failure(control_label(*c) + " has no read-only setting (a " +
                      std::string(kind_name(c->kind())) + ")");
    }
    // Splits at the last dot so that the owner may carry its form: F.S.COD gives the owner F.S and
    // the field COD.
    auto dot = ref.rfind('.');
    if (dot == std::string::npos)
        throw Failure("no control " + ref + " on the open screens");
    const std::string owner = ref.substr(0, dot);
    const std::string field = ref.substr(dot + 1);
    DataRef data;
    // Record sets are looked up before grids, so a set wins when both answer to the owner's name.
    if (find_data_or_null(owner, data)) {
        auto* f = rows_of(data).find_field(field);
        if (!f)
            throw Failure(data.name + " has no field " + field);
        return f->read_only();
    }
    // A dynamic_cast of a null pointer is null, so an unknown owner and a control that is no grid
    // both reach the throw below.
    if (auto* grid = dynamic_cast<tk::Grid*>(find_control_or_null(owner))) {
        int index = grid->column_index(field);
        // Must be tested before the cast to size_t, where a negative index would become a huge
        // one.
        if (index < 0)
            throw Failure(control_label(*grid) + " has no column " + field);
        return grid->columns()[static_cast<std::size_t>(index)].read_only;
    }
    throw Failure("no control, record set or grid " + owner + " on the open screens");
}

} // namespace

// Each case sets `held` and, when it is false, the text in `found`; the common end then throws
// that text or counts one pass. A target that cannot be resolved throws from within the case.
// run() catches either and counts one failure.
void Interpreter::expect(const Command& c) {
    const auto& a = c.args;
    std::string found; // what was there instead, when the expect does not hold
    bool held = false;
    switch (c.verb) {
    case Verb::ExpectMessage: {
        for (const auto& s : person_.recent())
            held = held || s.text == a[0];
        // The text lists the recent messages, so it has to be built before they are forgotten
        // below.
        if (!held)
            found = "expected message " + quote_text(a[0]) + ", " + shown_list(person_.recent());
        // Forgotten whether the expect held or not: the next message expect looks at what was
        // shown after this one. With two messages shown at once, one expect consumes both.
        person_.forget_recent();
        break;
    }
    case Verb::ExpectNoMessage:
        held = person_.recent().empty();
        if (!held)
            found = "expected no message, " + shown_list(person_.recent());
        person_.forget_recent();
        break;
    case Verb::ExpectFocus: {
        tk::Control& target = find_control(a[0]);
        tk::Form* f = tk::app().active_form();
        // The control's form must be the active one too: a control that is the active control of a
        // form lying behind does not count as focused.
        held = f && f == target.form() && f->active_control() == &target;
        if (!held)
            found = "expected the focus on " + control_label(target) + ", " + focus_text();
        break;
    }
    case Verb::ExpectText: {
        tk::Control& target = find_control(a[0]);
        const std::string text = control_text(target);
        held = text == a[1];
        if (!held)
            found = "expected text " + quote_text(a[1]) + " in " + control_label(target) +
                    ", found " + quote_text(text);
        break;
    }
    case Verb::ExpectEnabled: {
        tk::Control& target = find_control(a[0]);
        // Reads the control's own enabled(), while the actions test effectively_enabled().
        held = target.enabled() == yes(a[1]);
        if (!held)
            found = "expected " + control_label(target) + (yes(a[1]) ? " enabled" : " disabled") +
                    ", it is " + (target.enabled() ? "enabled" : "disabled");
        break;
    }
    case Verb::ExpectReadonly: {
        const bool read_only = read_only_of(a[0]);
        held = read_only == yes(a[1]);
        if (!held)
            found = "expected " + a[0] + (yes(a[1]) ? " read-only" : " writable") + ", it is " +
                    (read_only ? "read-only" : "writable");
        break;
    }
    case Verb::ExpectState: {
        const DataRef data = find_data(a[0]);
        // A reference holds either a set or a source. The source's own state is used, so this
        // works for a source bound to no set, where rows_of would throw.
        const auto state = data.set ? data.set->state() : data.source->state();
        held = tk::state_name(state) == a[1];
        if (!held)
            found = "expected " + data.name + " in state " + a[1] + ", it is in " +
                    std::string(tk::state_name(state));
        break;
    }
    case Verb::ExpectRows: {
        const DataRef data = find_data(a[0]);
        const int rows = rows_of(data).record_count();
        held = rows == to_int(a[1]);
        if (!held)
            found =
                "expected " + a[1] + " row(s) in " + data.name + ", found " + std::to_string(rows);
        break;
    }
    case Verb::ExpectField: {
        const DataRef data = find_data(a[0]);
        auto* field = rows_of(data).find_field(a[1]);
        if (!field)
            throw Failure(data.name + " has no field " + a[1]);
        const std::string text = field->as_string();
        // Compared as text, not as a number: "1" does not equal "1.0".
        held = text == a[2];
        if (!held)
            found = "expected " + data.name + "." + a[1] + " = " + quote_text(a[2]) + ", found " +
                    quote_text(text);
        break;
    }
    case Verb::ExpectCalls: {
        // A method that was not called has no entry and counts as 0, so expecting 0 calls holds.
        // find() keeps the check from adding an entry.
        auto it = calls_.find(a[0]);
        const int n = it == calls_.end() ? 0 : it->second;
        held = n == to_int(a[1]);
        if (!held)
            found = "expected " + a[1] + " call(s) of " + a[0] + ", counted " + std::to_string(n);
        break;
    }
    case Verb::ExpectPages: {
        // The first operand guards the second: with no report shown yet the expect fails without
        // reading one.
        held = last_report_ && last_report_->page_count == to_int(a[0]);
        if (!held)
            found = "expected a report of " + a[0] + " page(s), " +
                    (last_report_ ? "the last one has " + std::to_string(last_report_->page_count)
                                  : std::string("no report was shown"));
        break;
    }
    default:
        // execute() sends the verbs it does not handle here, so this is where a verb known to
        // neither ends up.
        throw Failure("not an expect");
    }
    if (!held)
        throw Failure(found);
    ++outcome_.passed;
}

// Tries the word "focus", then record sets and data sources, then forms, then controls, and the
// first match wins. The last step uses the throwing lookup, so an unknown name becomes a failure
// of the line.
void Interpreter::dump(const Command& c) {
    const std::string& what = c.args[0];
    if (what == "focus") {
        tk::Form* f = tk::app().active_form();
        // Three outcomes: the focused control's label, the form's label with ".(none)" when
        // nothing on it has the focus, or "(no screen)".
        out_.line("focus " + (f && f->active_control() ? control_label(*f->active_control())
                              : f                      ? form_label(*f) + ".(none)"
                                                       : std::string("(no screen)")));
        return;
    }
    DataRef data;
    if (find_data_or_null(what, data)) {
        if (data.set) {
            for (const auto& line : dump_rows(data.name, *data.set))
                out_.line(line);
        } else {
            out_.line(dump_source(*data.source));
        }
        return;
    }
    if (auto* form = find_form_or_null(what)) {
        for (const auto& line : dump_control(*form))
            out_.line(line);
        return;
    }
    for (const auto& line : dump_control(find_control(what)))
        out_.line(line);
}

} // namespace objv::shell::script

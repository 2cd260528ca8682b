// The run loop and the person's actions.
#include "objv/shell/script/interpreter.hpp"

#include "objv/host/connection.hpp"
#include "objv/host/date_edit.hpp"
#include "objv/host/functions.hpp"
#include "objv/host/person.hpp"
#include "objv/host/query.hpp"
#include "objv/shell/script/describe.hpp"
#include "objv/shell/script/keys.hpp"
#include "objv/shell/script/sign_in.hpp"
#include "objv/shell/script/targets.hpp"
#include "objv/shell/script/words.hpp"
#include "objv/toolkit/application.hpp"
#include "objv/toolkit/toolkit.hpp"

#include <soci/soci.h>

namespace objv::shell::script {

namespace {

// Why the person cannot get at a control at all ("" when they can).
std::string unreachable(const tk::Control& c) {
    // A tab is clicked on its page control's tab row, shown whether or not its page is active.
    if (auto* sheet = dynamic_cast<const tk::TabSheet*>(&c)) {
        const tk::PageControl& pages = *sheet->page_control();
        if (!sheet->visible() || !pages.effectively_visible())
            return control_label(c) + " is not visible";
        if (!sheet->enabled() || !pages.effectively_enabled())
            return control_label(c) + " is disabled";
        return {};
    }
    // Visibility is tested before enabling, so a control that is both hidden and disabled is
    // reported as not visible.
    if (!c.effectively_visible())
        return control_label(c) + " is not visible";
    if (!c.effectively_enabled())
        return control_label(c) + " is disabled";
    return {};
}

// Activates the control's window only when another one is active, so acting twice in one window
// does not activate it again. A control without a form is left alone. Activation can change the
// state of controls, which is why person_focus looks at its target again afterwards.
void bring_forward(tk::Control& c) {
    if (tk::Form* f = c.form(); f && tk::app().active_form() != f)
        tk::app().activate(*f);
}

} // namespace

// Offers the test above, which has internal linkage, to the other source files; the matrix command
// uses it.
std::string unreachable_reason(const tk::Control& c) {
    return unreachable(c);
}

// The hooks and the report service capture this, so the interpreter must stay at one address and
// outlive every use of them.
Interpreter::Interpreter(Session& session, Transcript& out)
    : session_(session), out_(out), person_(out) {
    scope_.set_person(person_);
    host::CallHooks hooks;
    hooks.on_call = [this](const std::string& method, const std::vector<host::ServerArg>& args) {
        ++calls_[method];
        out_.line("call " + method + " " + host::format_args(args));
    };
    // A report is "shown" as a line with where it was written and how long it is.
    host::shell_services().show_report = [this](const host::ReportFile& report) {
        last_report_ = report;
        out_.line("report " + report.path + " " + std::to_string(report.page_count) + " page(s)");
    };
    // Refusals are taken per method, first in, first out. After two fail-next lines for one method
    // with the texts A and B, its first call is refused with A and the second with B; a third
    // finds the queue empty and gets nullopt.
    hooks.intercept =
        [this](const std::string& method,
               const std::vector<host::ServerArg>&) -> std::optional<host::RawResult> {
        auto it = refusals_.find(method);
        if (it == refusals_.end() || it->second.empty())
            return std::nullopt;
        // The text is copied into the result before pop_front destroys the queued string.
        host::RawResult refused{false, std::nullopt, it->second.front()};
        it->second.pop_front();
        return refused;
    };
    scope_.set_call_hooks(std::move(hooks));
}

Interpreter::~Interpreter() {
    // Screens still open are released while this person still answers for them; the scope then
    // takes the person and the hooks away.
    tk::app().reset();
    // The handler captures this, so it must not stay installed once the interpreter is gone.
    host::shell_services().show_report = nullptr;
}

void Interpreter::fail(int line, const std::string& text) {
    ++outcome_.failed;
    out_.line((line > 0 ? "FAIL line " + std::to_string(line) : std::string("FAIL at the end")) +
              ": " + text);
}

// An exception ends only its own command; the next one still runs, on whatever state the failed
// one left behind.
Outcome Interpreter::run(const std::vector<Command>& commands) {
    for (const auto& c : commands) {
        try {
            execute(c);
        } catch (const Failure& e) {
            fail(c.line, e.what());
        } catch (const std::exception& e) {
            // Errors outside an action (a bad SQL text, a failed lookup of a name).
            fail(c.line, e.what());
        }
    }
    // Read before close_all, so an answer that only a dialog raised by the final closing would
    // have used is still reported here.
    for (const auto& [line, written] : person_.unused_answers())
        fail(line, written + " was queued, but no dialog asked for it");
    close_all(0);
    // Printed after close_all, so that failures met while closing are part of the totals.
    out_.line("script: " + std::to_string(outcome_.passed) + " passed, " +
              std::to_string(outcome_.failed) + " failed");
    return outcome_;
}

// Takes the last form of the list each time and fetches the list afresh, because a close handler
// may open or release other forms. The limit of 100 passes ends the loop if handlers keep opening
// screens.
void Interpreter::close_all(int line) {
    // As the desktop shell does on exit: each open screen is closed through its close handler.
    for (int guard = 0; guard < 100; ++guard) {
        auto forms = tk::app().forms();
        if (forms.empty())
            return;
        tk::Form* f = forms.back();
        act(line, [f] { f->close(); });
        // The form may already be released here, so the pointer is only handed to owns and not
        // followed.
        if (tk::app().owns(f))
            tk::app().reset(); // a screen that refused to close goes anyway
    }
}

// Runs one action and then turns all it left behind into failures of the given line: first the
// messages the person collected, then those the action pushed to action_failures_. The list is
// cleared first so that nothing from an earlier action is charged to this line.
void Interpreter::act(int line, const std::function<void()>& action) {
    action_failures_.clear();
    tk::app().dispatch(action);
    for (const auto& text : person_.take_failures())
        fail(line, text);
    for (const auto& text : std::exchange(action_failures_, {}))
        fail(line, text);
    // A wait animation or busy cursor left on is reported once and then reset; otherwise each
    // later action would fail for the same cause.
    if (person_.wait_visible()) {
        fail(line, "the wait animation (kind " + std::to_string(person_.wait_kind()) +
                       ") is still shown after the action");
        host::DeactiveShowAvi();
    }
    if (tk::app().cursor() != tk::Cursor::Default) {
        fail(line, "the busy cursor is still set after the action");
        tk::app().set_cursor(tk::Cursor::Default);
    }
}

// Gives the control the focus as a person would and returns whether it has it; on false the caller
// must drop the rest of its action. The window comes forward first, since that may change both the
// active control and what can take the focus. The control must sit on a form.
bool Interpreter::person_focus(tk::Control& c) {
    bring_forward(c);
    tk::Form& f = *c.form();
    // A control that already has the focus is accepted as it is, with no focus move.
    if (f.active_control() == &c)
        return true;
    if (!c.can_focus()) {
        // The window coming forward may have locked it (its activate rule).
        auto why = unreachable(c);
        // Pushed rather than thrown because this runs inside act, which prints the list when the
        // action is over.
        action_failures_.push_back(why.empty() ? control_label(c) + " cannot take the focus" : why);
        return false;
    }
    return f.user_focus(c);
}

// Carries out one parsed command. Arguments are indexed without a size test because parse_line has
// already held them to the bounds of the command table. Screen commands look up their target and
// throw Failure before act; only the gesture itself runs inside it.
void Interpreter::execute(const Command& c) {
    const auto& a = c.args;
    auto& config = host::shell_config();
    switch (c.verb) {
    case Verb::ConfigBranch:
        config.branch_code = a[0];
        // Without a second word the name is emptied, not kept from an earlier config branch.
        config.branch_name = a.size() > 1 ? a[1] : std::string();
        return;
    case Verb::ConfigModufili:
        config.single_branch = yes(a[0]);
        return;
    case Verb::ConfigPicture:
        config.product_picture = a[0];
        return;
    case Verb::ConfigUser:
        sign_in_as(a[0]);
        return;
    case Verb::Sql:
        try {
            host::dtmDBGeral().session() << a[0];
        } catch (const std::exception& e) {
            throw Failure(std::string("sql: ") + e.what());
        }
        return;
    case Verb::Open: {
        const std::string module = a.empty() ? std::string(main_module_name) : a[0];
        // Opening goes through act, so problems met while the screen comes up are charged to this
        // line.
        act(c.line, [this, module] { session_.open(module); });
        return;
    }
    case Verb::Focus: {
        tk::Control& target = find_control(a[0]);
        if (auto why = unreachable(target); !why.empty())
            throw Failure(why);
        act(c.line, [this, &target] { person_focus(target); });
        return;
    }
    case Verb::Type:
    case Verb::Date: {
        // Both verbs type through the same call; date only adds the demand that the control be a
        // TDateEditPlus.
        tk::Edit* edit = nullptr;
        if (c.verb == Verb::Date)
            edit = &find_control_as<host::TDateEditPlus>(a[0], "a date editor");
        else
            edit = &find_control_as<tk::Edit>(a[0], "an edit");
        if (auto why = unreachable(*edit); !why.empty())
            throw Failure(why);
        const std::string text = a[1];
        act(c.line, [this, edit, text] {
            // Nothing is typed when the focus was refused.
            if (person_focus(*edit))
                edit->user_type(text);
        });
        return;
    }
    case Verb::Key:
        key(c);
        return;
    case Verb::Click:
        click(c);
        return;
    case Verb::Grid:
        grid(c);
        return;
    case Verb::Matrix:
        matrix(c);
        return;
    case Verb::Nav: {
        auto& nav = find_control_as<tk::Navigator>(a[0], "a navigator");
        // check_values has already parsed this word with the same function, so the optional holds
        // a value.
        const auto button = *tk::parse_nav_button(a[1]);
        if (auto why = unreachable(nav); !why.empty())
            throw Failure(why);
        if (!nav.button_enabled(button))
            throw Failure("the " + a[1] + " button of " + control_label(nav) + " is disabled");
        // The window comes forward, but person_focus is not called, so this code does not move the
        // focus to the navigator.
        act(c.line, [&nav, button] {
            bring_forward(nav);
            nav.user_click(button);
        });
        return;
    }
    case Verb::Answer:
        // Answers are queued ahead, so this line must come before the action that raises the
        // dialog. The line number is kept for run to name if the answer stays unused.
        person_.queue_answer(c.line, yes(a[0]));
        return;
    case Verb::Choose:
        person_.queue_choice(c.line,
                             a[0] == "none" ? std::nullopt : std::optional<int>(to_int(a[0])));
        return;
    case Verb::ChooseKeys:
        person_.queue_keys(c.line, host::split_list(a[0]));
        return;
    case Verb::Dump:
        dump(c);
        return;
    case Verb::Activate: {
        tk::Form& f = find_form(a[0]);
        act(c.line, [&f] { tk::app().activate(f); });
        return;
    }
    case Verb::Help: {
        // F1 on the active screen: its help page.
        tk::Form* f = tk::app().active_form();
        if (!f) {
            fail(c.line, "help: no screen is open");
            return;
        }
        act(c.line, [f] { host::person().show_help(f->help_file(), f->help_context()); });
        return;
    }
    case Verb::Close: {
        tk::Form& f = find_form(a[0]);
        act(c.line, [&f] { f.close(); });
        return;
    }
    case Verb::Export:
    case Verb::Import:
    case Verb::ImportSales:
    case Verb::WriteFile:
        files(c);
        return;
    case Verb::FailNext:
        // Added behind earlier refusals of the same method; the intercept hook takes them from the
        // front.
        refusals_[a[0]].push_back(a[1]);
        return;
    // The verbs left over are the expect ones. A new verb without a case of its own would end up
    // here too.
    default:
        expect(c);
        return;
    }
}

// Typing needs an edit or a grid, and Enter and Esc need a grid; Tab and shortcuts work from
// whatever control can take the focus. These tests throw before act, so a wrong target moves no
// focus.
void Interpreter::key(const Command& c) {
    tk::Control& target = find_control(c.args[0]);
    const Key k = *parse_key(c.args[1]);
    if (auto why = unreachable(target); !why.empty())
        throw Failure(why);
    auto* edit = dynamic_cast<tk::Edit*>(&target);
    auto* grid = dynamic_cast<tk::Grid*>(&target);
    const bool typing = k.kind == Key::Kind::Char || k.kind == Key::Kind::Backspace;
    if (typing && !edit && !grid)
        throw Failure("cannot type into " + control_label(target));
    if ((k.kind == Key::Kind::Enter || k.kind == Key::Kind::Esc) && !grid)
        throw Failure(c.args[1] + " acts on grids only");
    act(c.line, [this, &target, edit, grid, k] {
        if (!person_focus(target))
            return;
        switch (k.kind) {
        case Key::Kind::Char:
        case Key::Kind::Backspace:
            // One of the two pointers is set, since the typing test above threw otherwise.
            // Backspace comes with the character 8 from parse_key, so the same call serves both
            // kinds.
            if (edit)
                edit->user_key(k.ch);
            else
                grid->user_key(k.ch);
            return;
        case Key::Kind::Tab:
        case Key::Kind::BackTab: {
            // In a grid, Tab moves between its columns first, as on the desktop.
            const bool backward = k.kind == Key::Kind::BackTab;
            if (grid && grid->user_tab(backward))
                return;
            target.form()->user_tab(backward);
            return;
        }
        case Key::Kind::Enter:
            // The test before act guarantees a grid for Enter and Esc.
            grid->user_post();
            return;
        case Key::Kind::Esc:
            grid->user_cancel();
            return;
        case Key::Kind::Shortcut:
            // Shortcuts go to the whole form, not to the control that has the focus.
            target.form()->user_shortcut(k.shortcut);
            return;
        }
    });
}

// Picks the gesture from the control's actual type, and the first cast that matches wins. A
// control that matches none of them is a Failure.
void Interpreter::click(const Command& c) {
    tk::Control& target = find_control(c.args[0]);
    // The tab of a sheet that is not the active page is still there to click: its page control
    // decides whether the person can get at it.
    auto* tab = dynamic_cast<tk::TabSheet*>(&target);
    if (auto why = unreachable(tab ? *tab->page_control() : target); !why.empty())
        throw Failure(why);
    if (auto* button = dynamic_cast<tk::Button*>(&target)) {
        act(c.line, [this, button] {
            // A kind of button that takes the focus must get it before the click; if that is
            // refused, the click does not happen. The other kinds are clicked without asking for
            // the focus.
            if (button->focusable_kind() && !person_focus(*button))
                return;
            // Needed for the kinds that skip person_focus, which would have brought the window
            // forward.
            bring_forward(*button);
            button->user_click();
        });
    } else if (auto* radio = dynamic_cast<tk::RadioButton*>(&target)) {
        act(c.line, [radio] {
            bring_forward(*radio);
            radio->user_click();
        });
    } else if (auto* box = dynamic_cast<tk::CheckBox*>(&target)) {
        act(c.line, [box] {
            bring_forward(*box);
            box->user_click();
        });
    } else if (auto* item = dynamic_cast<tk::MenuItem*>(&target)) {
        act(c.line, [item] {
            bring_forward(*item);
            item->user_click();
        });
    } else if (auto* sheet = dynamic_cast<tk::TabSheet*>(&target)) {
        act(c.line, [this, sheet] {
            // A click on a tab gives the page control the focus first, as the desktop does; the
            // focus move may be refused by the control it leaves.
            tk::PageControl& pages = *sheet->page_control();
            bring_forward(pages);
            tk::Control* focused = pages.form()->active_control();
            // When the focus is already on the page control or within it, there is no focus move
            // that could be refused.
            const bool inside = focused && focused->is_within(pages);
            if (!inside && pages.can_focus() && !pages.form()->user_focus(pages))
                return;
            if (!pages.user_select(*sheet))
                action_failures_.push_back("the tab " + control_label(*sheet) +
                                           " refused the click");
        });
    } else {
        throw Failure("cannot click " + control_label(target) + " (a " +
                      std::string(kind_name(target.kind())) + ")");
    }
}

void Interpreter::grid(const Command& c) {
    auto& g = find_control_as<tk::Grid>(c.args[0], "a grid");
    const std::string action = c.args[1];
    const std::string value = c.args.size() > 2 ? c.args[2] : std::string();
    if (auto why = unreachable(g); !why.empty())
        throw Failure(why);
    // Checked before act, so an unknown column throws without moving the focus.
    if (action == "col" && g.column_index(value) < 0)
        throw Failure(control_label(g) + " has no column " + value);
    act(c.line, [this, &g, action, value] {
        // Into the grid first, as a click on it would.
        if (!person_focus(g))
            return;
        if (action == "row") {
            const int row = to_int(value);
            auto* set = g.record_set();
            // A grid without a record set counts as having no rows, so every row number is
            // refused. With 3 records, row 4 gives "shows 3 row(s), not row 4".
            const int count = set ? set->record_count() : 0;
            if (row > count) {
                action_failures_.push_back(control_label(g) + " shows " + std::to_string(count) +
                                           " row(s), not row " + value);
                return;
            }
            g.user_select_row(row);
        } else if (action == "col") {
            g.user_select_column(value);
        } else if (action == "cell") {
            g.user_type_cell(value);
        } else if (action == "button") {
            g.user_edit_button();
        } else if (action == "append") {
            g.user_append();
        } else if (action == "post") {
            g.user_post();
        } else if (action == "cancel") {
            g.user_cancel();
        } else if (action == "delete") {
            g.user_delete();
        }
    });
}

} // namespace objv::shell::script

/*
 * Plays the person in front of the screens from input prepared in advance: questions and lookups
 * are answered from queues, while messages and help requests are written out as lines of text.
 * Yes/no answers and row or key choices wait in two separate queues, each consumed from the front,
 * so entries must be queued before the action that asks for them and in the order of the asking. A
 * request that finds no fitting entry is answered with a refusal, and the reason is added to a
 * list of failures that the caller collects.
 */
#include "objv/shell/script/script_person.hpp"

#include "objv/host/help_pages.hpp"
#include "objv/shell/script/words.hpp"
#include "objv/toolkit/record_set.hpp"

#include <algorithm>

namespace objv::shell::script {

namespace {

// The key texts of the rows a multiple choice offers, read from a copy of the rows so that no
// scroll event of the screen runs.
std::vector<std::string> offered_keys(const host::ChoiceRequest& r) {
    // A missing source, an inactive set and an unknown key field all give an empty list, and
    // choose_rows then refuses any queued key as not offered.
    std::vector<std::string> keys;
    auto* set = r.source ? r.source->record_set() : nullptr;
    if (!set || !set->active())
        return keys;
    const auto packet = set->to_packet();
    const int column = packet.field_index(r.key_field);
    if (column < 0)
        return keys;
    // A row whose key field holds something other than a string is left out, so it cannot be
    // chosen by key.
    for (const auto& row : packet.rows)
        if (const auto* s = std::get_if<std::string>(&row[static_cast<std::size_t>(column)]))
            keys.push_back(*s);
    return keys;
}

std::string joined(const std::vector<std::string>& keys, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < keys.size() && i < limit; ++i)
        out += (i ? ";" : "") + keys[i];
    // Keys a, b and c with a limit of 2 give "a;b;...".
    if (keys.size() > limit)
        out += ";...";
    return out;
}

} // namespace

void ScriptPerson::queue_answer(int line, bool yes) {
    answers_.push_back({line, yes});
}

void ScriptPerson::queue_choice(int line, std::optional<int> row) {
    choices_.push_back({line, false, row, {}});
}

void ScriptPerson::queue_keys(int line, std::vector<std::string> keys) {
    choices_.push_back({line, true, std::nullopt, std::move(keys)});
}

std::vector<std::string> ScriptPerson::take_failures() {
    // The exchange leaves the list empty, so each failure is handed over once.
    return std::exchange(failures_, {});
}

std::string ScriptPerson::written(const Choice& c) {
    if (c.keys_given)
        return "choose-keys " + joined(c.keys, c.keys.size());
    return c.row ? "choose " + std::to_string(*c.row) : "choose none";
}

std::vector<std::pair<int, std::string>> ScriptPerson::unused_answers() const {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& a : answers_)
        out.emplace_back(a.line, a.yes ? "answer yes" : "answer no");
    for (const auto& c : choices_)
        out.emplace_back(c.line, written(c));
    // Answers and choices come from separate queues; sorting the pairs merges them by line number,
    // and by text within one line.
    std::sort(out.begin(), out.end());
    return out;
}

void ScriptPerson::show_message(host::MsgKind kind, const std::string& text) {
    out_.line("message " + std::string(host::msg_kind_name(kind)) + " " + quote_text(text));
    recent_.push_back({kind, text});
}

bool ScriptPerson::confirm(const std::string& text, int) {
    // The question is a message the person reads, like any other.
    show_message(host::MsgKind::Confirmation, text);
    // An unanswered question returns the same false as a queued no; only the recorded failure
    // tells them apart.
    if (answers_.empty()) {
        failures_.push_back("the question " + quote_text(text) + " had no queued answer");
        return false;
    }
    bool yes = answers_.front().yes;
    answers_.pop_front();
    return yes;
}

bool ScriptPerson::choose_row(const host::LookupRequest& request) {
    auto* set = request.source ? request.source->record_set() : nullptr;
    if (choices_.empty()) {
        failures_.push_back("the lookup " + quote_text(request.title) + " had no queued choice");
        return false;
    }
    // The choice leaves the queue before it is checked, so an unfit one is used up and the next
    // request gets the entry after it.
    Choice c = choices_.front();
    choices_.pop_front();
    if (c.keys_given) {
        failures_.push_back("the lookup " + quote_text(request.title) +
                            " takes one row, but line " + std::to_string(c.line) + " queued " +
                            written(c));
        return false;
    }
    if (!c.row)
        return false;
    // Without a record set the count is 0, so row 1 is already refused. With 3 rows, row 3 passes
    // and row 4 is a failure.
    const int rows = set ? set->record_count() : 0;
    if (*c.row > rows) {
        failures_.push_back("the lookup " + quote_text(request.title) + " offers " +
                            std::to_string(rows) + " row(s), not row " + std::to_string(*c.row));
        return false;
    }
    set->move_to(*c.row);
    return true;
}

std::optional<std::vector<std::string>>
ScriptPerson::choose_rows(const host::ChoiceRequest& request) {
    if (choices_.empty()) {
        failures_.push_back("the list " + quote_text(request.title) + " had no queued choice");
        return std::nullopt;
    }
    // Lists and lookups draw from the same queue, so a row number meant for a lookup is spent here
    // when the order is wrong.
    Choice c = choices_.front();
    choices_.pop_front();
    if (!c.keys_given) {
        if (!c.row)
            return std::nullopt; // "choose none" closes the list
        failures_.push_back("the list " + quote_text(request.title) +
                            " takes keys (choose-keys), but line " + std::to_string(c.line) +
                            " queued " + written(c));
        return std::nullopt;
    }
    const auto offered = offered_keys(request);
    // One key that is not offered refuses the whole choice. An empty key list passes and returns
    // an empty selection, which is distinct from the nullopt of a closed list.
    for (const auto& key : c.keys) {
        if (std::find(offered.begin(), offered.end(), key) == offered.end()) {
            failures_.push_back("the list " + quote_text(request.title) + " offers no key " +
                                quote_text(key) + " (it offers " + joined(offered, 12) + ")");
            return std::nullopt;
        }
    }
    return c.keys;
}

void ScriptPerson::wait_shown(int kind) {
    wait_visible_ = true;
    wait_kind_ = kind;
}

void ScriptPerson::wait_hidden() {
    wait_visible_ = false;
}

void ScriptPerson::show_help(const std::string& help_file, int context) {
    // File and context are both recorded, as in "manual:12", but the page is looked up by context
    // alone.
    help_.push_back(help_file + ":" + std::to_string(context));
    // The page the person would read, by its title.
    const auto page = host::find_help_page(context);
    out_.line(page ? "help " + quote_text(page->title)
                   : "help none (context " + std::to_string(context) + ")");
}

} // namespace objv::shell::script

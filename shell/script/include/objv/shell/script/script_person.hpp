// The person of a script: prints every message as it is shown, answers dialogs from queues the
// script filled beforehand, and keeps track of the wait animation and of help requests.
//
// A dialog with no queued answer of its kind is a failure of the script (take_failures()); the
// dialog then gets the cautious answer: "no" to a question, nothing chosen in a lookup.
#pragma once

#include "objv/host/person.hpp"
#include "objv/shell/script/transcript.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace objv::shell::script {

class ScriptPerson : public host::Person {
public:
    struct Shown {
        host::MsgKind kind;
        std::string text;
    };

    explicit ScriptPerson(Transcript& out) : out_(out) {}

    // Answers for the dialogs to come, consumed in order; `line` is the script line that queued
    // it, for the report of an answer that no dialog took.
    void queue_answer(int line, bool yes);
    void queue_choice(int line, std::optional<int> row); // 1-based row, or none
    void queue_keys(int line, std::vector<std::string> keys);

    // What went wrong in dialogs since the last call.
    std::vector<std::string> take_failures();
    // Answers still queued: their lines and how they were written.
    std::vector<std::pair<int, std::string>> unused_answers() const;

    // Messages shown since forget_recent() (the previous message expect).
    const std::vector<Shown>& recent() const { return recent_; }
    void forget_recent() { recent_.clear(); }

    bool wait_visible() const { return wait_visible_; }
    int wait_kind() const { return wait_kind_; }
    const std::vector<std::string>& help_requests() const { return help_; }

    void show_message(host::MsgKind kind, const std::string& text) override;
    bool confirm(const std::string& text, int help_context) override;
    bool choose_row(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>>
    choose_rows(const host::ChoiceRequest& request) override;
    void wait_shown(int kind) override;
    void wait_hidden() override;
    void show_help(const std::string& help_file, int context) override;

private:
    struct Choice {
        int line;
        bool keys_given; // choose-keys rather than choose
        std::optional<int> row;
        std::vector<std::string> keys;
    };
    struct Answer {
        int line;
        bool yes;
    };
    static std::string written(const Choice& c);

    Transcript& out_;
    std::deque<Answer> answers_;
    std::deque<Choice> choices_;
    std::vector<std::string> failures_;
    std::vector<Shown> recent_;
    bool wait_visible_ = false;
    int wait_kind_ = -1;
    std::vector<std::string> help_;
};

} // namespace objv::shell::script

// A session in front of the sales-target screen, as the shell sets it up: a temporary SQLite
// database, the application server in-process on a free loopback port, the shell's shared
// session on the same file, the module file loaded through the host's loader, and a scripted
// person who answers the dialogs and records what the screens show.
#pragma once

#include "Cli_vnd06800.hpp"
#include "Cli_vnd06802.hpp"
#include "screen_fixture.hpp"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace objv::test {

// The person: every message, wait animation and help request is recorded; questions and
// choices are answered from queues filled before the action that asks them.
class ScriptedPerson : public QueuedPerson {
public:
    struct Message {
        host::MsgKind kind;
        std::string text;
    };

    void show_message(host::MsgKind kind, const std::string& text) override;
    bool choose_row(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>>
    choose_rows(const host::ChoiceRequest& request) override;

    // Lookup answers, consumed in order. A lookup without a queued answer fails the test.
    std::deque<std::optional<int>> row_choices; // 1-based row, or none (the lookup is closed)

    std::vector<Message> messages;
    std::vector<host::LookupRequest> lookups;
    int lookup_rows = -1; // rows offered by the last lookup

    // The texts shown since the last call, and forgets them.
    std::vector<std::string> take_messages();
};

class ScreenSession : public ScreenFixture {
protected:
    void SetUp() override;

    // The shell's configuration before the screen opens.
    void shell_branch(const std::string& code, const std::string& name, bool single_branch);

    // A daily target stored directly: day of the month of March 2026 unless told otherwise.
    void store_day(int day, double value, const std::string& store = "12",
                   const std::string& month = "2026-03");

    // The shell calling IniProc of the loaded module, as one action of the person.
    TfrmObjtVenda& open_screen();
    TfrmObjtVenda& screen() const;
    // The module's variables, found by name as the shell finds them.
    bool screen_created() const { return *module().variable<bool>("boIdCriado"); }
    TfrmObjtVenda* screen_variable() const {
        return *module().variable<TfrmObjtVenda*>("frmObjtVenda");
    }
    TfrmObjtVndAutomatico* transfer_variable() const {
        return *module().variable<TfrmObjtVndAutomatico*>("frmObjtVndAutomatico");
    }
    // Open screens of a class.
    static int open_forms(std::string_view class_name);

    // Store and month typed, then the focus into the daily grid (which leaves the panel).
    bool enter_month(const std::string& store = "12", const std::string& month = "03/2026");
    // The person's steps in the daily grid.
    GridDriver daily();
    // The person adding a daily row: append, day (kept as suggested when empty), value, post.
    void add_day(const std::string& day, const std::string& value);

    // Calls of a method since the session began, or since reset_calls.
    int calls(const std::string& method) const;
    int total_calls() const;
    void reset_calls();
    const std::vector<std::string>& call_log() const { return call_log_; }
    // The last logged call of the method ("" when none).
    std::string last_call(const std::string& method) const;
    // The next call of the method fails with the text, as a server refusal would.
    void refuse_next(const std::string& method, const std::string& text);

    // What the person sees of the daily grid: the stored rows as "DD=value".
    std::vector<std::string> daily_rows() const;
    // The rows of a record set as "KEY=value", read from its packet so that no row move runs a
    // screen rule; none when it is closed.
    static std::vector<std::string> rows_of(const tk::RecordSet& set, const char* key,
                                            const char* value);
    std::vector<std::string> stored_days(const std::string& store = "12");

    ScriptedPerson person_;

private:
    std::map<std::string, int> calls_;
    std::vector<std::string> call_log_;
    std::map<std::string, std::string> refusals_;
};

} // namespace objv::test

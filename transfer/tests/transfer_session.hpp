// A session in front of the transfer screen, as the shell sets it up: a temporary SQLite
// database with a few branches and stores, the application server in-process on a free loopback
// port, the shell's shared session on the same file, the module file loaded through the host's
// loader, the sales-target screen opened by IniProc and the transfer screen by its button. The
// person answers from queues filled before the action that asks, and everything the screens
// show and every server call are recorded.
#pragma once

#include "Cli_vnd06800.hpp"
#include "Cli_vnd06802.hpp"
#include "screen_fixture.hpp"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace objv::test {

class ScriptedPerson : public QueuedPerson {
public:
    void show_message(host::MsgKind kind, const std::string& text) override;
    bool choose_row(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>>
    choose_rows(const host::ChoiceRequest& request) override;

    // Answers, consumed in order; a dialog without a queued answer fails the test.
    // A single choice picks the row whose value of `field` is `value`; none closes the lookup.
    struct RowChoice {
        std::string field, value;
    };
    std::deque<std::optional<RowChoice>> row_choices;
    // A multiple choice picks these keys (each must be offered); none cancels.
    std::deque<std::optional<std::vector<std::string>>> list_choices;

    std::vector<std::string> messages; // every text shown, errors and others alike
    // The rows each multiple choice offered, as their key values, and its title.
    std::vector<std::vector<std::string>> offered_keys;
    std::vector<std::string> list_titles;

    // The texts shown since the last call, and forgets them.
    std::vector<std::string> take_messages();
};

// A server call as the screens sent it.
struct SentCall {
    std::string method;
    std::vector<host::ServerArg> args;
    // The argument as text (texts as they are, dates "YYYY-MM-DD").
    std::string text(std::size_t i) const;
};

class TransferSession : public ScreenFixture {
protected:
    void SetUp() override;

    // Daily targets of a store on consecutive days from `first` ("YYYY-MM-DD"), valued 100, 101...
    void store_days(const std::string& branch, const std::string& store, const std::string& first,
                    int days);
    // The stored targets of a store as "YYYY-MM-DD=value", in date order.
    std::vector<std::string> stored(const std::string& branch, const std::string& store);

    // The shell calling IniProc, then the person clicking the transfer button.
    TfrmObjtVenda& open_sales_target();
    TfrmObjtVndAutomatico& open_transfer();
    TfrmObjtVndAutomatico& screen() const;
    // Whether the transfer screen is open: its created flag is the unit's own, so the session
    // goes by the application's forms.
    bool transfer_open() const;

    void click(tk::Button& b);
    void select(tk::RadioButton& r);
    // The whole origin and both periods typed, field by field, as a person would.
    void enter_origin(const std::string& branch, const std::string& store);
    void enter_periods(const std::string& origin_first, const std::string& origin_last,
                       const std::string& dest_first, const std::string& dest_last);
    // Branch and store "Lista" selected and these keys chosen in the two lists.
    void choose_lists(const std::vector<std::string>& branches,
                      const std::vector<std::string>& stores);
    // The confirm button, with the answer to the completion question queued when given.
    void confirm(std::optional<bool> another = std::nullopt);

    // Calls since the session began or since reset_calls.
    const std::vector<SentCall>& calls() const { return calls_; }
    int calls_of(const std::string& method) const;
    void reset_calls() { calls_.clear(); }
    // Runs right before each call is sent (another planner acting meanwhile).
    std::function<void(const std::string& method)> before_call;

    // The screen as a new transfer starts: every origin and period entry empty, "Todas" and
    // "Todos" chosen with their list buttons off, and both selection texts "T".
    void expect_fresh_entries() const;

    // The name of the focused control of the transfer screen ("" when none).
    std::string focused() const;

    ScriptedPerson person_;

private:
    std::vector<SentCall> calls_;
};

} // namespace objv::test

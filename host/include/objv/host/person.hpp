// The person in front of the screens. Each shell implements it: the desktop shell with dialogs,
// the script shell with scripted answers. Host functions reach the person only through here.
#pragma once

#include "objv/toolkit/data_source.hpp"

#include <optional>
#include <string>
#include <vector>

namespace objv::host {

enum class MsgKind { Error, Information, Warning, Confirmation };
std::string_view msg_kind_name(MsgKind k); // "error", "information", "warning", "confirmation"

// A single-choice lookup over a data source's rows.
struct LookupRequest {
    tk::DataSource* source = nullptr;
    std::string title;
    std::string empty_message; // shown instead when there are no rows
};

// A multiple-choice list over a data source's rows, keyed by one field.
struct ChoiceRequest {
    tk::DataSource* source = nullptr;
    std::string key_field;
    std::string title;
    std::vector<std::string> preselected; // keys already chosen
};

class Person {
public:
    virtual ~Person() = default;
    // A message box with an OK button (error, information, warning).
    virtual void show_message(MsgKind kind, const std::string& text) = 0;
    // A yes/no question; true for yes.
    virtual bool confirm(const std::string& text, int help_context) = 0;
    // A question whose yes removes or replaces data: a person who only presses Enter answers no.
    virtual bool confirm_removal(const std::string& text, int help_context) {
        return confirm(text, help_context);
    }
    // Single choice: returns true when the person chose a row, which is then the current row of
    // the request's record set. Never called with an empty set.
    virtual bool choose_row(const LookupRequest& request) = 0;
    // Multiple choice: the keys of the chosen rows, or nullopt when the person cancelled.
    virtual std::optional<std::vector<std::string>> choose_rows(const ChoiceRequest& request) = 0;
    // The wait animation of a kind (0 connecting, 1 saving, 6 loading) is shown / hidden.
    virtual void wait_shown(int kind) = 0;
    virtual void wait_hidden() = 0;
    // F1: the help of a context.
    virtual void show_help(const std::string& help_file, int context) = 0;
};

// The person of this process; the shell sets it (through a ProcessScope) before it loads a
// module. Returns the person set before.
Person* set_person(Person* p);
// Throws tk::Error when no person has been set.
Person& person();

} // namespace objv::host

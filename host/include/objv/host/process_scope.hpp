// The state every part of the process reads without being handed it: the person who answers the
// dialogs, the sink of the errors the event loop catches, the call hooks, the shell's
// configuration and services, and the shared database session (dtmDBGeral). It is set in one
// place: a ProcessScope installs each thing it is given and, when it ends, puts back what was
// there before, in the reverse order. The desktop shell, the script shell and the test fixtures
// each hold one for as long as what they installed must stay; scopes nest.
#pragma once

#include "objv/host/connection.hpp"
#include "objv/host/person.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/toolkit/number_entry.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace soci {
class session;
}

namespace objv::host {

class ProcessScope {
public:
    ProcessScope() = default;
    // Puts back, in the reverse order, everything this scope installed; detaches the database it
    // attached.
    ~ProcessScope();
    ProcessScope(const ProcessScope&) = delete;
    ProcessScope& operator=(const ProcessScope&) = delete;

    // set_person() — The person of the process, who is also shown, as an error message, each
    // error the event loop or the script driver catches.
    void set_person(Person& person);
    // set_call_hooks() — The observers and test hooks of every server call. Code inside the scope
    // may change host::call_hooks() further; the scope's end puts the earlier hooks back.
    void set_call_hooks(CallHooks hooks);
    // set_config(), set_services() — The shell's configuration and services, as
    // host::shell_config() and host::shell_services() return them.
    void set_config(ShellConfig config);
    void set_services(ShellServices services);
    // set_number_form() — How the money and quantity entries read what the person types: the
    // desktop's Brazilian form, or the plain form of scripts (objv/toolkit/number_entry.hpp).
    void set_number_form(tk::NumberForm form);
    // attach_database() — The session the screens' lookups run on (dtmDBGeral), in its dialect.
    void attach_database(std::unique_ptr<soci::session> session, Dialect dialect);

private:
    std::optional<Person*> person_;
    std::optional<std::function<void(const std::string&)>> error_sink_;
    std::optional<CallHooks> call_hooks_;
    std::optional<ShellConfig> config_;
    std::optional<ShellServices> services_;
    std::optional<tk::NumberForm> number_form_;
    bool database_attached_ = false;
};

} // namespace objv::host

/*
 * Replaces parts of the process-wide state (person, error sink, hooks, configuration, services,
 * number form, database) and puts them back when the scope ends. Each setter installs the new
 * value at once but saves the replaced one only the first time, so calling it twice still restores
 * what stood before the scope. What was never set is left untouched by the destructor.
 */
#include "objv/host/process_scope.hpp"

#include "objv/host/query.hpp"
#include "objv/toolkit/application.hpp"

#include <soci/soci.h>

#include <utility>

namespace objv::host {

ProcessScope::~ProcessScope() {
    // The session is detached first, while the configuration, error sink and person of the scope
    // are still in place.
    if (database_attached_)
        dtmDBGeral().detach();
    if (number_form_)
        tk::set_typed_number_form(*number_form_);
    if (services_)
        shell_services() = std::move(*services_);
    if (config_)
        shell_config() = std::move(*config_);
    if (call_hooks_)
        call_hooks() = std::move(*call_hooks_);
    if (error_sink_)
        tk::app().show_error = std::move(*error_sink_);
    if (person_)
        host::set_person(*person_);
}

void ProcessScope::set_person(Person& person) {
    Person* before = host::set_person(&person);
    // Tests whether something was saved, not whether the pointer is null: having had no person
    // before is saved too, and restored as such.
    if (!person_)
        person_ = before;
    // The sink holds the person by reference, so the person must outlive this scope or the next
    // call that replaces the sink.
    auto sink = [&person](const std::string& text) { person.show_message(MsgKind::Error, text); };
    if (!error_sink_)
        error_sink_ = std::exchange(tk::app().show_error, sink);
    else
        tk::app().show_error = sink;
}

void ProcessScope::set_call_hooks(CallHooks hooks) {
    CallHooks before = std::exchange(call_hooks(), std::move(hooks));
    if (!call_hooks_)
        call_hooks_ = std::move(before);
}

void ProcessScope::set_config(ShellConfig config) {
    ShellConfig before = std::exchange(shell_config(), std::move(config));
    if (!config_)
        config_ = std::move(before);
}

void ProcessScope::set_services(ShellServices services) {
    ShellServices before = std::exchange(shell_services(), std::move(services));
    if (!services_)
        services_ = std::move(before);
}

void ProcessScope::set_number_form(tk::NumberForm form) {
    const tk::NumberForm before = tk::set_typed_number_form(form);
    if (!number_form_)
        number_form_ = before;
}

void ProcessScope::attach_database(std::unique_ptr<soci::session> session, Dialect dialect) {
    dtmDBGeral().attach(std::move(session), dialect);
    // Set only once attach has returned: if it throws, the destructor detaches nothing.
    database_attached_ = true;
}

} // namespace objv::host

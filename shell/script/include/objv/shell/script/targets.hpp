// Finding what a script line names among the open screens.
//
// Forms by class (TfrmObjtVenda), by name (frmObjtVenda) or by screen code (VND06800, the text of
// the form's lblCodTela). Controls by name, or FORM.name when two open screens share the name.
// Record sets by name (a query stands for its rows, a data source for its state), also FORM.name.
// A name that is missing or ambiguous throws Failure with a text that says so.
#pragma once

#include "objv/shell/script/failure.hpp"
#include "objv/toolkit/form.hpp"

#include <string>
#include <string_view>

namespace objv::shell::script {

// The screen code of a form ("" when it has no lblCodTela).
std::string screen_code(const tk::Form& form);
// How transcripts name a form: its screen code, else its class.
std::string form_label(const tk::Form& form);
// The control as FORM.name.
std::string control_label(const tk::Control& control);

tk::Form* find_form_or_null(std::string_view name);
tk::Form& find_form(std::string_view name);

tk::Control* find_control_or_null(std::string_view ref);
tk::Control& find_control(std::string_view ref);

template <typename T> T& find_control_as(std::string_view ref, std::string_view what) {
    tk::Control& c = find_control(ref);
    auto* typed = dynamic_cast<T*>(&c);
    if (!typed)
        throw Failure(std::string(ref) + " is not " + std::string(what));
    return *typed;
}

// Why the person cannot get at a control at all ("" when they can): hidden or disabled.
std::string unreachable_reason(const tk::Control& c);

// A record set, a query (its rows) or a data source found by name.
struct DataRef {
    std::string name;
    tk::RecordSet* set = nullptr;     // a record set or a query's rows
    tk::DataSource* source = nullptr; // a data source (its set may be null)
    // The set whose rows are meant: the record set, or the data source's.
    tk::RecordSet* rows() const { return set ? set : (source ? source->record_set() : nullptr); }
};
DataRef* find_data_or_null(std::string_view ref, DataRef& out);
DataRef find_data(std::string_view ref);

} // namespace objv::shell::script

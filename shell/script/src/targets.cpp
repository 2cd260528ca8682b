/*
 * Turns the names a script writes into the open forms, controls and record sets they stand for. A
 * reference is first narrowed to one form or left open to all of them, then each form in that
 * scope is searched, and a name held by several forms is an error rather than a silent pick. The
 * lookups ending in _or_null report absence with null, and their counterparts throw a Failure that
 * lists the open screens.
 */
#include "objv/shell/script/targets.hpp"

#include "objv/host/query.hpp"
#include "objv/toolkit/application.hpp"

#include <vector>

namespace objv::shell::script {

namespace {

// "FORM.name" split when FORM names an open form; otherwise every form and the whole text.
struct Scope {
    std::vector<tk::Form*> forms;
    // A view into the caller's text, valid only as long as that text lives.
    std::string_view name;
};

Scope scope_of(std::string_view ref) {
    // In "A.b" the dot separates only if A names an open form; otherwise "A.b" as a whole is
    // looked up on every form.
    if (auto dot = ref.find('.'); dot != std::string_view::npos)
        if (auto* f = find_form_or_null(ref.substr(0, dot)))
            return {{f}, ref.substr(dot + 1)};
    return {tk::app().forms(), ref};
}

std::string where_list(const std::vector<tk::Form*>& forms) {
    std::string out;
    for (auto* f : forms)
        out += (out.empty() ? "" : " and ") + form_label(*f);
    return out;
}

template <typename T, typename Get>
T* unique(std::string_view ref, std::string_view what, Get get) {
    Scope scope = scope_of(ref);
    T* found = nullptr;
    std::vector<tk::Form*> holders;
    for (auto* f : scope.forms) {
        if (T* t = get(*f, scope.name)) {
            found = t;
            holders.push_back(f);
        }
    }
    // Counts forms, not matches within a form. The error tells the script how to qualify the name.
    if (holders.size() > 1)
        throw Failure(std::string(what) + " " + std::string(scope.name) + " is on " +
                      where_list(holders) + ": write FORM." + std::string(scope.name));
    return found;
}

std::string open_screens() {
    auto forms = tk::app().forms();
    if (forms.empty())
        return "no screen is open";
    return "open: " + where_list(forms);
}

} // namespace

std::string screen_code(const tk::Form& form) {
    // The cast yields null both when the label is absent and when that name belongs to another
    // kind of control.
    if (auto* label = dynamic_cast<tk::Label*>(form.find("lblCodTela")))
        return label->caption();
    return {};
}

std::string form_label(const tk::Form& form) {
    auto code = screen_code(form);
    return code.empty() ? form.class_name() : code;
}

std::string control_label(const tk::Control& control) {
    if (!control.form() || control.form() == &control)
        return control.name();
    return form_label(*control.form()) + "." + control.name();
}

tk::Form* find_form_or_null(std::string_view name) {
    tk::Form* by_code = nullptr;
    for (auto* f : tk::app().forms()) {
        // A class or form name wins at once, even over a screen code matched on an earlier form;
        // among codes the first match is kept.
        if (f->class_name() == name || f->name() == name)
            return f;
        if (!by_code && screen_code(*f) == name)
            by_code = f;
    }
    return by_code;
}

tk::Form& find_form(std::string_view name) {
    if (auto* f = find_form_or_null(name))
        return *f;
    throw Failure("no screen " + std::string(name) + " is open (" + open_screens() + ")");
}

tk::Control* find_control_or_null(std::string_view ref) {
    // Null means no match; a name found on several forms still throws.
    return unique<tk::Control>(ref, "control",
                               [](tk::Form& f, std::string_view name) { return f.find(name); });
}

tk::Control& find_control(std::string_view ref) {
    if (auto* c = find_control_or_null(ref))
        return *c;
    throw Failure("no control " + std::string(ref) + " on the open screens (" + open_screens() +
                  ")");
}

DataRef* find_data_or_null(std::string_view ref, DataRef& out) {
    auto* found = unique<DataRef>(ref, "record set", [&out](tk::Form& f, std::string_view name) {
        // The sources are tried in a fixed order: a record set, then a query component, then a
        // data source. Only a match writes to out, so a null result leaves it untouched.
        DataRef r;
        r.name = std::string(name);
        if (auto* set = f.find_record_set(name))
            r.set = set;
        else if (auto* query = dynamic_cast<host::TADOIBQuery*>(f.find(name)))
            r.set = &query->Query();
        else if (auto* source = f.find_data_source(name))
            r.source = source;
        else
            return static_cast<DataRef*>(nullptr);
        out = r;
        return &out;
    });
    return found;
}

DataRef find_data(std::string_view ref) {
    DataRef r;
    if (!find_data_or_null(ref, r))
        throw Failure("no record set " + std::string(ref) + " on the open screens (" +
                      open_screens() + ")");
    return r;
}

} // namespace objv::shell::script

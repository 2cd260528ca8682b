// Forms: ownership of controls, record sets and data sources, lookup by name, shortcuts.
// The focus rules live in focus.cpp.
#include "objv/toolkit/form.hpp"

#include "objv/toolkit/application.hpp"
#include "objv/toolkit/menu.hpp"
#include "objv/toolkit/page_control.hpp"

namespace objv::tk {

Form::Form(std::string name, std::string class_name)
    : Control(this, std::move(name), ControlKind::Form, nullptr),
      class_name_(std::move(class_name)) {}

Form::~Form() {
    focused_ = nullptr;
    // Controls go first, newest first so that children die before their containers; then the
    // data sources they may be bound to; then the record sets behind those.
    while (!controls_.empty())
        controls_.pop_back();
    while (!sources_.empty())
        sources_.pop_back();
    while (!record_sets_.empty())
        record_sets_.pop_back();
    Application::instance().forget(this);
}

void Form::adopt(std::unique_ptr<Control> c) {
    Control& ref = *c;
    controls_.push_back(std::move(c));
    // The first sheet of a page control is its active page until code says otherwise.
    if (ref.kind() == ControlKind::TabSheet && ref.parent() &&
        ref.parent()->kind() == ControlKind::PageControl) {
        auto* pc = static_cast<PageControl*>(ref.parent());
        if (!pc->active_page())
            pc->set_active_page(static_cast<TabSheet*>(&ref));
    }
    control_observers_.notify(*this, ref);
}

RecordSet& Form::add_record_set(std::string name) {
    record_sets_.push_back(std::make_unique<RecordSet>(std::move(name)));
    return *record_sets_.back();
}

DataSource& Form::add_data_source(std::string name, RecordSet* set) {
    sources_.push_back(std::make_unique<DataSource>(std::move(name), set));
    return *sources_.back();
}

Control* Form::find(std::string_view name) const {
    for (const auto& c : controls_)
        if (c->name() == name)
            return c.get();
    return nullptr;
}

RecordSet* Form::find_record_set(std::string_view name) const {
    for (const auto& s : record_sets_)
        if (s->name() == name)
            return s.get();
    return nullptr;
}

DataSource* Form::find_data_source(std::string_view name) const {
    for (const auto& s : sources_)
        if (s->name() == name)
            return s.get();
    return nullptr;
}

void Form::set_window_state(WindowState s) {
    if (window_state_ == s)
        return;
    window_state_ = s;
    changed(Prop::Custom);
}

bool Form::user_shortcut(int code) {
    if (code == 0)
        return false;
    for (const auto& c : controls_) {
        auto* item = dynamic_cast<MenuItem*>(c.get());
        if (item && item->shortcut() == code && item->effectively_enabled()) {
            item->user_click();
            return true;
        }
    }
    return false;
}

void Form::show() {
    if (on_show)
        on_show(*this);
    Application::instance().activate(*this);
}

void Form::close() {
    if (on_close)
        on_close(*this);
}

void Form::repaint() {
    changed(Prop::Custom);
}

} // namespace objv::tk

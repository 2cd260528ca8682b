/*
 * Holds the tree of controls, their shared properties and the tests of whether a control can be
 * used now. Parent and child pointers do not own. Setters store through assign and report through
 * changed, which hands the control and the property to the observers. Enabled and visible are kept
 * per control and combined up the parent chain only when asked, so changing a parent needs no
 * update of its children.
 */
#include "objv/toolkit/control.hpp"

#include "objv/toolkit/form.hpp"
#include "objv/toolkit/page_control.hpp"

#include "shared_helpers.hpp"

#include <algorithm>

namespace objv::tk {

// A form is a Control as well; the comparison with this keeps it from becoming its own parent,
// which would make the walks up the chain endless.
Control::Control(Form* form, std::string name, ControlKind kind, Control* parent)
    : form_(form), name_(std::move(name)), kind_(kind), parent_(parent) {
    // A control made outside Form::add without a parent still lies inside its form.
    if (!parent_ && form_ && static_cast<Control*>(form_) != this)
        parent_ = form_;
    if (parent_)
        parent_->children_.push_back(this);
}

// Children are detached, not destroyed, so that a surviving child does not walk up into a dead
// parent.
Control::~Control() {
    if (parent_)
        std::erase(parent_->children_, this);
    for (Control* child : children_)
        child->parent_ = nullptr;
}

// A control counts as lying within itself, since the walk starts at this.
bool Control::is_within(const Control& other) const {
    for (const Control* c = this; c; c = c->parent_)
        if (c == &other)
            return true;
    return false;
}

void Control::set_caption(std::string v) {
    if (assign(caption_, v))
        changed(Prop::Caption);
}
void Control::set_enabled(bool v) {
    if (assign(enabled_, v))
        changed(Prop::Enabled);
}
void Control::set_visible(bool v) {
    if (assign(visible_, v))
        changed(Prop::Visible);
}
void Control::set_color(Color v) {
    if (assign(color_, v))
        changed(Prop::Color);
}
void Control::set_bold(bool v) {
    if (assign(bold_, v))
        changed(Prop::Bold);
}
void Control::set_tab_order(int v) {
    if (assign(tab_order_, v))
        changed(Prop::TabOrder);
}
void Control::set_tab_stop(bool v) {
    if (assign(tab_stop_, v))
        changed(Prop::TabStop);
}
void Control::set_bounds(Bounds v) {
    if (assign(bounds_, v))
        changed(Prop::Bounds);
}
void Control::set_align(Align v) {
    if (assign(align_, v))
        changed(Prop::Align);
}
// Anchors are reported as Prop::Align, so one observer of that property hears of both.
void Control::set_anchors(unsigned v) {
    if (assign(anchors_, v))
        changed(Prop::Align);
}
void Control::set_hint(std::string v) {
    if (assign(hint_, v))
        changed(Prop::Hint);
}
void Control::set_tag(int v) {
    if (assign(tag_, v))
        changed(Prop::Tag);
}

bool Control::effectively_enabled() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return true;
}

// An edit on a sheet that is not showing is hidden although its own visible_ and the sheet's are
// both true.
bool Control::effectively_visible() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->visible_)
            return false;
        // A sheet that is not the active page hides everything on it.
        if (c->kind_ == ControlKind::TabSheet && c->parent_ &&
            c->parent_->kind_ == ControlKind::PageControl &&
            !static_cast<const TabSheet*>(c)->is_showing())
            return false;
    }
    return true;
}

// A kind not listed here fails can_focus even when it is enabled and visible.
bool Control::focusable_kind() const {
    switch (kind_) {
    case ControlKind::Edit:
    case ControlKind::MaskedEdit:
    case ControlKind::DateEdit:
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
    case ControlKind::PageControl:
    case ControlKind::Grid:
        return true;
    default:
        return false;
    }
}

bool Control::can_focus() const {
    return focusable_kind() && effectively_enabled() && effectively_visible();
}

void Control::changed(Prop p) {
    observers_.notify(*this, p);
}

} // namespace objv::tk

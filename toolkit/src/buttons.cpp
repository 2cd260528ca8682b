/*
 * Push buttons, radio buttons and check boxes. The user_ methods require a control that is enabled
 * and visible up through its parents, then take the same path as program code. Checking a radio
 * button or check box from code therefore runs on_click too, provided the state really changes.
 */
#include "objv/toolkit/buttons.hpp"

#include "objv/toolkit/form.hpp"

namespace objv::tk {

void Button::set_glyph(std::string v) {
    if (glyph_ == v)
        return;
    glyph_ = std::move(v);
    changed(Prop::Glyph);
}

void Button::user_click() {
    if (effectively_enabled() && effectively_visible())
        click();
}

void Button::click() {
    if (on_click)
        on_click(*this);
}

void RadioButton::set_checked(bool v) {
    if (checked_ == v)
        return;
    if (v && parent()) {
        // Exclusive within the parent: the sibling that was selected lets go first.
        for (Control* sibling : parent()->children()) {
            auto* other = dynamic_cast<RadioButton*>(sibling);
            if (other && other != this && other->checked_) {
                other->checked_ = false;
                other->changed(Prop::Checked);
            }
        }
    }
    checked_ = v;
    changed(Prop::Checked);
    // Only selecting counts as a click: going from A to B reports Checked for both, A first, but
    // runs on_click for B alone.
    if (v && on_click)
        on_click(*this);
}

void RadioButton::user_click() {
    if (!effectively_enabled() || !effectively_visible())
        return;
    if (form() && !form()->set_focus(*this))
        return;
    set_checked(true);
}

void CheckBox::set_checked(bool v) {
    if (checked_ == v)
        return;
    checked_ = v;
    changed(Prop::Checked);
    if (on_click)
        on_click(*this);
}

void CheckBox::user_click() {
    if (!effectively_enabled() || !effectively_visible())
        return;
    // Focus moves before the state changes, so a refused focus leaves the box as it was.
    if (form() && !form()->set_focus(*this))
        return;
    set_checked(!checked_);
}

} // namespace objv::tk

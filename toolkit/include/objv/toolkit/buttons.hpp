// Buttons, radio buttons and check boxes.
#pragma once

#include "objv/toolkit/control.hpp"

namespace objv::tk {

class Button : public Control {
public:
    Button(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::Button, parent) {}

    // A resource name of the button's picture; the renderer draws it (normal and disabled).
    const std::string& glyph() const { return glyph_; }
    void set_glyph(std::string v);
    // Tool buttons never take the focus; a button that should (a dialog's) says so.
    void set_focusable(bool v) { focusable_ = v; }
    bool focusable_kind() const override { return focusable_; }

    std::function<void(Button&)> on_click;
    // The person clicking: runs on_click when the button is effectively enabled and visible.
    virtual void user_click();
    // Code clicking: runs on_click whatever the enabled state (as a handler calling another).
    void click();

private:
    std::string glyph_;
    bool focusable_ = false;
};

class RadioButton : public Control {
public:
    RadioButton(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::RadioButton, parent) {}

    bool checked() const { return checked_; }
    // Selecting one unchecks its siblings of the same parent. on_click runs only when the
    // button becomes selected, whether code or the person selected it.
    void set_checked(bool v);
    std::function<void(RadioButton&)> on_click;
    // The person clicking: moves the focus to it (the move may be refused), then selects it.
    void user_click();

private:
    bool checked_ = false;
};

class CheckBox : public Control {
public:
    CheckBox(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::CheckBox, parent) {}
    bool checked() const { return checked_; }
    void set_checked(bool v);
    std::function<void(CheckBox&)> on_click;
    void user_click();

private:
    bool checked_ = false;
};

} // namespace objv::tk

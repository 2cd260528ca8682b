// Tool buttons (with their pictures, normal and disabled, and hints), radio buttons and check
// boxes. A click is the person clicking the control: the model decides what happens, and the
// checked state shown afterwards is the model's.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/buttons.hpp"

class QAbstractButton;
class QToolButton;

class QKeyEvent;

namespace objv::shell::qt {

class ButtonView : public ControlView {
public:
    ButtonView(FormView& form, tk::Button& button, QWidget* host);
    void apply(tk::Prop p) override;

private:
    void refresh_picture();
    tk::Button& button_;
    QToolButton* tool_;
};

// Radio buttons and check boxes share the click handling: Qt's own toggling is replaced by the
// model's user_click, which moves the focus first (and may be refused).
class CheckableView : public ControlView {
public:
    CheckableView(FormView& form, tk::Control& control, QWidget* host);
    void apply(tk::Prop p) override;
    Qt::FocusPolicy focus_policy() const override { return Qt::TabFocus; }

protected:
    bool on_event(QObject* watched, QEvent* event) override;

private:
    void click();
    bool key_press(QKeyEvent& e);
    bool checked() const;
    QAbstractButton* button_;
};

} // namespace objv::shell::qt

// A control's view: the Qt widget that shows one headless control, kept in step with it.
//
// The view subscribes to the control's property changes and mirrors each onto its widget; it
// watches the widget through an event hook and turns the person's input into the control's own
// user_* operations, run through PersonActions. Widgets never point back at the model: when the
// form is released the views detach (their hooks and subscriptions end) and the widgets are
// deleted later by Qt.
#pragma once

#include "objv/shell/qt/event_hook.hpp"
#include "objv/toolkit/control.hpp"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class QFocusEvent;

namespace objv::shell::qt {

class FormView;

class ControlView {
public:
    ControlView(FormView& form, tk::Control& control, QWidget* widget);
    virtual ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    tk::Control& control() const { return control_; }
    QWidget* widget() const { return widget_; }
    FormView& form_view() const { return form_; }
    bool detached() const { return detached_; }

    // The widget that holds the Qt focus while the control has the model's focus (null for a
    // control that never takes it).
    virtual QWidget* focus_widget() const;
    // How the focus widget takes the Qt focus: views that handle clicks through the model (which
    // moves the focus itself) leave click focus out.
    virtual Qt::FocusPolicy focus_policy() const { return Qt::StrongFocus; }
    // Where the widgets of child controls go; null for controls that hold none.
    virtual QWidget* child_host(const tk::Control& child) const;
    // Whether the form view places the children (false where the view does it itself).
    virtual bool arranges_children() const { return false; }
    // The area of child_host() that aligned children share.
    virtual QRect client_rect() const;
    // Size for a bound left at zero.
    virtual QSize natural_size() const;
    // The size the control takes: its bounds, a zero width or height replaced by the natural one.
    virtual QSize layout_size() const;

    // Subscribes to the control and mirrors every property once.
    void start();
    // Mirrors one property of the control onto the widget.
    virtual void apply(tk::Prop p);
    // Ends every subscription and hook; the view stays inert until it is destroyed.
    virtual void detach();

protected:
    // The event hook of the widgets this view watches; focus-in on focus_widget() is handled
    // here, everything else goes to on_event.
    EventHook& hook();
    virtual bool on_event(QObject* watched, QEvent* event);
    // Keeps a subscription until the view detaches.
    void keep(tk::Subscription s) { subs_.push_back(std::move(s)); }
    // The person acting on this control: runs through PersonActions unless detached.
    bool act(const std::function<void()>& action);
    // Moves the model's focus to this control as a click would; false when the move is refused.
    bool take_focus();

private:
    bool filter(QObject* watched, QEvent* event);
    FormView& form_;
    tk::Control& control_;
    QPointer<QWidget> widget_;
    std::unique_ptr<EventHook> hook_;
    std::vector<tk::Subscription> subs_;
    bool detached_ = false;
};

} // namespace objv::shell::qt

/*
 * Ties one control of the model to its Qt widget in both directions. start() subscribes to the
 * model and applies its current state; later changes arrive in apply(). Qt events come through the
 * hook to filter(), which reports focus to the form and leaves the rest to on_event(), where views
 * answer through act(). detach() stops both directions.
 */
#include "objv/shell/qt/control_view.hpp"

#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/shell/qt/value_text.hpp"
#include "objv/toolkit/form.hpp"

#include <QFocusEvent>

namespace objv::shell::qt {

ControlView::ControlView(FormView& form, tk::Control& control, QWidget* widget)
    : form_(form), control_(control), widget_(widget) {
    if (widget_) {
        widget_->setObjectName(qstr(control.name()));
        // The widget takes no Qt focus until start() gives the policy to the focus widget, which
        // may be another one or none.
        widget_->setFocusPolicy(Qt::NoFocus);
    }
}

ControlView::~ControlView() = default;

QWidget* ControlView::focus_widget() const {
    return control_.focusable_kind() ? widget_.data() : nullptr;
}

QWidget* ControlView::child_host(const tk::Control&) const {
    return nullptr;
}

QRect ControlView::client_rect() const {
    return widget_ ? widget_->rect() : QRect();
}

QSize ControlView::natural_size() const {
    return widget_ ? widget_->sizeHint().expandedTo(QSize(0, 0)) : QSize();
}

QSize ControlView::layout_size() const {
    const auto& b = control_.bounds();
    if (b.width > 0 && b.height > 0)
        return QSize(b.width, b.height);
    const QSize natural = natural_size();
    // Each missing side is filled on its own: bounds of 120 x 0 and a natural size of 80 x 24 give
    // 120 x 24.
    return QSize(b.width > 0 ? b.width : natural.width(),
                 b.height > 0 ? b.height : natural.height());
}

// Kept out of the constructor because apply() and focus_widget() are virtual and would run the
// base version there.
void ControlView::start() {
    keep(control_.observe([this](tk::Control&, tk::Prop p) {
        if (!detached_)
            apply(p);
    }));
    if (QWidget* f = focus_widget()) {
        f->setFocusPolicy(focus_policy());
        hook().watch(f);
    }
    // Visible comes last: the widget has its texts and state before it shows, and applying it also
    // arranges the parent, so Bounds and Align need no turn here.
    for (auto p :
         {tk::Prop::Caption, tk::Prop::Text, tk::Prop::Enabled, tk::Prop::ReadOnly, tk::Prop::Color,
          tk::Prop::Bold, tk::Prop::Mask, tk::Prop::MaxLength, tk::Prop::Hint, tk::Prop::Checked,
          tk::Prop::ActivePage, tk::Prop::Glyph, tk::Prop::Columns, tk::Prop::SelectedCell,
          tk::Prop::DataSource, tk::Prop::Date, tk::Prop::Visible})
        apply(p);
}

void ControlView::apply(tk::Prop p) {
    if (!widget_)
        return;
    switch (p) {
    case tk::Prop::Enabled:
        widget_->setEnabled(control_.enabled());
        break;
    case tk::Prop::Visible:
        widget_->setVisible(control_.visible());
        form_.arrange_parent_of(*this);
        break;
    case tk::Prop::Hint:
        widget_->setToolTip(qstr(control_.hint()));
        break;
    case tk::Prop::Bold:
        set_bold(*widget_, control_.bold());
        break;
    case tk::Prop::Color:
        set_background(*widget_, control_.color());
        break;
    case tk::Prop::Bounds:
    case tk::Prop::Align:
        form_.arrange_parent_of(*this);
        break;
    case tk::Prop::TabOrder:
    case tk::Prop::TabStop:
        form_.refresh_tab_order();
        break;
    default:
        break;
    }
}

void ControlView::detach() {
    detached_ = true;
    subs_.clear();
}

EventHook& ControlView::hook() {
    if (!hook_)
        hook_ = std::make_unique<EventHook>(
            [this](QObject* watched, QEvent* event) { return filter(watched, event); });
    return *hook_;
}

bool ControlView::filter(QObject* watched, QEvent* event) {
    if (detached_)
        return false;
    if (event->type() == QEvent::FocusIn && watched == focus_widget()) {
        form_.person_focused(*this, static_cast<QFocusEvent*>(event)->reason());
        // Noted but not consumed: Qt still has to finish its own focus handling.
        return false;
    }
    return on_event(watched, event);
}

bool ControlView::on_event(QObject*, QEvent*) {
    return false;
}

bool ControlView::act(const std::function<void()>& action) {
    // An action already running, with any dialog it opened, shuts out a second one; false thus
    // means either refused or not ended normally.
    if (detached_ || PersonActions::running())
        return false;
    return PersonActions::run(action);
}

bool ControlView::take_focus() {
    tk::Form* f = control_.form();
    if (!f)
        return false;
    // The model is not asked when the focus is already here; otherwise user_focus() decides and
    // may refuse.
    if (f->active_control() == &control_)
        return true;
    return f->user_focus(control_);
}

} // namespace objv::shell::qt

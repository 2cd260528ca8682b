// Views that only show: labels, the data-aware text, and the containers (panels, group boxes,
// scroll boxes) that hold other controls.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/grid.hpp"

class QLabel;
class QGroupBox;

namespace objv::shell::qt {

class LabelView : public ControlView {
public:
    LabelView(FormView& form, tk::Control& label, QWidget* host);
    void apply(tk::Prop p) override;
    QSize layout_size() const override;

private:
    QLabel* label_;
};

class DBTextView : public ControlView {
public:
    DBTextView(FormView& form, tk::DBText& text, QWidget* host);
    void apply(tk::Prop p) override;

private:
    void bind();
    void show_text();
    tk::DBText& text_;
    QLabel* label_;
    tk::Subscription source_sub_;
};

// Panels, scroll boxes and group boxes: their children stand inside at their bounds.
class ContainerView : public ControlView {
public:
    ContainerView(FormView& form, tk::Control& container, QWidget* host);
    QWidget* child_host(const tk::Control& child) const override;
    bool arranges_children() const override { return true; }
    QRect client_rect() const override;
    QSize natural_size() const override;
    void apply(tk::Prop p) override;

protected:
    bool on_event(QObject* watched, QEvent* event) override;

private:
    QGroupBox* group_ = nullptr;
};

} // namespace objv::shell::qt

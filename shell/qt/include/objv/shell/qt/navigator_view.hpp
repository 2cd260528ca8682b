// The record navigator: a row of buttons, each enabled when the model says it can act now.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/grid.hpp"
#include "objv/toolkit/record_set.hpp"

#include <vector>

class QToolButton;

namespace objv::shell::qt {

class NavigatorView : public ControlView {
public:
    NavigatorView(FormView& form, tk::Navigator& nav, QWidget* host);
    void apply(tk::Prop p) override;
    QSize natural_size() const override;
    QToolButton* button(tk::NavButton b) const;

private:
    void bind();
    void refresh();
    void focus_new_row();
    tk::Navigator& nav_;
    std::vector<std::pair<tk::NavButton, QToolButton*>> buttons_;
    tk::Subscription source_sub_;
};

} // namespace objv::shell::qt

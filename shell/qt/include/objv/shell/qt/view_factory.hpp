// Chooses the view of a control by its kind (and, for the host's own controls, its class).
#pragma once

#include "objv/shell/qt/control_view.hpp"

#include <memory>

namespace objv::shell::qt {

// The view of the control inside `host`; null for controls without a widget of their own
// (non-visual components, menus and menu items, which the form's menu binding shows).
std::unique_ptr<ControlView> make_view(FormView& form, tk::Control& control, QWidget* host);

} // namespace objv::shell::qt

/*
 * Chooses the Qt view that shows a toolkit control. The concrete type is tested first for one
 * special date edit, then the control's kind selects the view class. A null result means that the
 * control gets no view, either because its kind has none here or because its type does not match
 * its kind, so callers must check for it.
 */
#include "objv/shell/qt/view_factory.hpp"

#include "objv/host/date_edit.hpp"
#include "objv/shell/qt/button_views.hpp"
#include "objv/shell/qt/date_edit_view.hpp"
#include "objv/shell/qt/edit_view.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/grid_view.hpp"
#include "objv/shell/qt/matrix_view.hpp"
#include "objv/shell/qt/navigator_view.hpp"
#include "objv/shell/qt/page_control_view.hpp"
#include "objv/shell/qt/static_views.hpp"

namespace objv::shell::qt {

std::unique_ptr<ControlView> make_view(FormView& form, tk::Control& control, QWidget* host) {
    // Tested ahead of the switch so that this type gets its own view whatever kind it reports.
    if (auto* date = dynamic_cast<host::TDateEditPlus*>(&control))
        return std::make_unique<DateEditView>(form, *date, host);
    switch (control.kind()) {
    // These kinds share one view, which takes the plain control, so no cast is needed.
    case tk::ControlKind::Panel:
    case tk::ControlKind::GroupBox:
    case tk::ControlKind::ScrollBox:
        return std::make_unique<ContainerView>(form, control, host);
    case tk::ControlKind::Label:
        return std::make_unique<LabelView>(form, control, host);
    case tk::ControlKind::Edit:
    case tk::ControlKind::MaskedEdit:
    case tk::ControlKind::DateEdit:
        // The kind is only a label, and the cast confirms the type behind it. On a mismatch the
        // result is null and not a view over the wrong object.
        if (auto* edit = dynamic_cast<tk::Edit*>(&control))
            return std::make_unique<EditView>(form, *edit, host);
        return nullptr;
    case tk::ControlKind::Button:
        if (auto* button = dynamic_cast<tk::Button*>(&control))
            return std::make_unique<ButtonView>(form, *button, host);
        return nullptr;
    case tk::ControlKind::RadioButton:
    case tk::ControlKind::CheckBox:
        return std::make_unique<CheckableView>(form, control, host);
    case tk::ControlKind::PageControl:
        if (auto* pages = dynamic_cast<tk::PageControl*>(&control))
            return std::make_unique<PageControlView>(form, *pages, host);
        return nullptr;
    case tk::ControlKind::TabSheet:
        // The sheet's view also receives the view of its page control, looked up through the
        // parent. That view has to be known to the form before its sheets are made; otherwise the
        // cast yields null and null is passed on.
        if (auto* sheet = dynamic_cast<tk::TabSheet*>(&control))
            return std::make_unique<TabSheetView>(
                form, *sheet, host, dynamic_cast<PageControlView*>(form.view_of(control.parent())));
        return nullptr;
    case tk::ControlKind::Grid:
        if (auto* grid = dynamic_cast<tk::Grid*>(&control))
            return std::make_unique<GridView>(form, *grid, host);
        return nullptr;
    case tk::ControlKind::Navigator:
        if (auto* nav = dynamic_cast<tk::Navigator*>(&control))
            return std::make_unique<NavigatorView>(form, *nav, host);
        return nullptr;
    case tk::ControlKind::DBText:
        if (auto* text = dynamic_cast<tk::DBText*>(&control))
            return std::make_unique<DBTextView>(form, *text, host);
        return nullptr;
    case tk::ControlKind::Matrix:
        if (auto* matrix = dynamic_cast<tk::Matrix*>(&control))
            return std::make_unique<MatrixView>(form, *matrix, host);
        return nullptr;
    // Listed by name instead of under a default, so a compiler that checks switches can warn when
    // a new kind is added and not handled.
    case tk::ControlKind::Form:
    case tk::ControlKind::Menu:
    case tk::ControlKind::MenuItem:
    case tk::ControlKind::Other:
        return nullptr;
    }
    return nullptr;
}

} // namespace objv::shell::qt

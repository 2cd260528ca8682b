// The view of one headless form: the widget inside its child window, holding a view for each of
// the form's controls at the control's bounds (or as its alignment says), the form's menus, and
// the Qt focus kept where the model has it.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/form.hpp"

#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class QMenu;

namespace objv::shell::qt {

class MenuBinding;

class FormView : public QWidget {
public:
    explicit FormView(tk::Form& form, QWidget* parent = nullptr);
    ~FormView() override;

    // The form, or null once it was released.
    tk::Form* form() const { return form_; }
    ControlView* view_of(const tk::Control* c) const;
    // The view of the control of that name (tests and screenshots).
    ControlView* view_named(std::string_view name) const;
    // The widget of the control of that name, or null.
    QWidget* widget_named(std::string_view name) const;

    // The client size the form's bounds leave inside a window frame.
    QSize sizeHint() const override;

    // Puts the Qt focus on the control that has the model's focus, when this form is active.
    void sync_focus();
    // Places the children of a container view by their bounds and alignment.
    void arrange(ControlView& container);
    void arrange_parent_of(ControlView& child);
    void refresh_tab_order();
    // The person put the Qt focus on a control's widget.
    void person_focused(ControlView& view, Qt::FocusReason reason);

    // Whether Enter in an edit moves the focus on as Tab does (grids keep Enter as post).
    bool enter_moves_focus() const { return enter_moves_focus_; }
    void set_enter_moves_focus(bool on) { enter_moves_focus_ = on; }

    // Ctrl+Tab / Ctrl+PgDn (step 1) and Ctrl+Shift+Tab / Ctrl+PgUp (-1): the next or previous
    // tab of the page control that holds the focused control, else of the form's first one;
    // false when the form has none to switch.
    bool switch_page(int step);
    // The form's menu bar as top-level menus, to be merged into the main window's menu bar.
    std::vector<QMenu*> menus() const;
    // Runs when the form's menus were rebuilt.
    std::function<void()> on_menus_changed;
    // Runs when a form property that the window shows changed (caption, bounds, state).
    std::function<void(tk::Prop)> on_form_changed;

    // The form is being released: every view lets go of it.
    void detach();

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void add_control(tk::Control& c);
    void arrange_form();
    void arrange_all();
    QWidget* host_for(const tk::Control& c) const;
    void rebuild_menus();

    tk::Form* form_;
    std::unordered_map<const tk::Control*, std::unique_ptr<ControlView>> views_;
    std::vector<ControlView*> order_;
    std::unique_ptr<MenuBinding> menus_;
    std::vector<tk::Subscription> subs_;
    bool building_ = false;
    bool enter_moves_focus_ = true;
};

} // namespace objv::shell::qt

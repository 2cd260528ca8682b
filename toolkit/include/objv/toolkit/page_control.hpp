// Page controls and their tab sheets.
#pragma once

#include "objv/toolkit/control.hpp"

namespace objv::tk {

class TabSheet;

class PageControl : public Control {
public:
    PageControl(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::PageControl, parent) {}

    // Tab sheets are the children of kind TabSheet, in creation order.
    std::vector<TabSheet*> pages() const;
    TabSheet* active_page() const { return active_; }
    // Code switching the page: runs no change event.
    void set_active_page(TabSheet* page);

    // Runs after the person chose another tab.
    std::function<void(PageControl&)> on_change;
    // The person clicking a tab: refused (returns false) when the tab is disabled or this page
    // control is not effectively enabled; otherwise the page becomes active and on_change runs.
    bool user_select(TabSheet& page);

    bool focusable_kind() const override { return true; }

private:
    TabSheet* active_ = nullptr;
};

class TabSheet : public Control {
public:
    TabSheet(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::TabSheet, parent) {}
    PageControl* page_control() const { return static_cast<PageControl*>(parent()); }
    bool focusable_kind() const override { return false; }
    // The controls of a sheet that is not active are hidden from the focus.
    bool is_showing() const { return page_control()->active_page() == this; }
};

} // namespace objv::tk

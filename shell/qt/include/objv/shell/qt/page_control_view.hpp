// Page controls: a tab bar over a stack of tab sheets. A tab click, its mnemonic (Alt+letter) or
// Ctrl+Tab is the person choosing the tab: the focus moves to the page control first, then the
// model selects the page (or refuses); the page shown is always the model's active page.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/page_control.hpp"

class QStackedWidget;
class QTabBar;

namespace objv::shell::qt {

class TabSheetView;

class PageControlView : public ControlView {
public:
    PageControlView(FormView& form, tk::PageControl& pages, QWidget* host);
    QWidget* focus_widget() const override;
    Qt::FocusPolicy focus_policy() const override { return Qt::TabFocus; }
    QWidget* child_host(const tk::Control& child) const override;
    void apply(tk::Prop p) override;
    QTabBar* tab_bar() const { return bar_; }

    // Called by a sheet's view as it is made, and whenever its tab changes.
    void add_sheet(TabSheetView& sheet);
    void refresh_tabs();

    // The person clicking the tab of that index.
    void choose(int index);
    // The person moving to the next (step 1) or previous (-1) tab open to choice, from the last
    // back to the first (Ctrl+Tab, Ctrl+PgDn); false when there is no other tab to go to.
    bool step(int step);

protected:
    bool on_event(QObject* watched, QEvent* event) override;

private:
    void show_active();
    tk::PageControl& pages_;
    QTabBar* bar_;
    QStackedWidget* stack_;
    std::vector<TabSheetView*> sheets_;
};

class TabSheetView : public ControlView {
public:
    TabSheetView(FormView& form, tk::TabSheet& sheet, QWidget* host, PageControlView* pages);
    QWidget* child_host(const tk::Control& child) const override;
    bool arranges_children() const override { return true; }
    void apply(tk::Prop p) override;
    tk::TabSheet& sheet() const { return sheet_; }

protected:
    bool on_event(QObject* watched, QEvent* event) override;

private:
    tk::TabSheet& sheet_;
    PageControlView* pages_;
};

} // namespace objv::shell::qt

/*
 * Shows a toolkit page control as a tab bar over a stack of sheet widgets, while the model decides
 * which page is active. Sheets add themselves when they are built, and from then on sheets_, the
 * tabs and the stack share one order. A click, an arrow key or a mnemonic on the bar is caught in
 * on_event and goes through choose to the model; show_active then copies the model's active page
 * back to the widgets. Sheets pass on changes of caption, visibility, enabling and hint through
 * refresh_tabs.
 */
#include "objv/shell/qt/page_control_view.hpp"

#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/menu_binding.hpp"
#include "objv/shell/qt/person_actions.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace objv::shell::qt {

PageControlView::PageControlView(FormView& form, tk::PageControl& pages, QWidget* host)
    : ControlView(form, pages, new QWidget(host)), pages_(pages) {
    auto* col = new QVBoxLayout(widget());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    bar_ = new QTabBar(widget());
    bar_->setObjectName(widget()->objectName() + "_tabs");
    bar_->setExpanding(false);
    bar_->setDrawBase(true);
    stack_ = new QStackedWidget(widget());
    stack_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    col->addWidget(bar_);
    col->addWidget(stack_, 1);
    hook().watch(bar_);
}

QWidget* PageControlView::focus_widget() const {
    return bar_;
}

QWidget* PageControlView::child_host(const tk::Control&) const {
    return stack_;
}

// Only the sheet's address is kept, so the sheet must stay alive while this view uses it. Its
// position in sheets_ serves as its tab index from here on, so the tab and the sheet have to be
// added together.
void PageControlView::add_sheet(TabSheetView& sheet) {
    sheets_.push_back(&sheet);
    {
        MirrorGuard guard;
        bar_->addTab(plain_caption(sheet.control().caption()));
        stack_->addWidget(sheet.widget());
    }
    refresh_tabs();
}

void PageControlView::refresh_tabs() {
    MirrorGuard guard;
    // Each tab has a mnemonic of its own, clear of the menu bar's letters.
    QString taken = control().form() ? menu_bar_letters(*control().form()) : QString();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const tk::Control& c = sheets_[i]->control();
        const int index = static_cast<int>(i);
        bar_->setTabText(index, with_mnemonic(plain_caption(c.caption()), taken));
        bar_->setTabEnabled(index, c.enabled());
        bar_->setTabVisible(index, c.visible());
        bar_->setTabToolTip(index, QString::fromStdString(c.hint()));
    }
    // A hidden tab bar does not ask its layout for room when its tabs change.
    bar_->setMinimumHeight(bar_->count() > 0 ? bar_->sizeHint().height() : 0);
    // Qt may move the current tab by itself when that tab is hidden or disabled above, so the
    // model's page is put back last.
    show_active();
}

// Leaves the bar and the stack as they are when the model's active page matches none of the
// sheets.
void PageControlView::show_active() {
    MirrorGuard guard;
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (&sheets_[i]->sheet() == pages_.active_page()) {
            bar_->setCurrentIndex(static_cast<int>(i));
            stack_->setCurrentWidget(sheets_[i]->widget());
        }
}

void PageControlView::apply(tk::Prop p) {
    ControlView::apply(p);
    if (!detached() && p == tk::Prop::ActivePage)
        show_active();
}

// Asks the model to change page, then shows whatever page the model ended on, so a refused change
// puts the old tab back. An index outside the sheets, such as the -1 that tabAt gives beside the
// tabs, is ignored.
void PageControlView::choose(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sheets_.size())
        return;
    tk::TabSheet& sheet = sheets_[static_cast<std::size_t>(index)]->sheet();
    act([&] {
        if (take_focus() && pages_.active_page() != &sheet)
            pages_.user_select(sheet);
    });
    // Handlers run by the page change may detach this view, so the widgets are touched only after
    // this check.
    if (!detached())
        show_active();
}

// Looks for the nearest enabled and visible tab in the given direction, wrapping round the ends.
// True means that one was found, even if choose then stays on the old page.
bool PageControlView::step(int step) {
    const int n = bar_->count();
    for (int k = 1; k < n; ++k) {
        // The second modulo turns a negative remainder into an index: with 4 tabs, the first one
        // current and step -1, -1 % 4 is -1, and adding 4 gives 3, the last tab.
        const int i = ((bar_->currentIndex() + step * k) % n + n) % n;
        if (bar_->isTabEnabled(i) && bar_->isTabVisible(i)) {
            choose(i);
            return true;
        }
    }
    return false;
}

bool PageControlView::on_event(QObject* watched, QEvent* event) {
    if (watched != bar_)
        return false;
    switch (event->type()) {
    case QEvent::Shortcut: {
        // A tab's mnemonic: the tab bar would switch by itself, past the model.
        const auto* e = static_cast<QShortcutEvent*>(event);
        for (int i = 0; i < bar_->count(); ++i)
            if (bar_->isTabEnabled(i) && bar_->isTabVisible(i) &&
                QKeySequence::mnemonic(bar_->tabText(i)) == e->key()) {
                choose(i);
                break;
            }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            choose(bar_->tabAt(e->position().toPoint()));
        return true;
    }
    // Swallowed so that the bar neither switches on the wheel nor handles the rest of a click
    // whose press it never saw.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right)
            return false;
        const int step = e->key() == Qt::Key_Left ? -1 : 1;
        // Unlike step, the arrows stop at the ends: from the first tab, Left starts at -1 and the
        // loop never runs. The key is consumed all the same.
        for (int i = bar_->currentIndex() + step; i >= 0 && i < bar_->count(); i += step)
            if (bar_->isTabEnabled(i) && bar_->isTabVisible(i)) {
                choose(i);
                break;
            }
        return true;
    }
    default:
        return false;
    }
}

// ---- sheets

TabSheetView::TabSheetView(FormView& form, tk::TabSheet& sheet, QWidget* host,
                           PageControlView* pages)
    : ControlView(form, sheet, new QWidget(host)), sheet_(sheet), pages_(pages) {
    hook().watch(widget());
    // Comes last because add_sheet reads this view's control, widget and sheet, which must be set
    // up by then.
    if (pages_)
        pages_->add_sheet(*this);
}

QWidget* TabSheetView::child_host(const tk::Control&) const {
    return widget();
}

void TabSheetView::apply(tk::Prop p) {
    // A sheet's visibility is its tab's; the stack shows the active sheet.
    if (p == tk::Prop::Visible || p == tk::Prop::Caption || p == tk::Prop::Enabled ||
        p == tk::Prop::Hint) {
        if (pages_)
            pages_->refresh_tabs();
        // The base class is not called for these properties, so the enabled state has to reach the
        // sheet's own widget here.
        if (p == tk::Prop::Enabled)
            widget()->setEnabled(control().enabled());
        return;
    }
    ControlView::apply(p);
}

// Arranges the sheet's content when it gets a new size or appears. False lets Qt carry on with the
// event.
bool TabSheetView::on_event(QObject* watched, QEvent* event) {
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        form_view().arrange(*this);
    return false;
}

} // namespace objv::shell::qt

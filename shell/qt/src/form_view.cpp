#include "objv/shell/qt/form_view.hpp"

#include "objv/shell/qt/align_layout.hpp"
#include "objv/shell/qt/menu_binding.hpp"
#include "objv/shell/qt/page_control_view.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/shell/qt/value_text.hpp"
#include "objv/shell/qt/view_factory.hpp"
#include "objv/toolkit/application.hpp"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace objv::shell::qt {

namespace {
// What a window frame takes from a form's outer bounds (title bar and borders).
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 30;
} // namespace

FormView::FormView(tk::Form& form, QWidget* parent) : QWidget(parent), form_(&form) {
    setObjectName(qstr(form.name()));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    building_ = true;
    for (const auto& c : form.controls())
        add_control(*c);
    building_ = false;
    rebuild_menus();

    subs_.push_back(form.observe_controls([this](tk::Form&, tk::Control& c) {
        add_control(c);
        if (c.kind() == tk::ControlKind::Menu || c.kind() == tk::ControlKind::MenuItem)
            rebuild_menus();
        refresh_tab_order();
    }));
    subs_.push_back(form.observe_focus([this](tk::Form&, tk::Control*, tk::Control*) {
        if (!PersonActions::running())
            sync_focus();
    }));
    subs_.push_back(form.observe([this](tk::Control&, tk::Prop p) {
        if (p == tk::Prop::Bounds)
            updateGeometry();
        if (on_form_changed)
            on_form_changed(p);
    }));
    subs_.push_back(PersonActions::after_action([this] { sync_focus(); }));

    resize(sizeHint());
    arrange_all();
    refresh_tab_order();
}

FormView::~FormView() {
    // Views first: they may still hold subscriptions on the model while it exists.
    subs_.clear();
    menus_.reset();
    views_.clear();
}

void FormView::add_control(tk::Control& c) {
    if (views_.count(&c))
        return;
    QWidget* host = host_for(c);
    if (!host)
        return;
    auto view = make_view(*this, c, host);
    if (!view)
        return;
    ControlView* raw = view.get();
    views_.emplace(&c, std::move(view));
    order_.push_back(raw);
    raw->start();
    if (!building_ && raw->widget())
        arrange_parent_of(*raw);
}

QWidget* FormView::host_for(const tk::Control& c) const {
    const tk::Control* parent = c.parent();
    if (!parent || parent == form_)
        return const_cast<FormView*>(this);
    ControlView* pv = view_of(parent);
    return pv ? pv->child_host(c) : nullptr;
}

ControlView* FormView::view_of(const tk::Control* c) const {
    auto it = views_.find(c);
    return it == views_.end() ? nullptr : it->second.get();
}

ControlView* FormView::view_named(std::string_view name) const {
    for (ControlView* v : order_)
        if (!v->detached() && v->control().name() == name)
            return v;
    return nullptr;
}

QWidget* FormView::widget_named(std::string_view name) const {
    ControlView* v = view_named(name);
    return v ? v->widget() : nullptr;
}

QSize FormView::sizeHint() const {
    if (!form_)
        return QWidget::sizeHint();
    const auto& b = form_->bounds();
    return QSize(std::max(120, b.width - kFrameWidth), std::max(60, b.height - kFrameHeight));
}

void FormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange_form();
}

void FormView::arrange_form() {
    if (building_ || !form_)
        return;
    // The form is not a view of its own: its children share this widget.
    std::vector<ControlView*> kids;
    for (tk::Control* c : form_->children())
        if (ControlView* v = view_of(c); v && v->widget() && v->widget()->parentWidget() == this)
            kids.push_back(v);
    arrange_children(kids, rect(), size() - sizeHint());
}

void FormView::arrange_all() {
    arrange_form();
    for (ControlView* v : order_)
        if (!v->detached())
            arrange(*v);
}

void FormView::arrange_parent_of(ControlView& child) {
    if (building_ || !form_)
        return;
    const tk::Control* parent = child.control().parent();
    if (!parent || parent == form_) {
        arrange_form();
        return;
    }
    if (ControlView* pv = view_of(parent))
        arrange(*pv);
}

void FormView::arrange(ControlView& container) {
    if (building_ || container.detached() || !container.arranges_children())
        return;
    std::vector<ControlView*> kids;
    for (tk::Control* c : container.control().children()) {
        ControlView* v = view_of(c);
        if (v && v->widget() && v->widget()->parentWidget() == container.child_host(*c))
            kids.push_back(v);
    }
    // How much larger than its bounds the container is shown (nothing for one without bounds).
    const auto& b = container.control().bounds();
    const QSize shown = container.widget() ? container.widget()->size() : QSize();
    const QSize grown(b.width > 0 ? shown.width() - b.width : 0,
                      b.height > 0 ? shown.height() - b.height : 0);
    arrange_children(kids, container.client_rect(), grown);
}

void FormView::refresh_tab_order() {
    if (building_ || !form_)
        return;
    QWidget* previous = nullptr;
    for (tk::Control* c : form_->tab_sequence()) {
        ControlView* v = view_of(c);
        QWidget* w = v ? v->focus_widget() : nullptr;
        if (!w)
            continue;
        if (previous && previous->window() == w->window())
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void FormView::sync_focus() {
    if (!form_ || tk::app().active_form() != form_)
        return;
    ControlView* v = view_of(form_->active_control());
    QWidget* target = v ? v->focus_widget() : nullptr;
    // With no control focused in the model, no control holds the Qt focus either (the window
    // itself does), so that the person's first click is a focus move of its own.
    if (!target || !target->isVisible())
        target = this;
    if (QApplication::focusWidget() == target)
        return;
    MirrorGuard guard;
    // As a tab would: an edit shows its text selected, so that typing replaces it.
    target->setFocus(Qt::TabFocusReason);
}

void FormView::person_focused(ControlView& view, Qt::FocusReason reason) {
    if (!form_ || PersonActions::running() || MirrorGuard::active())
        return;
    tk::Form& form = *form_;
    tk::Control& target = view.control();
    // Only a click or a mnemonic is the person moving the focus here (Tab goes through the
    // model: focusNextPrevChild). Qt moves it too when a window is restored, maximised, tiled or
    // brought forward, with any reason, Tab included: that runs no focus rule (each form keeps
    // its control), only the activate rule of a window that comes forward.
    const bool person_moved = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    const bool returning = tk::app().active_form() != &form;
    if (!person_moved && !returning) {
        // The Qt focus goes back where the model has it, once Qt has finished moving it.
        QTimer::singleShot(0, this, [this] { sync_focus(); });
        return;
    }
    PersonActions::run([&] {
        if (returning)
            tk::app().activate(form);
        if (person_moved && form.active_control() != &target)
            form.user_focus(target);
    });
}

bool FormView::focusNextPrevChild(bool next) {
    if (!form_)
        return QWidget::focusNextPrevChild(next);
    if (PersonActions::running())
        return true;
    tk::Form& form = *form_;
    PersonActions::run([&] {
        if (tk::app().active_form() != &form)
            tk::app().activate(form);
        form.user_tab(!next);
    });
    return true;
}

bool FormView::switch_page(int step) {
    if (!form_)
        return false;
    PageControlView* pages = nullptr;
    for (const tk::Control* c = form_->active_control(); c && !pages; c = c->parent())
        pages = dynamic_cast<PageControlView*>(view_of(c));
    for (std::size_t i = 0; i < order_.size() && !pages; ++i)
        if (auto* p = dynamic_cast<PageControlView*>(order_[i]);
            p && p->control().effectively_visible())
            pages = p;
    return pages && pages->step(step);
}

std::vector<QMenu*> FormView::menus() const {
    return menus_ ? menus_->menus() : std::vector<QMenu*>{};
}

void FormView::rebuild_menus() {
    if (!form_)
        return;
    menus_ = std::make_unique<MenuBinding>(*form_, this);
    if (on_menus_changed)
        on_menus_changed();
}

void FormView::detach() {
    if (!form_)
        return;
    for (ControlView* v : order_)
        v->detach();
    if (menus_)
        menus_->detach();
    subs_.clear();
    form_ = nullptr;
}

} // namespace objv::shell::qt

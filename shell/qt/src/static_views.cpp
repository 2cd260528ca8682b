/*
 * Shows toolkit labels, data-bound texts and containers as Qt widgets. Each view creates its
 * widget when built, and apply() then carries one changed property across after the base class has
 * handled it. Layout is left to the form view: labels ask it to arrange their parent when their
 * needed size may change, and containers ask it to arrange their children when resized or shown.
 */
#include "objv/shell/qt/static_views.hpp"

#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/value_text.hpp"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace objv::shell::qt {

// ---- labels

LabelView::LabelView(FormView& form, tk::Control& label, QWidget* host)
    : ControlView(form, label, new QLabel(host)), label_(static_cast<QLabel*>(widget())) {
    // A caption containing something like "<b>" is shown as typed instead of being read as rich
    // text.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void LabelView::apply(tk::Prop p) {
    ControlView::apply(p);
    if (p == tk::Prop::Caption) {
        label_->setText(plain_caption(control().caption()));
        // The new caption may need another size, and layout_size() is only taken into account when
        // the parent is arranged again.
        form_view().arrange_parent_of(*this);
    } else if (p == tk::Prop::Bold) {
        form_view().arrange_parent_of(*this);
    } else if (p == tk::Prop::Color) {
        // A label's colour is its text's.
        QPalette pal = label_->palette();
        const QColor c = qcolor(control().color());
        if (c.isValid())
            pal.setColor(QPalette::WindowText, c);
        label_->setPalette(pal);
    }
}

QSize LabelView::layout_size() const {
    // Labels size themselves to their caption: a bold caption is never cut.
    const QSize hint = label_->sizeHint();
    const auto& b = control().bounds();
    // The larger value wins on each side: a hint of 90 x 15 with bounds of 60 x 20 gives 90 x 20.
    return QSize(std::max(hint.width(), b.width), std::max(hint.height(), b.height));
}

// ---- data-aware text

DBTextView::DBTextView(FormView& form, tk::DBText& text, QWidget* host)
    : ControlView(form, text, new QLabel(host)), text_(text),
      label_(static_cast<QLabel*>(widget())) {
    label_->setTextFormat(Qt::PlainText);
    bind();
}

// Runs again whenever the data source changes. The old subscription is dropped first, so a former
// source no longer refreshes this label, and the text is shown even when there is no source.
void DBTextView::bind() {
    source_sub_.reset();
    if (tk::DataSource* ds = text_.data_source())
        source_sub_ = ds->observe([this](tk::DataSource&, tk::RecordSetEvent) {
            if (!detached())
                show_text();
        });
    show_text();
}

void DBTextView::show_text() {
    label_->setText(qstr(text_.text()));
}

void DBTextView::apply(tk::Prop p) {
    ControlView::apply(p);
    // The base class has had its turn; a detached view must not go on to read the control's text
    // or source.
    if (detached())
        return;
    if (p == tk::Prop::DataSource)
        bind();
    else if (p == tk::Prop::Text || p == tk::Prop::Custom)
        show_text();
}

// ---- containers

namespace {
QWidget* make_container(tk::Control& c, QWidget* host) {
    if (c.kind() == tk::ControlKind::GroupBox)
        return new QGroupBox(host);
    auto* frame = new QFrame(host);
    if (c.kind() == tk::ControlKind::Panel)
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    else
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return frame;
}
} // namespace

ContainerView::ContainerView(FormView& form, tk::Control& container, QWidget* host)
    : ControlView(form, container, make_container(container, host)),
      group_(qobject_cast<QGroupBox*>(widget())) {
    // Needed for on_event() to hear of the widget's resizes and shows.
    hook().watch(widget());
}

QWidget* ContainerView::child_host(const tk::Control&) const {
    return widget();
}

// The area left for aligned children. A 200 x 100 group box with a font 16 pixels high gives 196 x
// 82, starting at (2, 16); other containers lose only their frame width on each side.
QRect ContainerView::client_rect() const {
    QRect r = widget()->rect();
    if (group_) {
        // Aligned children stay below the caption of a group box.
        const int title = group_->fontMetrics().height();
        return r.adjusted(2, title, -2, -2);
    }
    auto* frame = qobject_cast<QFrame*>(widget());
    const int w = frame ? frame->frameWidth() : 0;
    return r.adjusted(w, w, -w, -w);
}

QSize ContainerView::natural_size() const {
    // A container left without a size is as large as what it holds.
    int right = 0, bottom = 0;
    for (const tk::Control* c : control().children()) {
        const ControlView* v = form_view().view_of(c);
        if (!v || !c->visible())
            continue;
        const auto& b = c->bounds();
        // The view's layout size counts, not the control's bounds, so a label grown to fit its
        // caption is fully covered.
        const QSize s = v->layout_size();
        right = std::max(right, b.left + s.width());
        bottom = std::max(bottom, b.top + s.height());
    }
    // One child at (10, 5) sized 50 x 20 gives 64 x 29; with no visible children the result is 4 x
    // 4.
    return QSize(right + 4, bottom + 4);
}

void ContainerView::apply(tk::Prop p) {
    ControlView::apply(p);
    if (p == tk::Prop::Caption && group_)
        group_->setTitle(plain_caption(control().caption()));
    if (p == tk::Prop::Color) {
        // Containers paint their own face; inputs inside keep their own colours.
        const QColor c = qcolor(control().color());
        // Qt paints the palette's window colour behind a child widget only with this on; without a
        // valid colour it is turned off and the parent shows through.
        widget()->setAutoFillBackground(c.isValid());
        if (c.isValid()) {
            QPalette pal = widget()->palette();
            pal.setColor(QPalette::Window, c);
            widget()->setPalette(pal);
        }
    }
}

bool ContainerView::on_event(QObject* watched, QEvent* event) {
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        form_view().arrange(*this);
    return false;
}

} // namespace objv::shell::qt

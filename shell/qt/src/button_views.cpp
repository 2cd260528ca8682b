#include "objv/shell/qt/button_views.hpp"

#include "objv/host/lookup_button.hpp"
#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/glyphs.hpp"
#include "objv/shell/qt/value_text.hpp"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace objv::shell::qt {

// ---- tool buttons

ButtonView::ButtonView(FormView& form, tk::Button& button, QWidget* host)
    : ControlView(form, button, new QToolButton(host)), button_(button),
      tool_(static_cast<QToolButton*>(widget())) {
    tool_->setAutoRaise(true);
    tool_->setIconSize(QSize(16, 16));
    QObject::connect(tool_, &QToolButton::clicked, tool_, [this] {
        act([this] {
            // A button that takes the focus (a dialog's) gets it before it acts.
            if (button_.focusable_kind() && !take_focus())
                return;
            // Reached only with the focus in place where the button needs it; when the model
            // refuses the move, the click is dropped.
            button_.user_click();
        });
    });
}

void ButtonView::apply(tk::Prop p) {
    ControlView::apply(p);
    if (detached())
        return;
    if (p == tk::Prop::Glyph || p == tk::Prop::Caption || p == tk::Prop::Hint)
        refresh_picture();
}

// A known picture wins over the caption, and the caption over a letter: with neither, the hint
// "Excluir" gives glyph_icon the letter E, and no hint gives '?'. Everything is worked out anew on
// each call, so the order in which glyph, caption and hint change does not matter.
void ButtonView::refresh_picture() {
    // The picture named by the button, else the host's picture of its kind or name.
    std::string name = button_.glyph();
    if (name.empty())
        name = dynamic_cast<host::TBtnPesquisa*>(&button_) ? "lookup" : button_.name();
    const QString caption = plain_caption(button_.caption());
    if (has_glyph(name)) {
        tool_->setIcon(glyph_icon(name));
        tool_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else if (!caption.isEmpty()) {
        tool_->setIcon(QIcon());
        tool_->setText(caption);
        tool_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        const QString hint = qstr(button_.hint());
        tool_->setIcon(glyph_icon(name, hint.isEmpty() ? QChar(u'?') : hint.at(0)));
        tool_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // The caption names the button for accessibility and tests even when a picture shows.
    tool_->setText(caption.isEmpty() ? qstr(button_.hint()) : caption);
}

// ---- radio buttons and check boxes

namespace {
QAbstractButton* make_checkable(tk::Control& c, QWidget* host) {
    if (c.kind() == tk::ControlKind::RadioButton) {
        auto* r = new QRadioButton(host);
        r->setAutoExclusive(false); // the model unchecks the siblings itself
        return r;
    }
    return new QCheckBox(host);
}

// The radio buttons beside `r` in its group, in tab order.
std::vector<tk::RadioButton*> radio_group(tk::RadioButton& r) {
    std::vector<tk::RadioButton*> out;
    if (!r.parent())
        return {&r};
    for (tk::Control* c : r.parent()->children())
        if (auto* b = dynamic_cast<tk::RadioButton*>(c))
            out.push_back(b);
    std::stable_sort(out.begin(), out.end(),
                     [](const tk::RadioButton* a, const tk::RadioButton* b) {
                         return a->tab_order() < b->tab_order();
                     });
    return out;
}

// The lookup button of the group a control stands in (the destination's "Lista" and its
// list), when it can be clicked.
host::TBtnPesquisa* group_lookup(const tk::Control& c) {
    if (!c.parent())
        return nullptr;
    for (tk::Control* sibling : c.parent()->children())
        if (auto* b = dynamic_cast<host::TBtnPesquisa*>(sibling); b && b->effectively_enabled())
            return b;
    return nullptr;
}
} // namespace

CheckableView::CheckableView(FormView& form, tk::Control& control, QWidget* host)
    : ControlView(form, control, make_checkable(control, host)),
      button_(static_cast<QAbstractButton*>(widget())) {
    // start() watches only a widget that can take the focus; clicks are needed from the others
    // too.
    hook().watch(button_);
}

bool CheckableView::checked() const {
    if (auto* r = dynamic_cast<tk::RadioButton*>(&control()))
        return r->checked();
    if (auto* c = dynamic_cast<tk::CheckBox*>(&control()))
        return c->checked();
    return false;
}

void CheckableView::apply(tk::Prop p) {
    ControlView::apply(p);
    if (detached())
        return;
    if (p == tk::Prop::Caption)
        button_->setText(qstr(control().caption()));
    else if (p == tk::Prop::Checked)
        button_->setChecked(checked());
}

// The model may refuse the click or set the state back, so the mark is read from the model
// afterwards instead of being flipped here. The action can also detach the view, and then the
// widget is left alone.
void CheckableView::click() {
    act([this] {
        if (auto* r = dynamic_cast<tk::RadioButton*>(&control()))
            r->user_click();
        else if (auto* c = dynamic_cast<tk::CheckBox*>(&control()))
            c->user_click();
    });
    if (!detached())
        button_->setChecked(checked());
}

bool CheckableView::key_press(QKeyEvent& e) {
    const int key = e.key();
    const auto mods = e.modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Space && mods == Qt::NoModifier) {
        click();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier &&
        form_view().enter_moves_focus()) {
        // As in an edit: Enter goes on to the next field.
        tk::Form* form = control().form();
        act([form] { form->user_tab(false); });
        return true;
    }
    if (key == Qt::Key_Down && mods == Qt::AltModifier) {
        // The group's list, from the keyboard, as Alt+Down opens a field's lookup.
        if (host::TBtnPesquisa* b = group_lookup(control()))
            act([b] { b->user_click(); });
        return true;
    }
    auto* radio = dynamic_cast<tk::RadioButton*>(&control());
    const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    const bool on = key == Qt::Key_Down || key == Qt::Key_Right;
    if (!radio || mods != Qt::NoModifier || !(back || on))
        return false;
    // The arrows choose the next radio button of the group as they move onto it (a click on it),
    // round from the last to the first.
    const auto group = radio_group(*radio);
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    const auto at = std::find(group.begin(), group.end(), radio) - group.begin();
    for (std::ptrdiff_t k = 1; k < n; ++k) {
        tk::RadioButton* next =
            group[static_cast<std::size_t>(((at + (back ? -k : k)) % n + n) % n)];
        if (next->effectively_enabled() && next->effectively_visible()) {
            act([next] { next->user_click(); });
            break;
        }
    }
    return true;
}

bool CheckableView::on_event(QObject* watched, QEvent* event) {
    if (watched != button_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The press only marks the click; the focus move belongs to the model's click.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        if (button_->rect().contains(e->position().toPoint()))
            click();
        return true;
    }
    case QEvent::KeyPress:
        return key_press(*static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    default:
        return false;
    }
}

} // namespace objv::shell::qt

#include "objv/shell/qt/edit_view.hpp"

#include "objv/host/lookup_button.hpp"

#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/key_codes.hpp"
#include "objv/shell/qt/value_text.hpp"
#include "objv/toolkit/edit_mask.hpp"
#include "objv/toolkit/form.hpp"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace objv::shell::qt {

EditView::EditView(FormView& form, tk::Edit& edit, QWidget* host)
    : EditView(form, edit, new QLineEdit(host), nullptr) {}

EditView::EditView(FormView& form, tk::Edit& edit, QWidget* widget, QLineEdit* line)
    : ControlView(form, edit, widget), edit_(edit), line_(line) {
    if (!line_)
        line_ = qobject_cast<QLineEdit*>(widget) ? qobject_cast<QLineEdit*>(widget)
                                                 : widget->findChild<QLineEdit*>();
    set_up();
}

void EditView::set_up() {
    // Nothing reaches the text except through the model: no context menu (paste, undo), no drops.
    line_->setContextMenuPolicy(Qt::NoContextMenu);
    line_->setAcceptDrops(false);
    line_->setObjectName(qstr(edit_.name()));
    hook().watch(line_);
}

QWidget* EditView::focus_widget() const {
    return line_;
}

bool EditView::all_selected() const {
    return line_->hasSelectedText() && line_->selectedText() == line_->text();
}

void EditView::show_text() {
    const std::string& stored = edit_.text();
    QString shown = qstr(edit_.mask().empty() ? stored : edit_.mask().display(stored));
    // Blank positions at the end of a mask look the same as no text; leaving them out keeps the
    // caret after the last entered character and a selection on what was typed.
    if (!edit_.mask().empty())
        while (!shown.isEmpty() && shown.back() == u' ')
            shown.chop(1);
    if (line_->text() != shown)
        line_->setText(shown);
    line_->setCursorPosition(static_cast<int>(shown.size()));
}

void EditView::apply(tk::Prop p) {
    ControlView::apply(p);
    if (detached())
        return;
    switch (p) {
    case tk::Prop::Text:
    case tk::Prop::Mask:
        show_text();
        break;
    case tk::Prop::ReadOnly:
        line_->setReadOnly(edit_.read_only());
        break;
    case tk::Prop::Color:
        if (line_ != widget())
            set_background(*line_, edit_.color());
        break;
    case tk::Prop::Bold:
        if (line_ != widget())
            set_bold(*line_, edit_.bold());
        break;
    case tk::Prop::Hint:
        line_->setToolTip(qstr(edit_.hint()));
        break;
    default:
        break;
    }
}

void EditView::type_text(const QString& text) {
    const bool replace = all_selected();
    const std::u32string chars = text.toStdU32String();
    act([&] {
        // Typing happens in the focused control: a click that was refused types nothing.
        if (!take_focus())
            return;
        bool first = true;
        for (char32_t ch : chars) {
            if (first && replace)
                edit_.user_type(tk::u32_to_utf8(ch));
            else
                edit_.user_key(ch);
            first = false;
        }
        if (chars.empty() && replace)
            edit_.user_type("");
    });
    if (!detached())
        show_text();
}

bool EditView::key_press(QKeyEvent& e) {
    const int key = e.key();
    const auto mods = e.modifiers();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false; // the form moves the focus
    if ((mods & Qt::ControlModifier) && key == Qt::Key_V) {
        type_text(QApplication::clipboard()->text().remove(u'\n').remove(u'\r'));
        return true;
    }
    if ((mods & Qt::ControlModifier) && (key == Qt::Key_A || key == Qt::Key_C))
        return false; // selecting and copying leave the text alone
    if (mods == Qt::AltModifier && key == Qt::Key_Down) {
        // The lookup button of this field, from the keyboard.
        tk::Form* form = edit_.form();
        for (const auto& c : form->controls())
            if (auto* b = dynamic_cast<host::TBtnPesquisa*>(c.get());
                b && b->Associate == &edit_ && b->effectively_enabled()) {
                act([b] { b->user_click(); });
                break;
            }
        return true;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
        // A shortcut the menus did not take: the form looks for a menu item that has it.
        if (const int code = shortcut_code(e)) {
            tk::Form* form = edit_.form();
            act([form, code] { form->user_shortcut(code); });
        }
        return true;
    }
    switch (key) {
    case Qt::Key_Backspace: {
        const bool replace = all_selected();
        act([&] {
            if (take_focus())
                replace ? edit_.user_type("") : (void)edit_.user_key(U'\b');
        });
        if (!detached())
            show_text();
        return true;
    }
    case Qt::Key_Delete:
        if (all_selected())
            type_text(QString());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return false; // the caret and the selection are the widget's
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As in the back-office systems planners know: Enter goes on to the next field.
        if (form_view().enter_moves_focus() && mods == Qt::NoModifier) {
            tk::Form* form = edit_.form();
            act([form] { form->user_tab(false); });
            return true;
        }
        e.ignore();
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        e.ignore();
        return false;
    default:
        break;
    }
    const QString text = e.text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        type_text(text);
        return true;
    }
    // Function keys and the like go on to the shortcuts and the form.
    return key >= Qt::Key_F1 && key <= Qt::Key_F35 ? false : true;
}

bool EditView::on_event(QObject* watched, QEvent* event) {
    if (watched != line_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return key_press(*static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        // Composed characters (dead keys, input methods) arrive here instead of key presses.
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (!im->commitString().isEmpty())
            type_text(im->commitString());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection: not through the model, so not at all.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    default:
        return false;
    }
}

} // namespace objv::shell::qt

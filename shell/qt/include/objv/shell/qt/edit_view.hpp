// Text edits: the line edit shows the model's text (through its mask), and every key the person
// types goes to the edit's user_key, so that the key filter, the mask and the maximum length
// decide; the text shown afterwards is the model's.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/edit.hpp"

class QLineEdit;
class QKeyEvent;

namespace objv::shell::qt {

class EditView : public ControlView {
public:
    EditView(FormView& form, tk::Edit& edit, QWidget* host);
    QWidget* focus_widget() const override;
    void apply(tk::Prop p) override;
    QLineEdit* line_edit() const { return line_; }

protected:
    // For composite widgets (the date editor): `widget` holds `line`.
    EditView(FormView& form, tk::Edit& edit, QWidget* widget, QLineEdit* line);
    bool on_event(QObject* watched, QEvent* event) override;
    // Types the characters as the person would, replacing the text when it is all selected.
    void type_text(const QString& text);
    // Shows the model's text; the caret goes after the last entered character.
    virtual void show_text();
    tk::Edit& edit() const { return edit_; }

private:
    void set_up();
    bool key_press(QKeyEvent& e);
    bool all_selected() const;
    tk::Edit& edit_;
    QLineEdit* line_;
};

} // namespace objv::shell::qt

// Matrices: a table view over the matrix control, with a total column and row, and the weekly
// subtotal columns the control asks for. Every key and click goes to the control's user_*
// operations, so both shells edit alike: arrows, Tab, Enter, Home/End (with Ctrl and Shift),
// Delete, Ctrl+C and Ctrl+V through the clipboard as tab-separated text, Ctrl+Z and Ctrl+Y. A key
// that types opens an editor over the cell holding that key; Enter or Tab types it over the cell
// and moves on, Esc drops it. Closed columns are greyed, changed cells bold and blue, the block
// highlighted.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/matrix.hpp"

class QLineEdit;
class QTableView;
class QKeyEvent;

namespace objv::shell::qt {

class MatrixTableModel;

class MatrixView : public ControlView {
public:
    MatrixView(FormView& form, tk::Matrix& matrix, QWidget* host);
    ~MatrixView() override;
    Qt::FocusPolicy focus_policy() const override { return Qt::StrongFocus; }
    void apply(tk::Prop p) override;
    void detach() override;

    QTableView* table() const { return table_; }
    // The open cell editor, or null.
    QLineEdit* editor() const { return editor_; }
    // The view's row and column of a cell of the matrix.
    int view_column(int col) const;

protected:
    bool on_event(QObject* watched, QEvent* event) override;

private:
    bool key_press(QKeyEvent& e);
    void open_editor(const QString& text);
    // Types the editor's text over the cursor's cell; false when refused (the editor stays).
    bool commit_editor();
    void close_editor();
    void show_cursor();
    void run(const std::function<void(tk::Matrix&)>& action);

    tk::Matrix& matrix_;
    QTableView* table_;
    MatrixTableModel* model_;
    QLineEdit* editor_ = nullptr;
};

} // namespace objv::shell::qt

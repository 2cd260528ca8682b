// Grids: a table view over the grid's model. Typing, moving between cells and the record keys go
// to the grid's user_* operations: Insert (or Down on the last row) appends, Enter posts, Esc
// cancels, Ctrl+Delete deletes after the grid's confirmation, and moving to another column runs
// the column-exit rule, which may refuse. The ellipsis button stands in the current cell of a
// column that asks for one. The current cell stays highlighted while the grid has no focus.
#pragma once

#include "objv/shell/qt/control_view.hpp"
#include "objv/toolkit/grid.hpp"

class QLabel;
class QTableView;
class QToolButton;
class QKeyEvent;
class QMouseEvent;

namespace objv::shell::qt {

class GridModel;

class GridView : public ControlView {
public:
    GridView(FormView& form, tk::Grid& grid, QWidget* host);
    ~GridView() override;
    Qt::FocusPolicy focus_policy() const override { return Qt::TabFocus; }
    void apply(tk::Prop p) override;
    void detach() override;

    QTableView* table() const { return table_; }
    GridModel* model() const { return model_; }
    // The ellipsis button of the current cell (hidden where the column has none).
    QToolButton* ellipsis_button() const { return ellipsis_; }
    // The line under the rows with the totals (hidden for a grid with nothing to sum).
    QLabel* footer() const { return footer_; }

protected:
    bool on_event(QObject* watched, QEvent* event) override;

private:
    void bind_source();
    // The model again; with `column_widths` also the columns' own widths.
    void reload(bool column_widths);
    void fit_titles();
    void show_footer();
    void on_record_event(tk::RecordSetEvent e);
    void show_current();
    void place_ellipsis();
    bool key_press(QKeyEvent& e);
    bool mouse_press(QMouseEvent& e);
    // Runs a grid operation as the person, with the focus moved into the grid first.
    void grid_action(const std::function<void(tk::Grid&)>& action);
    int next_column(int from, int step) const;

    tk::Grid& grid_;
    QTableView* table_;
    GridModel* model_;
    QToolButton* ellipsis_;
    QLabel* footer_;
    tk::Subscription source_sub_;
};

} // namespace objv::shell::qt

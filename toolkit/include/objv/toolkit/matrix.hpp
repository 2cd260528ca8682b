// A matrix of amounts edited like a spreadsheet: the model behind the sheet screen's stores × days.
//
// Cells hold an amount in whole cents or nothing. What was loaded is kept beside what the person
// made of it, so a cell is marked changed exactly while the two differ (undoing back to the loaded
// value clears the mark) and the changes can be handed out for saving.
//
// Moving: a cursor and an anchor; the selection is the block between them. Every move without
// Shift drops the block (the anchor follows the cursor); with Shift the anchor stays. Arrows move a
// cell, stopping at the edges; Ctrl+arrow jumps as spreadsheets do: from a filled cell whose
// neighbour is filled, to the last filled cell of that run; otherwise to the next filled cell, or
// to the edge. Home and End go to the first and last column of the row, with Ctrl to the first
// and last cell. Tab moves right and wraps to the next row's first cell (Shift+Tab the other way);
// Enter moves down (Shift+Enter up); neither extends the block.
//
// Editing: each change below is one step of undo, refused whole or done whole. A refusal is a
// sentence for the person that names the cell (through `cell_name`) and changes nothing.
// - type_over(): the text read in the process's number form (tk::read_typed_number) replaces the
//   cursor's cell; "" clears it. Negative amounts are refused.
// - clear_selection(): Delete; empties every cell of the block.
// - copy_selection() / paste(): the block as tab-separated lines, the form spreadsheet programs
//   put on the clipboard. A paste starts at the block's top-left cell; a single value fills the
//   whole block. A paste that runs past the last row or column, or holds a text that is not an
//   amount, is refused. Empty fields clear their cells.
// - adjust_percent(): every filled cell of the block × (1 + p/100), to the cent.
// - adjust_to_total(): the block's open cells (closed columns are left alone) take `total`,
//   spread by their current values as weights (equally when all are empty or zero), to the cent,
//   so that they add up to it exactly.
// undo() and redo() walk the steps since the last mark_saved(); a new step drops what was undone.
#pragma once

#include "objv/toolkit/control.hpp"
#include "objv/toolkit/observer.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::tk {

using Cents = std::optional<long long>;

struct CellPos {
    int row = 0, col = 0;
    bool operator==(const CellPos&) const = default;
};

// The block between two corners, both included.
struct CellBlock {
    int top = 0, left = 0, bottom = 0, right = 0;
    int rows() const { return bottom - top + 1; }
    int cols() const { return right - left + 1; }
    bool contains(CellPos p) const {
        return p.row >= top && p.row <= bottom && p.col >= left && p.col <= right;
    }
    bool operator==(const CellBlock&) const = default;
};

enum class MatrixKey { Up, Down, Left, Right, Home, End, Tab, Enter };

// One cell that differs from what was loaded.
struct CellChange {
    CellPos pos;
    Cents loaded, now;
    bool operator==(const CellChange&) const = default;
};

// What the observers hear: values (some cells changed), the cursor or block moved, or the whole
// matrix was loaded again.
enum class MatrixEvent { Values, Selection, Loaded };

class MatrixModel {
public:
    MatrixModel() = default;

    // Replaces everything: the size, the cells as loaded (row-major, rows × cols), no closed
    // columns, the cursor on the first cell, no steps to undo.
    void load(int rows, int cols, std::vector<Cents> cells);
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    Cents value(CellPos p) const { return cells_[index(p)]; }
    Cents loaded_value(CellPos p) const { return loaded_[index(p)]; }
    bool changed(CellPos p) const { return value(p) != loaded_value(p); }
    // Every changed cell, row by row.
    std::vector<CellChange> changes() const;

    // A closed column is shown greyed and takes no share of a total spread.
    void set_column_closed(int col, bool closed);
    bool column_closed(int col) const { return closed_[static_cast<std::size_t>(col)]; }

    long long row_total(int row) const;
    long long col_total(int col) const;
    long long total() const;
    // The row's cells from column `first` to `last`, both included (a week's subtotal).
    long long row_span_total(int row, int first, int last) const;

    CellPos cursor() const { return cursor_; }
    CellPos anchor() const { return anchor_; }
    CellBlock selection() const;
    // The code (or a click) puts the cursor; with `extend` the anchor stays. Clamped to the
    // matrix.
    void select(CellPos p, bool extend = false);
    void select_block(CellBlock b);
    void key(MatrixKey k, bool shift = false, bool ctrl = false);

    [[nodiscard]] std::string type_over(std::string_view text);
    void clear_selection();
    std::string copy_selection() const;
    [[nodiscard]] std::string paste(std::string_view tsv);
    [[nodiscard]] std::string adjust_percent(double percent);
    [[nodiscard]] std::string adjust_to_total(long long total_cents);

    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < steps_.size(); }
    bool undo();
    bool redo();
    // What is shown now becomes what was loaded: no marks, nothing to undo.
    void mark_saved();
    // The cells as stored now (row-major, the same size) become what was loaded; with
    // `keep_changes` a changed cell keeps the person's value (marked if it still differs), every
    // other cell takes the stored one. Nothing is left to undo: the steps were taken against
    // values that are gone.
    void rebase(std::vector<Cents> stored, bool keep_changes);

    // How a refusal names a cell; "linha 2, coluna 5" unless the screen says better.
    std::function<std::string(CellPos)> cell_name;

    [[nodiscard]] Subscription observe(std::function<void(MatrixEvent)> cb) {
        return observers_.subscribe(std::move(cb));
    }

private:
    struct Edit {
        std::size_t index;
        Cents before, after;
    };
    using Step = std::vector<Edit>;

    std::size_t index(CellPos p) const {
        return static_cast<std::size_t>(p.row) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(p.col);
    }
    std::string name_of(CellPos p) const;
    CellPos clamp(CellPos p) const;
    CellPos jump(CellPos from, int drow, int dcol) const;
    void move(CellPos to, bool extend);
    // Applies the new values as one step (cells whose value stays are left out).
    void apply(std::vector<std::pair<std::size_t, Cents>> values);

    int rows_ = 0, cols_ = 0;
    std::vector<Cents> cells_, loaded_;
    std::vector<bool> closed_;
    CellPos cursor_, anchor_;
    std::vector<Step> steps_;
    std::size_t done_ = 0;
    ObserverList<MatrixEvent> observers_;
};

// The matrix as a control on a form, for both shells: titles of its rows and columns, the
// person's actions, and where a refusal goes. Every change of the model is told to the
// control's observers: Prop::Custom for values, Prop::SelectedCell for the cursor and block,
// Prop::Columns for titles and a new load.
class Matrix : public Control {
public:
    Matrix(Form* f, std::string name, Control* parent);

    MatrixModel& model() { return model_; }
    const MatrixModel& model() const { return model_; }

    const std::vector<std::string>& row_titles() const { return row_titles_; }
    const std::vector<std::string>& col_titles() const { return col_titles_; }
    void set_titles(std::vector<std::string> rows, std::vector<std::string> cols);
    // The columns after which a subtotal of the columns since the previous one is shown (the
    // weeks of a month); empty for none. The last group runs to the last column.
    const std::vector<int>& subtotal_after() const { return subtotal_after_; }
    void set_subtotal_after(std::vector<int> cols);
    // Read-only columns shown after the totals, a text per row and column (`cells[row][col]`):
    // figures a screen puts beside each row. Empty for none.
    const std::vector<std::string>& side_titles() const { return side_titles_; }
    const std::vector<std::vector<std::string>>& side_cells() const { return side_cells_; }
    void set_side_columns(std::vector<std::string> titles,
                          std::vector<std::vector<std::string>> cells);

    // The person's actions; a refused one goes to on_refused and changes nothing.
    void user_key(MatrixKey k, bool shift = false, bool ctrl = false) {
        model_.key(k, shift, ctrl);
    }
    void user_type(std::string_view text) { refuse(model_.type_over(text)); }
    void user_delete() { model_.clear_selection(); }
    std::string user_copy() const { return model_.copy_selection(); }
    void user_paste(std::string_view text) { refuse(model_.paste(text)); }
    void user_undo() { model_.undo(); }
    void user_redo() { model_.redo(); }

    // Shows a refusal (the screen sets it to its error message); without it a refusal throws
    // std::runtime_error.
    std::function<void(Matrix&, const std::string&)> on_refused;

    bool focusable_kind() const override { return true; }

private:
    void refuse(const std::string& why);
    MatrixModel model_;
    std::vector<std::string> row_titles_, col_titles_;
    std::vector<int> subtotal_after_;
    std::vector<std::string> side_titles_;
    std::vector<std::vector<std::string>> side_cells_;
    Subscription model_sub_;
};

} // namespace objv::tk

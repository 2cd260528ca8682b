/*
 * Holds a table of optional amounts in cents, with a cursor, a selected block, undo steps and
 * tab-separated copy and paste, and a control that passes its events on as property changes.
 * Typed, pasted and computed values are first gathered as pairs of index and value; apply then
 * writes them as one undo step, so refused input changes no cell. The edits that can refuse return
 * a sentence, empty on success, which Matrix::refuse can hand on. loaded_ is the baseline that
 * changes are measured against; load, mark_saved and rebase replace it and clear the undo steps.
 */
#include "objv/toolkit/matrix.hpp"

#include "objv/toolkit/number_entry.hpp"
#include "objv/wire/cents.hpp"
#include "objv/wire/number_text.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace objv::tk {

namespace {

// The lines of a tab-separated text, each split into its fields. The final line break that
// spreadsheet programs add is no row of its own; a "\r" before a line break is dropped.
std::vector<std::vector<std::string_view>> split_tsv(std::string_view text) {
    // The fields are views into text and last only as long as it does. "1\t2\r\n\n5\n" gives three
    // lines: "1" and "2", one empty field, and "5".
    std::vector<std::vector<std::string_view>> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a break. Without this test npos + 1 would wrap to 0 and the loop
        // would read the same line forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> fields;
        for (;;) {
            const auto tab = line.find('\t');
            fields.push_back(line.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            line = line.substr(tab + 1);
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

// An empty text counts as blank too. read_amount takes a blank as an order to empty the cell, not
// as an error.
bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

// The signs are tested before the casts, which would turn a negative count into a huge one. Zero
// rows or columns are accepted with an empty list, which is why the editing methods test for an
// empty matrix.
void MatrixModel::load(int rows, int cols, std::vector<Cents> cells) {
    if (rows < 0 || cols < 0 ||
        cells.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
        throw std::invalid_argument("matrix: cells do not match rows × cols");
    rows_ = rows;
    cols_ = cols;
    // Copied before cells is moved from on the next line; in the other order the baseline would be
    // lost.
    loaded_ = cells;
    cells_ = std::move(cells);
    closed_.assign(static_cast<std::size_t>(cols), false);
    cursor_ = anchor_ = {};
    steps_.clear();
    done_ = 0;
    observers_.notify(MatrixEvent::Loaded);
}

// Goes row by row, left to right, and pairs the loaded amount with the present one. Either may be
// empty, which is not the same as zero.
std::vector<CellChange> MatrixModel::changes() const {
    std::vector<CellChange> out;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (changed({r, c}))
                out.push_back({{r, c}, loaded_value({r, c}), value({r, c})});
    return out;
}

// Changes no amount; adjust_to_total reads the flag to leave the column out of its distribution.
// load opens all columns again.
void MatrixModel::set_column_closed(int col, bool closed) {
    closed_.at(static_cast<std::size_t>(col)) = closed;
    observers_.notify(MatrixEvent::Values);
}

// Both ends are included and cut to the matrix: with five columns, -1 to 9 sums columns 0 to 4. A
// span with first after last gives 0, and empty cells add nothing.
long long MatrixModel::row_span_total(int row, int first, int last) const {
    long long sum = 0;
    for (int c = std::max(first, 0); c <= std::min(last, cols_ - 1); ++c)
        sum += value({row, c}).value_or(0);
    return sum;
}

long long MatrixModel::row_total(int row) const {
    return row_span_total(row, 0, cols_ - 1);
}

long long MatrixModel::col_total(int col) const {
    long long sum = 0;
    for (int r = 0; r < rows_; ++r)
        sum += value({r, col}).value_or(0);
    return sum;
}

long long MatrixModel::total() const {
    long long sum = 0;
    for (const auto& v : cells_)
        sum += v.value_or(0);
    return sum;
}

// The cursor may lie on any side of the anchor. Anchor (4, 1) and cursor (2, 3) give rows 2 to 4
// and columns 1 to 3, all ends included.
CellBlock MatrixModel::selection() const {
    return {std::min(cursor_.row, anchor_.row), std::min(cursor_.col, anchor_.col),
            std::max(cursor_.row, anchor_.row), std::max(cursor_.col, anchor_.col)};
}

// The inner max keeps the upper bound from falling to -1 in an empty matrix, where std::clamp
// would be undefined. The result is then (0, 0), which is no real cell.
CellPos MatrixModel::clamp(CellPos p) const {
    return {std::clamp(p.row, 0, std::max(rows_ - 1, 0)),
            std::clamp(p.col, 0, std::max(cols_ - 1, 0))};
}

// Without extend the anchor follows the cursor and the block shrinks to one cell. Observers hear
// nothing when neither moves, as with Up in the top row and a single cell selected.
void MatrixModel::move(CellPos to, bool extend) {
    to = clamp(to);
    const CellPos anchor = extend ? anchor_ : to;
    if (to == cursor_ && anchor == anchor_)
        return;
    cursor_ = to;
    anchor_ = anchor;
    observers_.notify(MatrixEvent::Selection);
}

void MatrixModel::select(CellPos p, bool extend) {
    move(p, extend);
}

// Leaves the anchor at the top left and the cursor at the bottom right. Observers may be told
// twice, the first time with only the top left cell selected.
void MatrixModel::select_block(CellBlock b) {
    move({b.top, b.left}, false);
    move({b.bottom, b.right}, true);
}

// With columns 0 to 2 and 5 filled out of seven, a jump right goes from 0 to 2, from 2 to 5, and
// from 5 to the edge at 6. The step must not be zero in both directions, or the loop along filled
// cells would never end.
CellPos MatrixModel::jump(CellPos from, int drow, int dcol) const {
    const auto inside = [this](CellPos p) {
        return p.row >= 0 && p.row < rows_ && p.col >= 0 && p.col < cols_;
    };
    const auto filled = [this](CellPos p) { return value(p).has_value(); };
    CellPos next{from.row + drow, from.col + dcol};
    if (!inside(next))
        return from;
    if (filled(from) && filled(next)) {
        // Along the run of filled cells to its last one.
        while (inside({next.row + drow, next.col + dcol}) &&
               filled({next.row + drow, next.col + dcol}))
            next = {next.row + drow, next.col + dcol};
        return next;
    }
    // Over the empty cells to the next filled one, or to the edge.
    while (!filled(next) && inside({next.row + drow, next.col + dcol}))
        next = {next.row + drow, next.col + dcol};
    return next;
}

void MatrixModel::key(MatrixKey k, bool shift, bool ctrl) {
    // Tab divides by cols_ and needs a last cell, so an empty matrix has to stop here. The other
    // cases need no edge tests, since move clamps.
    if (rows_ == 0 || cols_ == 0)
        return;
    const CellPos at = cursor_;
    switch (k) {
    case MatrixKey::Up:
        return move(ctrl ? jump(at, -1, 0) : CellPos{at.row - 1, at.col}, shift);
    case MatrixKey::Down:
        return move(ctrl ? jump(at, 1, 0) : CellPos{at.row + 1, at.col}, shift);
    case MatrixKey::Left:
        return move(ctrl ? jump(at, 0, -1) : CellPos{at.row, at.col - 1}, shift);
    case MatrixKey::Right:
        return move(ctrl ? jump(at, 0, 1) : CellPos{at.row, at.col + 1}, shift);
    case MatrixKey::Home:
        return move(ctrl ? CellPos{0, 0} : CellPos{at.row, 0}, shift);
    case MatrixKey::End:
        return move(ctrl ? CellPos{rows_ - 1, cols_ - 1} : CellPos{at.row, cols_ - 1}, shift);
    case MatrixKey::Tab: {
        // Row-major order, wrapping between rows and stopping at the first and last cell.
        const int last = rows_ * cols_ - 1;
        // In a 3 × 4 matrix, Tab from (0, 3) gives 4, which is (1, 0). From (2, 3) it gives 12,
        // cut to 11, so the cursor stays. Shift means backwards here, so the selection is not
        // extended.
        const int i = std::clamp(at.row * cols_ + at.col + (shift ? -1 : 1), 0, last);
        return move({i / cols_, i % cols_}, false);
    }
    case MatrixKey::Enter:
        return move({at.row + (shift ? -1 : 1), at.col}, false);
    }
}

// A position counts from 0 and the default text from 1: {0, 2} becomes "linha 1, coluna 3".
std::string MatrixModel::name_of(CellPos p) const {
    if (cell_name)
        return cell_name(p);
    return "linha " + std::to_string(p.row + 1) + ", coluna " + std::to_string(p.col + 1);
}

// Values equal to the present ones are left out. If none remain, no step is added, no one is told,
// and steps that were undone can still be redone.
void MatrixModel::apply(std::vector<std::pair<std::size_t, Cents>> values) {
    Step step;
    for (auto& [i, v] : values)
        if (cells_[i] != v)
            step.push_back({i, cells_[i], v});
    if (step.empty())
        return;
    for (const auto& e : step)
        cells_[e.index] = e.after;
    // A new edit discards the undone steps. With three steps and two undone, done_ is 1: steps 2
    // and 3 go, and the new one takes their place.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    observers_.notify(MatrixEvent::Values);
}

namespace {

// The amount a typed or pasted text means, or the sentence that refuses it.
struct ReadAmount {
    Cents value;
    std::string problem;
};

// Empty value and empty problem together mean "clear the cell", so callers must test problem, not
// value, to detect a refusal.
ReadAmount read_amount(std::string_view text, const std::string& cell) {
    if (blank(text))
        return {};
    const auto typed = read_typed_number(text);
    if (!typed.value) {
        std::string why = "Valor inválido em " + cell + ": \"" + std::string(text) + "\".";
        if (!typed.problem.empty())
            why += " " + typed.problem;
        return {std::nullopt, why};
    }
    // Stops infinities, NaN and huge amounts before the conversion: 1e13 is 1e15 in cents, which
    // both a double and a long long still hold exactly.
    if (!std::isfinite(*typed.value) || std::fabs(*typed.value) > 1e13)
        return {std::nullopt, "Valor inválido em " + cell + ": \"" + std::string(text) + "\"."};
    if (*typed.value < 0)
        return {std::nullopt, "Valor negativo em " + cell + "."};
    return {wire::to_cents(*typed.value), {}};
}

} // namespace

// Writes only the cursor's cell, even when a larger block is selected.
std::string MatrixModel::type_over(std::string_view text) {
    if (rows_ == 0 || cols_ == 0)
        return {};
    auto read = read_amount(text, name_of(cursor_));
    if (!read.problem.empty())
        return read.problem;
    apply({{index(cursor_), read.value}});
    return {};
}

// Cells become empty, not zero, and the whole block comes back with a single undo.
void MatrixModel::clear_selection() {
    if (rows_ == 0 || cols_ == 0)
        return;
    const auto b = selection();
    std::vector<std::pair<std::size_t, Cents>> values;
    for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c)
            values.emplace_back(index({r, c}), std::nullopt);
    apply(std::move(values));
}

std::string MatrixModel::copy_selection() const {
    if (rows_ == 0 || cols_ == 0)
        return {};
    const auto b = selection();
    std::string out;
    for (int r = b.top; r <= b.bottom; ++r) {
        for (int c = b.left; c <= b.right; ++c) {
            if (c > b.left)
                out += '\t';
            if (const auto v = value({r, c}))
                out += wire::brazilian_number(wire::from_cents(*v), 2);
        }
        // The break after the last row is the one split_tsv does not count as a row. An empty cell
        // writes no text, so paste reads it as empty again; even a single empty cell, copied as
        // "\n", clears its target.
        out += '\n';
    }
    return out;
}

std::string MatrixModel::paste(std::string_view tsv) {
    if (rows_ == 0 || cols_ == 0)
        return {};
    const auto lines = split_tsv(tsv);
    if (lines.empty())
        return {};
    std::size_t width = 0;
    for (const auto& l : lines)
        width = std::max(width, l.size());
    const auto b = selection();
    std::vector<std::pair<std::size_t, Cents>> values;
    // The amount is read once and a refusal names the top left cell. The selection stays as it
    // was.
    if (lines.size() == 1 && width == 1) {
        // One value fills the whole block, as spreadsheets do.
        auto read = read_amount(lines[0][0], name_of({b.top, b.left}));
        if (!read.problem.empty())
            return read.problem;
        for (int r = b.top; r <= b.bottom; ++r)
            for (int c = b.left; c <= b.right; ++c)
                values.emplace_back(index({r, c}), read.value);
        apply(std::move(values));
        return {};
    }
    const auto height = static_cast<int>(lines.size());
    const auto cols = static_cast<int>(width);
    // The text has to fit from the selection's top left corner; the size of the selection plays no
    // part. With 10 rows and top at 8, three lines need 11 and are refused, as only 2 remain.
    if (b.top + height > rows_ || b.left + cols > cols_)
        return "A colagem de " + std::to_string(height) + " × " + std::to_string(cols) +
               " células a partir de " + name_of({b.top, b.left}) +
               " não cabe na planilha: restam " + std::to_string(rows_ - b.top) + " × " +
               std::to_string(cols_ - b.left) + ".";
    values.reserve(static_cast<std::size_t>(height) * width);
    for (int i = 0; i < height; ++i) {
        // An empty field inside a line does clear its cell, unlike the cells past the line's end.
        // The first bad field returns before apply, so none of the paste is written.
        const auto& fields = lines[static_cast<std::size_t>(i)];
        // A shorter line leaves the cells past its end as they are.
        for (std::size_t j = 0; j < fields.size(); ++j) {
            const CellPos p{b.top + i, b.left + static_cast<int>(j)};
            auto read = read_amount(fields[j], name_of(p));
            if (!read.problem.empty())
                return read.problem;
            values.emplace_back(index(p), read.value);
        }
    }
    apply(std::move(values));
    // The pasted block becomes the selection, so that it can be adjusted or copied at once.
    select_block({b.top, b.left, b.top + height - 1, b.left + cols - 1});
    return {};
}

std::string MatrixModel::adjust_percent(double percent) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(percent >= -99.99 && percent <= 1000.0))
        return "Reajuste deve estar entre -99,99 e 1000 %.";
    if (rows_ == 0 || cols_ == 0)
        return {};
    const auto b = selection();
    std::vector<std::pair<std::size_t, Cents>> values;
    // Empty cells stay empty. Each percentage works on the present amount, so repeated adjustments
    // build on one another.
    for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c)
            if (const auto v = value({r, c}))
                values.emplace_back(index({r, c}), wire::uplifted_cents(*v, percent));
    apply(std::move(values));
    return {};
}

std::string MatrixModel::adjust_to_total(long long total_cents) {
    if (total_cents < 0)
        return "O total não pode ser negativo.";
    if (rows_ == 0 || cols_ == 0)
        return {};
    const auto b = selection();
    std::vector<std::size_t> open;
    std::vector<double> weights;
    // Only cells in open columns receive a share. Amounts in closed columns are not taken off
    // total_cents; the full figure goes to the open cells.
    for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c)
            if (!column_closed(c)) {
                open.push_back(index({r, c}));
                // The present amounts serve as weights, with an empty cell counting as 0.
                weights.push_back(static_cast<double>(value({r, c}).value_or(0)));
            }
    if (open.empty())
        return "A seleção não tem dias abertos para receber o total.";
    const auto shares = wire::distribute_cents(total_cents, weights);
    std::vector<std::pair<std::size_t, Cents>> values;
    // Shares are matched to cells by position, so open and weights must be filled in step.
    for (std::size_t i = 0; i < open.size(); ++i)
        values.emplace_back(open[i], shares[i]);
    apply(std::move(values));
    return {};
}

bool MatrixModel::undo() {
    if (!can_undo())
        return false;
    // done_ is the number of steps in force, so the last one is at done_ - 1. With three in force,
    // undo reverts steps_[2] and leaves 2; redo then applies steps_[2] and goes back to 3.
    for (const auto& e : steps_[--done_])
        cells_[e.index] = e.before;
    observers_.notify(MatrixEvent::Values);
    return true;
}

bool MatrixModel::redo() {
    if (!can_redo())
        return false;
    for (const auto& e : steps_[done_++])
        cells_[e.index] = e.after;
    observers_.notify(MatrixEvent::Values);
    return true;
}

// The present amounts become the baseline, and with the steps gone undo cannot reach back past a
// save.
void MatrixModel::mark_saved() {
    loaded_ = cells_;
    steps_.clear();
    done_ = 0;
    observers_.notify(MatrixEvent::Values);
}

Matrix::Matrix(Form* f, std::string name, Control* parent)
    : Control(f, std::move(name), ControlKind::Matrix, parent) {
    // Loaded maps to Columns because a load can change the number of rows and columns; Selection
    // and Values leave the shape alone.
    model_sub_ = model_.observe([this](MatrixEvent e) {
        changed(e == MatrixEvent::Loaded      ? Prop::Columns
                : e == MatrixEvent::Selection ? Prop::SelectedCell
                                              : Prop::Custom);
    });
}

void Matrix::set_titles(std::vector<std::string> rows, std::vector<std::string> cols) {
    row_titles_ = std::move(rows);
    col_titles_ = std::move(cols);
    changed(Prop::Columns);
}

void Matrix::set_subtotal_after(std::vector<int> cols) {
    if (cols == subtotal_after_)
        return;
    subtotal_after_ = std::move(cols);
    changed(Prop::Columns);
}

void Matrix::set_side_columns(std::vector<std::string> titles,
                              std::vector<std::vector<std::string>> cells) {
    // Compared before the titles are moved in. New titles mean new columns; with the same titles
    // only the cell texts count as changed.
    const bool reshaped = titles != side_titles_;
    side_titles_ = std::move(titles);
    side_cells_ = std::move(cells);
    changed(reshaped ? Prop::Columns : Prop::Custom);
}

// An empty sentence means success, so the result of an edit can be passed in directly. With no
// handler set, the refusal is thrown so that it does not go unnoticed.
void Matrix::refuse(const std::string& why) {
    if (why.empty())
        return;
    if (!on_refused)
        throw std::runtime_error(why);
    on_refused(*this, why);
}

// Takes in newly stored amounts under the person's edits. With keep_changes, a cell loaded as 100
// and untouched takes a stored 120, while one edited to 150 stays 150 and now differs from 120.
void MatrixModel::rebase(std::vector<Cents> stored, bool keep_changes) {
    if (stored.size() != cells_.size())
        throw std::invalid_argument("matrix: stored cells do not match the matrix");
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (!keep_changes || cells_[i] == loaded_[i])
            cells_[i] = stored[i];
    // Replaced only after the loop, which needs the old baseline to tell edited cells from
    // untouched ones. The undo steps go because they hold amounts from before the new baseline.
    loaded_ = std::move(stored);
    steps_.clear();
    done_ = 0;
    observers_.notify(MatrixEvent::Values);
}

} // namespace objv::tk

/*
 * Shows a tk::Matrix in a QTableView and turns keys, clicks and in-cell typing into calls on that
 * matrix. The table model stores no amounts: it reads them from the matrix whenever Qt asks and
 * keeps just a column map, because subtotal, total and side columns make table columns differ from
 * matrix columns. Events enter at on_event(), changes go to the matrix through run() or
 * commit_editor(), and apply() brings the table up to date for a changed property. The cursor and
 * selected block belong to the matrix, and Qt's current cell follows them. After detach() the
 * model is empty and no longer reads the matrix.
 */
#include "objv/shell/qt/matrix_view.hpp"

#include "objv/wire/cents.hpp"
#include "objv/wire/number_text.hpp"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

namespace objv::shell::qt {

namespace {

QString amount_text(long long cents) {
    // Sums are made in whole cents before they get here, so subtotals and totals add up exactly;
    // the decimal form exists for display alone.
    return QString::fromStdString(wire::brazilian_number(wire::from_cents(cents), 2));
}

} // namespace

// The view's columns: each matrix column, a subtotal column after each group the control names
// (and after the last group when there are any), then the total; the rows, then the total row.
class MatrixTableModel : public QAbstractTableModel {
public:
    struct Column {
        enum Kind { Cell, Subtotal, Total, Side } kind;
        // For a Side column both hold the index of its side title instead, so they must not be
        // passed to the matrix model.
        int first, last; // the matrix columns it shows or sums
    };

    MatrixTableModel(tk::Matrix& m, QObject* parent) : QAbstractTableModel(parent), matrix_(&m) {
        reshape();
    }

    // The control may go before the table (a form destroyed first): from here on the model is
    // empty and reads nothing of it.
    void detach() {
        beginResetModel();
        matrix_ = nullptr;
        columns_.clear();
        endResetModel();
    }

    // Needed whenever the columns, the subtotal places or the side titles change. The reset makes
    // Qt forget its current cell, so the caller has to show the cursor again.
    void reshape() {
        if (!matrix_)
            return;
        auto& m = *matrix_;
        beginResetModel();
        columns_.clear();
        const int n = m.model().cols();
        const auto& after = m.subtotal_after();
        int group = 0;
        for (int c = 0; c < n; ++c) {
            columns_.push_back({Column::Cell, c, c});
            // With 5 columns and a subtotal after column 1, the map becomes cells 0 and 1,
            // subtotal 0 to 1, cells 2, 3 and 4, subtotal 2 to 4, then total 0 to 4. A last column
            // that is itself named still gets one subtotal, as both tests feed one condition.
            const bool ends = std::find(after.begin(), after.end(), c) != after.end() ||
                              (!after.empty() && c == n - 1);
            if (ends) {
                columns_.push_back({Column::Subtotal, group, c});
                group = c + 1;
            }
        }
        // With no matrix columns this is 0 to -1, an empty range that data() sums to zero.
        columns_.push_back({Column::Total, 0, n - 1});
        for (int i = 0; i < static_cast<int>(m.side_titles().size()); ++i)
            columns_.push_back({Column::Side, i, i});
        endResetModel();
    }

    // Announces new contents for an unchanged shape; a different number of rows or columns has to
    // go through reshape(), since views learn of it from the reset. The guard avoids building
    // indexes into an empty table.
    void values_changed() {
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    const std::vector<Column>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The extra row is the total row, whose index equals the matrix's row count. A valid
        // parent has no children, as the table is flat.
        return parent.isValid() || !matrix_ ? 0 : matrix_->model().rows() + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!matrix_)
            return {};
        const auto& mm = matrix_->model();
        const int r = i.row();
        const Column& col = columns_[static_cast<std::size_t>(i.column())];
        const bool total_row = r == mm.rows();
        const bool cell = col.kind == Column::Cell && !total_row;
        // Side columns are answered first because their index is not a matrix column, and the code
        // below would look up the wrong one.
        if (col.kind == Column::Side) {
            if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
                return {};
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            const auto& rows = matrix_->side_cells();
            const auto fi = static_cast<std::size_t>(col.first);
            // The side cells may have fewer rows, or shorter ones, than the table; the gaps and
            // the total row stay blank.
            if (total_row || static_cast<std::size_t>(r) >= rows.size() ||
                fi >= rows[static_cast<std::size_t>(r)].size())
                return QString();
            return QString::fromStdString(rows[static_cast<std::size_t>(r)][fi]);
        }
        switch (role) {
        case Qt::DisplayRole: {
            if (cell) {
                // A cell without a value is blank, while a cell holding zero shows as an amount.
                const auto v = mm.value({r, col.first});
                return v ? amount_text(*v) : QString();
            }
            // One loop serves each kind of sum. A matrix column in the total row has equal ends
            // and takes one column total; subtotal 2 to 4 in an ordinary row adds three one-column
            // spans; the corner of total row and total column adds the column totals.
            long long sum = 0;
            for (int c = col.first; c <= col.last; ++c)
                sum += total_row ? mm.col_total(c) : mm.row_span_total(r, c, c);
            return amount_text(sum);
        }
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::FontRole: {
            QFont f;
            // The order matters: the test for a sum comes first, so changed() is not asked about a
            // total row or a summed column, which are not cells of the matrix.
            f.setBold(!cell || mm.changed({r, col.first}));
            return f;
        }
        case Qt::ForegroundRole:
            if (cell && mm.changed({r, col.first}))
                return QColor(Qt::blue);
            return {};
        case Qt::BackgroundRole:
            // Tested before the closed column, so a selected cell there shows the highlight and
            // not the grey.
            if (cell && mm.selection().contains({r, col.first}))
                return QApplication::palette().highlight().color().lighter(170);
            if (!cell || mm.column_closed(col.first))
                return QColor(Qt::lightGray);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole || !matrix_)
            return {};
        const auto& m = *matrix_;
        if (o == Qt::Vertical) {
            const auto& titles = m.row_titles();
            if (section == m.model().rows())
                return QStringLiteral("Total");
            // A row without a title gets its number counted from 1, so section 2 reads 3.
            return section < static_cast<int>(titles.size())
                       ? QString::fromStdString(titles[static_cast<std::size_t>(section)])
                       : QString::number(section + 1);
        }
        const Column& col = columns_[static_cast<std::size_t>(section)];
        if (col.kind == Column::Total)
            return QStringLiteral("Total");
        if (col.kind == Column::Subtotal)
            return QStringLiteral("Semana");
        // The map was built from these titles, so the index holds as long as a change in their
        // number is followed by reshape().
        if (col.kind == Column::Side)
            return QString::fromStdString(m.side_titles()[static_cast<std::size_t>(col.first)]);
        const auto& titles = m.col_titles();
        return col.first < static_cast<int>(titles.size())
                   ? QString::fromStdString(titles[static_cast<std::size_t>(col.first)])
                   : QString::number(col.first + 1);
    }

private:
    // Null once detached; the methods that read the matrix check it first.
    tk::Matrix* matrix_;
    std::vector<Column> columns_;
};

MatrixView::MatrixView(FormView& form, tk::Matrix& matrix, QWidget* host)
    : ControlView(form, matrix, new QTableView(host)), matrix_(matrix),
      table_(static_cast<QTableView*>(widget())) {
    // The table is the model's parent and deletes it, so model_ is not freed here.
    model_ = new MatrixTableModel(matrix_, table_);
    table_->setModel(model_);
    // The block is the matrix's, painted by the model; Qt keeps only the current cell.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves the matrix's cursor through key_press(), so Qt must not move its own current cell
    // as well.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 5);
    table_->horizontalHeader()->setDefaultSectionSize(72);
    table_->horizontalHeader()->setSectionsClickable(false);
    // Qt delivers mouse presses on cells to the viewport and not to the table, so the viewport has
    // to be watched too.
    hook().watch(table_->viewport());
}

MatrixView::~MatrixView() = default;

void MatrixView::detach() {
    ControlView::detach();
    // Closing does not enter the typed text, so nothing is written to the matrix on the way out.
    close_editor();
    model_->detach();
}

// Turns a matrix column into its table column. With a subtotal after column 1, matrix column 2 is
// table column 3. The -1 for an unknown column yields an invalid index, which show_cursor() checks
// for.
int MatrixView::view_column(int col) const {
    const auto& cols = model_->columns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].kind == MatrixTableModel::Column::Cell && cols[i].first == col)
            return static_cast<int>(i);
    return -1;
}

void MatrixView::apply(tk::Prop p) {
    if (detached())
        return;
    if (p == tk::Prop::Columns) {
        model_->reshape();
        // The row titles (a store's code and name) whole, up to a third of the table.
        int width = 0;
        const QFontMetrics fm = table_->verticalHeader()->fontMetrics();
        for (const auto& t : matrix_.row_titles())
            width = std::max(width, fm.horizontalAdvance(QString::fromStdString(t)));
        // The cap is a third of the table but at least 120 pixels. In a table 600 wide, a title of
        // 300 is cut to 200 and one of 80 gets 92; in a table 240 wide the cap is 120.
        table_->verticalHeader()->setFixedWidth(
            std::min(width + 12, std::max(table_->width() / 3, 120)));
        // The reset in reshape() cleared Qt's current cell.
        show_cursor();
        return;
    }
    if (p == tk::Prop::Custom || p == tk::Prop::SelectedCell) {
        model_->values_changed();
        show_cursor();
        return;
    }
    ControlView::apply(p);
}

void MatrixView::show_cursor() {
    const auto at = matrix_.model().cursor();
    const QModelIndex i = model_->index(at.row, view_column(at.col));
    if (!i.isValid())
        return;
    table_->setCurrentIndex(i);
    table_->scrollTo(i);
}

// Drops the action when the control cannot take the focus. Callers pass lambdas that capture
// locals by reference, so the action must run before act() returns.
void MatrixView::run(const std::function<void(tk::Matrix&)>& action) {
    act([&] {
        if (!take_focus())
            return;
        action(matrix_);
    });
}

// Starts the edit with the given text in place of the cell's value; setText() leaves the caret at
// the end, so the next key adds to it.
void MatrixView::open_editor(const QString& text) {
    close_editor();
    const auto at = matrix_.model().cursor();
    const QModelIndex i = model_->index(at.row, view_column(at.col));
    // visualRect() gives viewport coordinates, so the viewport has to be the parent.
    editor_ = new QLineEdit(table_->viewport());
    editor_->setObjectName("cellEditor");
    editor_->setAlignment(Qt::AlignRight);
    editor_->setGeometry(table_->visualRect(i));
    editor_->setText(text);
    editor_->show();
    editor_->setFocus();
    // Lets key_press() see Enter, Tab and Escape before the line edit does.
    hook().watch(editor_);
}

// Discards whatever the editor holds; commit_editor() enters the text first when it is wanted.
void MatrixView::close_editor() {
    if (!editor_)
        return;
    editor_->hide();
    // This can run inside the editor's own key event, so deletion waits for the event loop, while
    // the pointer is cleared at once.
    editor_->deleteLater();
    editor_ = nullptr;
    table_->setFocus();
}

// Returns true when no editor is left open, which is the caller's leave to move the cursor.
bool MatrixView::commit_editor() {
    if (!editor_)
        return true;
    const std::string text = editor_->text().toStdString();
    // Kept to tell a refusal from a failure that came after the value was stored: if act() fails
    // but the cell has changed, the editor still closes.
    const auto before = matrix_.model().value(matrix_.model().cursor());
    const bool ok = act([&] { matrix_.user_type(text); });
    // A refusal leaves the cell as it was and the editor open for a correction.
    if (!ok && matrix_.model().value(matrix_.model().cursor()) == before)
        return false;
    close_editor();
    return true;
}

// Returns true for a key it has used up. An open editor keeps the keys not named in its switch, so
// arrows, copy and paste then work on the text and not on the matrix.
bool MatrixView::key_press(QKeyEvent& e) {
    const bool shift = e.modifiers() & Qt::ShiftModifier;
    const bool ctrl = e.modifiers() & Qt::ControlModifier;
    if (editor_) {
        switch (e.key()) {
        case Qt::Key_Escape:
            close_editor();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The cursor moves only after the text is accepted; a refused text keeps both cursor
            // and editor in place.
            if (commit_editor())
                run([shift](tk::Matrix& m) { m.user_key(tk::MatrixKey::Enter, shift); });
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (commit_editor())
                run([&](tk::Matrix& m) {
                    m.user_key(tk::MatrixKey::Tab, e.key() == Qt::Key_Backtab);
                });
            return true;
        default:
            return false; // the editor takes it
        }
    }
    using K = tk::MatrixKey;
    std::optional<K> k;
    switch (e.key()) {
    case Qt::Key_Up:
        k = K::Up;
        break;
    case Qt::Key_Down:
        k = K::Down;
        break;
    case Qt::Key_Left:
        k = K::Left;
        break;
    case Qt::Key_Right:
        k = K::Right;
        break;
    case Qt::Key_Home:
        k = K::Home;
        break;
    case Qt::Key_End:
        k = K::End;
        break;
    case Qt::Key_Tab:
        k = K::Tab;
        break;
    case Qt::Key_Backtab:
        k = K::Tab;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        k = K::Enter;
        break;
    default:
        break;
    }
    if (k) {
        // Qt reports Shift+Tab as its own key, Backtab, so either that key or the Shift modifier
        // sets the flag.
        const bool back = e.key() == Qt::Key_Backtab || shift;
        run([&](tk::Matrix& m) { m.user_key(*k, back, ctrl); });
        return true;
    }
    if (e.key() == Qt::Key_Delete) {
        run([](tk::Matrix& m) { m.user_delete(); });
        return true;
    }
    if (e.matches(QKeySequence::Copy)) {
        // Copying skips run(), so it neither takes the focus nor goes through act().
        QApplication::clipboard()->setText(QString::fromStdString(matrix_.user_copy()));
        return true;
    }
    if (e.matches(QKeySequence::Paste)) {
        const std::string text = QApplication::clipboard()->text().toStdString();
        run([&](tk::Matrix& m) { m.user_paste(text); });
        return true;
    }
    if (e.matches(QKeySequence::Undo)) {
        run([](tk::Matrix& m) { m.user_undo(); });
        return true;
    }
    // The platform's redo key may be another one, so Ctrl+Y is accepted as well.
    if (e.matches(QKeySequence::Redo) || (ctrl && e.key() == Qt::Key_Y)) {
        run([](tk::Matrix& m) { m.user_redo(); });
        return true;
    }
    const QString typed = e.text();
    // A printable character opens the editor with that character in it; the matrix sees nothing
    // until Enter or Tab commits. Ctrl combinations not handled above are left to Qt.
    if (!ctrl && !typed.isEmpty() && typed.at(0).isPrint()) {
        open_editor(typed);
        return true;
    }
    return false;
}

bool MatrixView::on_event(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return key_press(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress && watched == table_->viewport()) {
        auto& me = *static_cast<QMouseEvent*>(event);
        const QModelIndex at = table_->indexAt(me.position().toPoint());
        // Presses on the total row, on sums or outside the cells are used up, so Qt does not move
        // its current cell there.
        if (!at.isValid() || at.row() >= matrix_.model().rows())
            return true;
        const auto& col = model_->columns()[static_cast<std::size_t>(at.column())];
        if (col.kind != MatrixTableModel::Column::Cell)
            return true;
        close_editor();
        const bool extend = me.modifiers() & Qt::ShiftModifier;
        // Table rows match matrix rows, but the column comes from the map: table column 3 may be
        // matrix column 2.
        run([&](tk::Matrix& m) { m.model().select({at.row(), col.first}, extend); });
        return true;
    }
    return ControlView::on_event(watched, event);
}

} // namespace objv::shell::qt

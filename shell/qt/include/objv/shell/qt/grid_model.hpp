// The table model of a grid: its visible columns over the rows of the record set behind its
// data source. The current row is read from the fields themselves (so edits show as they are
// made), the cell being typed shows the grid's cell editor, and the other rows come from a copy
// of the set's content taken when rows are added, removed or reloaded.
//
// Shown only, never stored or sent: a grid that shows a day of the month (a DIA… column) over
// rows that carry their date (a DT… field it does not show) gets a last column "Dia da Semana"
// with the weekday of each row; a code column (CD…) over rows that carry the name of that code
// (the NM… field of the same suffix, which the grid does not show) gets the name in a column
// beside it; and the footer sums its money (VR…) and quantity (QT…) columns. These columns are
// no grid column: grid_column() gives -1 for them and the person cannot select them.
#pragma once

#include "objv/toolkit/grid.hpp"

#include <QAbstractTableModel>

#include <vector>

namespace objv::shell::qt {

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(tk::Grid& grid, QObject* parent = nullptr);

    // Columns and rows again from the grid and its record set.
    void reload();
    // The grid is going: the model shows nothing from now on and never reads it again.
    void detach();
    // The current row's cells again (a value or the cell editor changed).
    void refresh_current_row();
    // The view column of a grid column index (-1 when hidden), and back.
    int view_column(int grid_index) const;
    int grid_column(int view_column) const;
    // The current row's index (recno − 1), or -1.
    int current_row() const;
    // The view column of the weekday, or -1 when the grid shows none.
    int weekday_column() const;
    // The view column of the name beside a code, or -1 when the grid shows none.
    int name_column() const;
    // "Total: 24.775,50 · Dias com objetivo: 16", "Quantidade total: 1.234"; "" for a grid that
    // has nothing to sum.
    QString footer_text() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void take_snapshot();
    // The index in visible_ of a view column; -1 for the weekday and the name columns.
    int shown(int view_column) const;
    QString display_field(int row, const std::string& field, int at) const;
    std::string cell_text(int row, int shown_column) const;
    tk::Grid* grid_;
    std::vector<int> visible_;       // grid column indices shown, in order
    std::vector<int> packet_column_; // per visible column: its field's index in the copy
    std::vector<wire::FieldType> types_;
    std::vector<wire::Row> rows_;
    std::string weekday_field_; // the date field whose weekday is shown; "" for none
    int weekday_at_ = -1;       // its index in the copy
    std::string name_field_;    // the name shown beside a code; "" for none
    int name_at_ = -1;          // its index in the copy
    int name_view_ = -1;        // its view column (right after the code's)
};

} // namespace objv::shell::qt

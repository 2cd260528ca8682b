// The rows of a record set as a table model for the lookup dialogs: the set's shown fields under
// their labels, optionally with a check box per row, and a case-insensitive text search over the
// shown cells that stays fast over a hundred thousand rows. The rows are shown ordered by their
// shown cells from the left, codes of digits as numbers (1, 2, …, 10, 11); a row of the model
// is a position in that order, set_row() gives the record set's row it stands for.
#pragma once

#include "objv/toolkit/record_set.hpp"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <string>
#include <vector>

namespace objv::shell::qt {

class RowsModel : public QAbstractTableModel {
public:
    RowsModel(tk::RecordSet& set, bool checkable, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether a shown cell of the row contains the text, folded as the filter folds it (case and
    // accents ignored).
    bool matches(int row, const QString& folded) const;
    // The text of a field (shown or not) on a row; "" when there is no such field.
    std::string text(int row, std::string_view field) const;
    // The record set's row (0-based) a model row stands for, and back.
    int set_row(int row) const { return order_[static_cast<std::size_t>(row)]; }
    int row_of(int set_row) const;

    bool checked(int row) const { return checked_[static_cast<std::size_t>(row)] != 0; }
    void set_checked(int row, bool on);
    void set_all_checked(bool on);

private:
    void sort_rows();
    const wire::Row& cells(int row) const {
        return packet_.rows[static_cast<std::size_t>(set_row(row))];
    }
    wire::DataPacket packet_;
    std::vector<int> order_; // model row -> packet row
    std::vector<int> shown_; // packet columns shown, in the set's field order
    std::vector<QString> titles_;
    std::vector<bool> numeric_;
    bool checkable_;
    std::vector<char> checked_;
    mutable std::vector<QString> search_; // per row, built on the first search
};

// Keeps the rows that contain the typed text, case and accents ignored.
class RowFilter : public QSortFilterProxyModel {
public:
    explicit RowFilter(RowsModel& rows, QObject* parent = nullptr);
    void set_text(const QString& text);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    RowsModel& rows_;
    QString folded_;
    bool narrowing_ = false;
    mutable std::vector<char> accepted_; // per source row: shown under the current text
};

} // namespace objv::shell::qt

// The person's lookups: the single choice over a record set's rows, with a type-ahead filter,
// and the multiple choice with a check box per row and "all" and "none".
#pragma once

#include "objv/host/person.hpp"
#include "objv/shell/qt/rows_model.hpp"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QTableView;
class QPushButton;

namespace objv::shell::qt {

class LookupDialog : public QDialog {
public:
    LookupDialog(const host::LookupRequest& request, QWidget* parent = nullptr);

    QLineEdit* filter_edit() const { return filter_; }
    QTableView* table() const { return table_; }
    // Keeps the rows containing the text (as typing it into the filter does).
    void set_filter(const QString& text);
    // The chosen row of the record set (1-based), or 0 when none is current.
    int chosen_recno() const;
    // Rows left by the filter.
    int shown_rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowsModel* rows_;
    RowFilter* filter_model_;
    QLineEdit* filter_;
    QTableView* table_;
};

class ChoiceDialog : public QDialog {
public:
    ChoiceDialog(const host::ChoiceRequest& request, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    QPushButton* all_button() const { return all_; }
    QPushButton* none_button() const { return none_; }
    void set_checked(int row, bool on);
    // The keys of the checked rows, in the rows' order.
    std::vector<std::string> chosen_keys() const;

private:
    std::string key_field_;
    RowsModel* rows_;
    QTableView* table_;
    QPushButton* all_;
    QPushButton* none_;
};

} // namespace objv::shell::qt

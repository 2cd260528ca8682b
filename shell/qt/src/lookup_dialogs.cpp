/*
 * Builds two dialogs that show a record set through a RowsModel: one picks a single row, the other
 * ticks several. The lookup puts a RowFilter between model and table, so chosen_recno() has to map
 * a shown row back through both models to a record number. The multiple choice keeps its ticks in
 * the RowsModel, and chosen_keys() gathers them by key field. Neither of these looks at how the
 * dialog was closed, so the caller must check that it was accepted.
 */
#include "objv/shell/qt/lookup_dialogs.hpp"

#include "objv/shell/qt/value_text.hpp"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace objv::shell::qt {

namespace {

void set_up_table(QTableView& t) {
    t.setSelectionBehavior(QAbstractItemView::SelectRows);
    t.setSelectionMode(QAbstractItemView::SingleSelection);
    t.setEditTriggers(QAbstractItemView::NoEditTriggers);
    t.setAlternatingRowColors(true);
    t.setWordWrap(false);
    t.verticalHeader()->hide();
    // Fixed row heights: the view never measures a hundred thousand rows.
    t.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t.verticalHeader()->setDefaultSectionSize(t.fontMetrics().height() + 6);
    t.horizontalHeader()->setStretchLastSection(true);
    t.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

// The box belongs to the dialog. Its labels are set here and so do not depend on Qt's
// translations; its signals close the dialog as accepted or rejected.
QDialogButtonBox* ok_cancel(QDialog* d) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// Column widths from the first rows only: measuring all of them would cost seconds.
void size_columns(QTableView& t, int columns, bool checkable) {
    // The table must have its model by now, as the titles and texts are read from it.
    const QFontMetrics fm = t.fontMetrics();
    // The check box stands in the first column beside the code.
    const int check = checkable ? t.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8 : 0;
    auto* model = t.model();
    const int sample = std::min(model->rowCount(), 50);
    for (int c = 0; c < columns; ++c) {
        // In a first column with a check box 16 wide, a text of 90 needs 90 + 16 + 24 = 130.
        // Nothing starts wider than 360, so longer texts are cut until the person widens the
        // column.
        int w = fm.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < sample; ++r)
            w = std::max(w, fm.horizontalAdvance(model->index(r, c).data().toString()) + 16 +
                                (c == 0 ? check : 0));
        t.setColumnWidth(c, std::min(w, 360));
    }
}

} // namespace

LookupDialog::LookupDialog(const host::LookupRequest& request, QWidget* parent) : QDialog(parent) {
    setObjectName("lookup");
    setWindowTitle(qstr(request.title.empty() ? std::string("Pesquisa") : request.title));
    // The request must carry a source with a record set; both are used without a test.
    tk::RecordSet& set = *request.source->record_set();
    rows_ = new RowsModel(set, false, this);
    // The table sees only the filter's rows, so a row number from the table is not one of rows_
    // once a text is set.
    filter_model_ = new RowFilter(*rows_, this);

    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Localizar:"), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName("filter");
    label->setBuddy(filter_);
    top->addWidget(label);
    top->addWidget(filter_, 1);
    col->addLayout(top);
    table_ = new QTableView(this);
    table_->setObjectName("rows");
    set_up_table(*table_);
    table_->setModel(filter_model_);
    col->addWidget(table_, 1);
    col->addWidget(ok_cancel(this));
    size_columns(*table_, rows_->columnCount(), false);
    resize(520, 380);

    // Start on the set's current row, as the person left it.
    const int current = set.recno() > 0 ? rows_->row_of(set.recno() - 1) : -1;
    // No filter text has been set yet, so a row of rows_ can serve as a row of the filter. If the
    // set has no current row, the first one is taken.
    if (current >= 0 && current < filter_model_->rowCount())
        table_->setCurrentIndex(filter_model_->index(current, 0));
    else if (filter_model_->rowCount() > 0)
        table_->setCurrentIndex(filter_model_->index(0, 0));

    // textEdited comes from typing only, so the setText() in set_filter() does not call it again.
    QObject::connect(filter_, &QLineEdit::textEdited, this,
                     [this](const QString& t) { set_filter(t); });
    // A double click stands for choosing the row and pressing OK.
    QObject::connect(table_, &QTableView::doubleClicked, this, [this] { accept(); });
    filter_->installEventFilter(this);
    filter_->setFocus();
}

// Serves both typing and calls from code, which is why it also brings the field's text in line.
void LookupDialog::set_filter(const QString& text) {
    // While the person types the texts are already equal; setting the text again would throw the
    // cursor to the end.
    if (filter_->text() != text)
        filter_->setText(text);
    filter_model_->set_text(text);
    // The first match becomes current, so it can be accepted without touching the table. With no
    // match there is no row to choose.
    if (filter_model_->rowCount() > 0)
        table_->setCurrentIndex(filter_model_->index(0, 0));
}

// Gives the record number of the current row, or 0 if there is none. The first shown row may be
// row 7 of rows_; set_row() turns that into the set's row, and 1 is added because records count
// from 1.
int LookupDialog::chosen_recno() const {
    const QModelIndex at = table_->currentIndex();
    if (!at.isValid())
        return 0;
    return rows_->set_row(filter_model_->mapToSource(at).row()) + 1;
}

int LookupDialog::shown_rows() const {
    return filter_model_->rowCount();
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
    // Moving through the rows works from the filter field, so typing and choosing mix freely.
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The table handles the key at once while the focus stays in the field. Returning true
            // then keeps the field from handling it too.
            QCoreApplication::sendEvent(table_, e);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- multiple choice

ChoiceDialog::ChoiceDialog(const host::ChoiceRequest& request, QWidget* parent)
    : QDialog(parent), key_field_(request.key_field) {
    setObjectName("choice");
    setWindowTitle(qstr(request.title));
    tk::RecordSet& set = *request.source->record_set();
    rows_ = new RowsModel(set, true, this);
    // Ticks each row whose key is in the preselected list. Keys are compared as text, and one that
    // matches no row is passed over.
    for (int r = 0; r < rows_->rowCount(); ++r) {
        const std::string key = rows_->text(r, key_field_);
        if (std::find(request.preselected.begin(), request.preselected.end(), key) !=
            request.preselected.end())
            rows_->set_checked(r, true);
    }

    auto* col = new QVBoxLayout(this);
    table_ = new QTableView(this);
    table_->setObjectName("rows");
    set_up_table(*table_);
    table_->setModel(rows_);
    col->addWidget(table_, 1);
    auto* bottom = new QHBoxLayout;
    all_ = new QPushButton(QStringLiteral("Todos"), this);
    none_ = new QPushButton(QStringLiteral("Nenhum"), this);
    all_->setObjectName("all");
    none_->setObjectName("none");
    bottom->addWidget(all_);
    bottom->addWidget(none_);
    bottom->addStretch(1);
    bottom->addWidget(ok_cancel(this));
    col->addLayout(bottom);
    // Comes after setModel(), with room for the check box in the first column.
    size_columns(*table_, rows_->columnCount(), true);
    resize(480, 360);

    // Both buttons act on the model, so they reach rows scrolled out of sight too.
    QObject::connect(all_, &QPushButton::clicked, this, [this] { rows_->set_all_checked(true); });
    QObject::connect(none_, &QPushButton::clicked, this, [this] { rows_->set_all_checked(false); });
    // A click anywhere on a row, or the space bar, turns its check box over.
    QObject::connect(table_, &QTableView::clicked, this, [this](const QModelIndex& at) {
        // Clicks in column 0 are left to the check box there; turning it over here as well would
        // undo its change.
        if (at.column() != 0)
            rows_->set_checked(at.row(), !rows_->checked(at.row()));
    });
    // A current row from the start lets the space bar work without a click first.
    if (rows_->rowCount() > 0)
        table_->setCurrentIndex(rows_->index(0, 0));
    table_->setFocus();
}

void ChoiceDialog::set_checked(int row, bool on) {
    rows_->set_checked(row, on);
}

// The keys come in row order, not in the order they were ticked. Rows that share a key repeat it,
// and with nothing ticked the list is empty.
std::vector<std::string> ChoiceDialog::chosen_keys() const {
    std::vector<std::string> keys;
    for (int r = 0; r < rows_->rowCount(); ++r)
        if (rows_->checked(r))
            keys.push_back(rows_->text(r, key_field_));
    return keys;
}

} // namespace objv::shell::qt

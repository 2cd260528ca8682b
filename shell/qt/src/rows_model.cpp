/*
 * Presents the rows of a record set as a sorted Qt table model, optionally with check boxes, and
 * filters them by typed text. RowsModel takes the set's packet once when it is built and sorts a
 * list of row numbers, leaving the packet's rows in place. RowFilter sits on top as a proxy:
 * set_text folds the typed text, and filterAcceptsRow asks RowsModel::matches about each row. It
 * remembers its answers, so that longer text is only checked against rows that are still shown.
 */
#include "objv/shell/qt/rows_model.hpp"

#include "objv/shell/qt/display_text.hpp"
#include "objv/shell/qt/value_text.hpp"

#include <algorithm>
#include <numeric>

namespace objv::shell::qt {

namespace {

// Text as the type-ahead compares it: case folded and without accents, so that "cafe" finds
// "Café" and "acucar" finds "Açúcar" (the accents come apart from their letters and go).
QString search_folded(const QString& text) {
    QString folded = text.toCaseFolded();
    // Plain ASCII has no accents to take off, so the costlier decomposition is skipped.
    if (std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return folded;
    // Decomposition turns "ç" into "c" followed by a combining cedilla, which the next step drops
    // as a non-spacing mark.
    folded = folded.normalized(QString::NormalizationForm_D);
    folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return folded;
}

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Codes of digits compare as numbers ("2" before "10"), anything else as text.
int compare_cells(const wire::Value& a, const wire::Value& b) {
    const auto* sa = std::get_if<std::string>(&a);
    const auto* sb = std::get_if<std::string>(&b);
    if (sa && sb) {
        if (all_digits(*sa) && all_digits(*sb)) {
            // Leading zeros go first, so "007" and "7" compare as equal. For "000" nothing is
            // found; min then gives the size and the view is empty, which sorts before "1".
            const std::string_view x =
                std::string_view(*sa).substr(std::min(sa->find_first_not_of('0'), sa->size()));
            const std::string_view y =
                std::string_view(*sb).substr(std::min(sb->find_first_not_of('0'), sb->size()));
            // Without leading zeros the longer number is the greater one: "9" comes before "10" by
            // length alone. No conversion takes place, so codes of any length work without
            // overflow.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            return x.compare(y) < 0 ? -1 : (x.compare(y) > 0 ? 1 : 0);
        }
        return sa->compare(*sb) < 0 ? -1 : (sa->compare(*sb) > 0 ? 1 : 0);
    }
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

RowsModel::RowsModel(tk::RecordSet& set, bool checkable, QObject* parent)
    : QAbstractTableModel(parent), packet_(set.to_packet()), checkable_(checkable) {
    for (const auto& f : set.fields()) {
        if (!f->visible())
            continue;
        // Fields that are hidden or that the packet does not carry get no column. shown_, titles_
        // and numeric_ are filled side by side and must stay equally long, since the table column
        // indexes all three.
        const int at = packet_.field_index(f->name());
        if (at < 0)
            continue;
        shown_.push_back(at);
        titles_.push_back(qstr(f->display_label().empty() ? f->name() : f->display_label()));
        numeric_.push_back(f->type() == wire::FieldType::Float ||
                           f->type() == wire::FieldType::Integer);
    }
    if (shown_.empty()) // a set without declared fields shows the packet's columns
        for (std::size_t i = 0; i < packet_.fields.size(); ++i) {
            shown_.push_back(static_cast<int>(i));
            titles_.push_back(qstr(packet_.fields[i].name));
            const auto t = packet_.fields[i].type;
            numeric_.push_back(t == wire::FieldType::Float || t == wire::FieldType::Integer);
        }
    checked_.assign(packet_.rows.size(), 0);
    sort_rows();
}

// Fills order_ so that its position is the table row and its value the packet row. The columns are
// compared from left to right in display order, and a later one counts only when the earlier ones
// are equal.
void RowsModel::sort_rows() {
    order_.resize(packet_.rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    const auto before = [this](int a, int b) {
        const auto& x = packet_.rows[static_cast<std::size_t>(a)];
        const auto& y = packet_.rows[static_cast<std::size_t>(b)];
        for (int at : shown_) {
            const auto i = static_cast<std::size_t>(at);
            // A row may have fewer cells than there are fields; the comparison then ends without a
            // difference.
            if (i >= x.size() || i >= y.size())
                break;
            if (const int c = compare_cells(x[i], y[i]); c != 0)
                return c < 0;
        }
        return false;
    };
    // Most lists come ordered already (by their query): then nothing moves.
    if (!std::is_sorted(order_.begin(), order_.end(), before))
        std::stable_sort(order_.begin(), order_.end(), before);
}

// Turns a row number of the packet into its table row by a linear search, or gives -1 if it is not
// there.
int RowsModel::row_of(int set_row) const {
    const auto it = std::find(order_.begin(), order_.end(), set_row);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0, as Qt expects of table models.
    return parent.isValid() ? 0 : static_cast<int>(packet_.rows.size());
}

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto col = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const auto& cells = this->cells(index.row());
        const auto at = static_cast<std::size_t>(shown_[col]);
        // A cell missing from a short row shows as empty text.
        return at < cells.size() ? qstr(display_text(cells[at], packet_.fields[at].name))
                                 : QString();
    }
    case Qt::CheckStateRole:
        if (checkable_ && col == 0)
            return checked_[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((numeric_[col] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return {};
    }
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    // Anything but a full check, a partial one included, clears the box.
    set_checked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= titles_.size())
        return {};
    return titles_[static_cast<std::size_t>(section)];
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkable_ && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// folded must already have gone through search_folded, because the rows are compared in that form.
// Empty text matches every row.
bool RowsModel::matches(int row, const QString& folded) const {
    if (folded.isEmpty())
        return true;
    // The folded text of all rows is built on the first real search and kept, so that later
    // keystrokes only need a substring test. It follows the table order and would have to be
    // cleared if rows or order changed.
    if (search_.empty()) {
        search_.reserve(packet_.rows.size());
        std::string joined;
        for (int r = 0; r < rowCount(); ++r) {
            const auto& cells = this->cells(r);
            joined.clear();
            for (int at : shown_) {
                const auto i = static_cast<std::size_t>(at);
                if (i < cells.size()) {
                    if (const auto* s = std::get_if<std::string>(&cells[i]))
                        joined += *s;
                    else
                        joined += display_text(cells[i], packet_.fields[i].name);
                }
                joined += '\n'; // no typed text spans two cells
            }
            search_.push_back(search_folded(QString::fromUtf8(joined)));
        }
    }
    return search_[static_cast<std::size_t>(row)].contains(folded);
}

// Reads a field by name, including one that has no column in the table. An unknown field, a row
// out of range or a missing cell gives an empty string.
std::string RowsModel::text(int row, std::string_view field) const {
    const int at = packet_.field_index(field);
    if (at < 0 || row < 0 || static_cast<std::size_t>(row) >= packet_.rows.size())
        return {};
    const auto& cells = this->cells(row);
    return static_cast<std::size_t>(at) < cells.size()
               ? value_text(cells[static_cast<std::size_t>(at)])
               : std::string();
}

void RowsModel::set_checked(int row, bool on) {
    if (row < 0 || static_cast<std::size_t>(row) >= checked_.size())
        return;
    // Checks are kept by table row, not by packet row, so sorting again would leave them on the
    // wrong rows.
    checked_[static_cast<std::size_t>(row)] = on ? 1 : 0;
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void RowsModel::set_all_checked(bool on) {
    std::fill(checked_.begin(), checked_.end(), on ? 1 : 0);
    // One signal covers the whole check column. An empty model has no last row to name, so it
    // sends nothing.
    if (!checked_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

RowFilter::RowFilter(RowsModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(rows) {
    setSourceModel(&rows);
    // Otherwise ticking a check box, which reports changed data, could make the proxy filter the
    // rows again.
    setDynamicSortFilter(false);
}

void RowFilter::set_text(const QString& text) {
    const QString folded = search_folded(text);
    // Compared after folding, so going from "cafe" to "Café" does no work.
    if (folded == folded_)
        return;
    // Typing one more character can only take rows away: look only at the rows still shown.
    narrowing_ = !folded_.isEmpty() && folded.startsWith(folded_) &&
                 accepted_.size() == static_cast<std::size_t>(rows_.rowCount());
    folded_ = folded;
    if (!narrowing_)
        accepted_.assign(static_cast<std::size_t>(rows_.rowCount()), 1);
    // The whole mapping again: removing thousands of scattered rows one range at a time would
    // cost the view far more than laying it out anew.
    invalidate();
}

bool RowFilter::filterAcceptsRow(int source_row, const QModelIndex&) const {
    const auto row = static_cast<std::size_t>(source_row);
    // Before the first set_text accepted_ is empty, so rows are asked directly; the search text is
    // empty too and all of them pass.
    if (row >= accepted_.size())
        return rows_.matches(source_row, folded_);
    if (narrowing_ && !accepted_[row])
        return false;
    const bool ok = rows_.matches(source_row, folded_);
    // Remembered for the next keystroke, which may skip the rows turned down here.
    accepted_[row] = ok ? 1 : 0;
    return ok;
}

} // namespace objv::shell::qt

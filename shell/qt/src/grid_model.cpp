/*
 * Feeds a Qt table view from a toolkit grid and its record set. The current record is read live
 * from its fields, while other rows come from a copy made by take_snapshot, which changes only
 * through reload, detach and refresh_current_row. Three column numberings meet here: the grid's
 * own index, the position among visible columns, and the view column, which also counts up to two
 * derived columns, a name beside its code and a weekday at the end. The methods shown, grid_column
 * and view_column convert between them.
 */
#include "objv/shell/qt/grid_model.hpp"

#include "objv/shell/qt/display_text.hpp"
#include "objv/shell/qt/value_text.hpp"

#include <QStringList>

#include <chrono>

namespace objv::shell::qt {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Gives empty text for a value that is not a date and for an impossible date, which has no
// weekday. The order of the names matters: c_encoding counts from Sunday as 0, so a Wednesday is 3
// and picks Quarta-feira.
QString weekday_name(const wire::Value& v) {
    static const char* const names[] = {"Domingo",      "Segunda-feira", "Terça-feira",
                                        "Quarta-feira", "Quinta-feira",  "Sexta-feira",
                                        "Sábado"};
    const auto* d = std::get_if<wire::Date>(&v);
    if (!d || !d->ok())
        return {};
    return QString::fromUtf8(names[std::chrono::weekday(std::chrono::sys_days(*d)).c_encoding()]);
}

} // namespace

GridModel::GridModel(tk::Grid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(&grid) {
    take_snapshot();
}

// Columns and rows may both differ afterwards, so the whole model is reset; the view drops its
// indexes and selection with it.
void GridModel::reload() {
    beginResetModel();
    take_snapshot();
    endResetModel();
}

// The grid pointer is cleared inside the reset, so when the view asks again rowCount is already 0
// and no cell reaches for the grid.
void GridModel::detach() {
    beginResetModel();
    grid_ = nullptr;
    take_snapshot();
    endResetModel();
}

// Entry c of visible_, packet_column_ and types_ describes the same visible column, so the three
// must grow together in the loop below.
void GridModel::take_snapshot() {
    visible_.clear();
    packet_column_.clear();
    types_.clear();
    rows_.clear();
    if (!grid_)
        return;
    const auto& columns = grid_->columns();
    tk::RecordSet* rs = grid_->record_set();
    // This matches the test in rowCount. While it fails no packet is taken, yet the columns are
    // still listed, with packet position -1 and type String, so the headers stay.
    const bool open = rs && rs->active() && grid_->data_source() &&
                      grid_->data_source()->state() != tk::DataSetState::Inactive;
    wire::DataPacket packet;
    if (open)
        packet = rs->to_packet();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible)
            continue;
        visible_.push_back(static_cast<int>(i));
        const int at = open ? packet.field_index(columns[i].field_name) : -1;
        packet_column_.push_back(at);
        types_.push_back(at >= 0 ? packet.fields[static_cast<std::size_t>(at)].type
                                 : wire::FieldType::String);
    }
    // Only the rows are moved out; the packet is still asked for field positions below.
    rows_ = std::move(packet.rows);

    weekday_field_.clear();
    weekday_at_ = -1;
    bool shows_day = false;
    for (int g : visible_)
        shows_day |= starts_with(columns[static_cast<std::size_t>(g)].field_name, "DIA");
    // A weekday column appears when a DIA column is visible and the record set has a date field
    // starting with DT that the grid itself does not list. The first such field wins.
    if (shows_day && rs)
        for (const auto& f : rs->fields())
            if (f->type() == wire::FieldType::Date && starts_with(f->name(), "DT") &&
                grid_->column_index(f->name()) < 0) {
                weekday_field_ = f->name();
                weekday_at_ = open ? packet.field_index(f->name()) : -1;
                break;
            }

    // The first visible CD column whose NM counterpart exists in the record set, but not in the
    // grid, gets a name column right after it. For example, CDITEM at position 0 looks for NMITEM
    // and puts it at view column 1.
    name_field_.clear();
    name_at_ = name_view_ = -1;
    for (std::size_t c = 0; c < visible_.size() && rs; ++c) {
        const std::string& code = columns[static_cast<std::size_t>(visible_[c])].field_name;
        if (!starts_with(code, "CD"))
            continue;
        const std::string name = "NM" + code.substr(2);
        if (rs->find_field(name) && grid_->column_index(name) < 0) {
            name_field_ = name;
            name_at_ = open ? packet.field_index(name) : -1;
            name_view_ = static_cast<int>(c) + 1;
            break;
        }
    }
}

// The weekday comes last, after the visible columns and the name column if there is one: with 3
// visible columns and a name, it is view column 4 of 5.
int GridModel::weekday_column() const {
    return weekday_field_.empty() ? -1 : static_cast<int>(visible_.size()) + (name_view_ >= 0);
}

int GridModel::name_column() const {
    return name_view_;
}

// Maps a view column to its position in visible_, or -1 for a derived or out-of-range column.
// Columns right of the name shift back by one: with the name at 1, view columns 0, 2 and 3 become
// 0, 1 and 2.
int GridModel::shown(int view_column) const {
    if (view_column < 0 || view_column == name_view_ || view_column == weekday_column())
        return -1;
    const int c = name_view_ >= 0 && view_column > name_view_ ? view_column - 1 : view_column;
    return static_cast<std::size_t>(c) < visible_.size() ? c : -1;
}

QString GridModel::footer_text() const {
    if (!grid_)
        return {};
    tk::RecordSet* rs = grid_->record_set();
    const int current = current_row();
    QStringList parts;
    bool shows_day = false;
    for (int g : visible_)
        shows_day |= starts_with(grid_->columns()[static_cast<std::size_t>(g)].field_name, "DIA");
    for (std::size_t c = 0; c < visible_.size(); ++c) {
        const std::string& name =
            grid_->columns()[static_cast<std::size_t>(visible_[c])].field_name;
        const bool money = starts_with(name, "VR"), quantity = starts_with(name, "QT");
        // Only Float columns are totalled. With the data set closed when the copy was made, the
        // types are String and the footer stays empty.
        if ((!money && !quantity) || types_[c] != wire::FieldType::Float)
            continue;
        double total = 0;
        int with_value = 0;
        for (int r = 0; r < rowCount(); ++r) {
            wire::Value v;
            // The current row is taken from the live field, so an edit not yet in the copy counts.
            // A row can match only while the record set is active, so rs is not null here.
            if (r == current) {
                if (tk::Field* f = rs->find_field(name))
                    v = f->value();
            } else if (packet_column_[c] >= 0 && static_cast<std::size_t>(r) < rows_.size()) {
                const auto& cells = rows_[static_cast<std::size_t>(r)];
                if (static_cast<std::size_t>(packet_column_[c]) < cells.size())
                    v = cells[static_cast<std::size_t>(packet_column_[c])];
            }
            // Nulls and other types add nothing and are not counted in with_value.
            if (const auto* d = std::get_if<double>(&v)) {
                total += *d;
                ++with_value;
            }
        }
        if (money) {
            parts << QStringLiteral("Total: %1").arg(qstr(display_text(total, name)));
            if (shows_day)
                parts << QStringLiteral("Dias com objetivo: %1").arg(with_value);
        } else {
            parts << QStringLiteral("Quantidade total: %1").arg(qstr(display_text(total, name)));
        }
    }
    return parts.join(QStringLiteral(" · "));
}

void GridModel::refresh_current_row() {
    const int row = current_row();
    if (!grid_ || row < 0 || row >= rowCount())
        return;
    // A row added since the last reload may lie beyond the copy; then only the repaint below
    // happens.
    if (static_cast<std::size_t>(row) < rows_.size()) {
        // Keep the copy of this row in step, for when the person moves away from it.
        tk::RecordSet* rs = grid_->record_set();
        for (std::size_t c = 0; c < visible_.size(); ++c) {
            const int at = packet_column_[c];
            if (at < 0)
                continue;
            auto& cells = rows_[static_cast<std::size_t>(row)];
            if (static_cast<std::size_t>(at) < cells.size())
                if (tk::Field* f = rs->find_field(
                        grid_->columns()[static_cast<std::size_t>(visible_[c])].field_name))
                    cells[static_cast<std::size_t>(at)] = f->value();
        }
    }
    // The range spans the derived columns too, since on the current row they are read live and may
    // change with the edit.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The inverse of grid_column; a hidden grid column gives -1. With the name at view column 1,
// position 0 stays 0 and position 1 moves to 2.
int GridModel::view_column(int grid_index) const {
    for (std::size_t i = 0; i < visible_.size(); ++i)
        if (visible_[i] == grid_index)
            return static_cast<int>(i) + (name_view_ >= 0 && static_cast<int>(i) >= name_view_);
    return -1;
}

int GridModel::grid_column(int view_column) const {
    const int c = shown(view_column);
    return c < 0 ? -1 : visible_[static_cast<std::size_t>(c)];
}

// recno counts from 1, so record 1 is row 0. Without an active record set the result is -1, which
// matches no row.
int GridModel::current_row() const {
    if (!grid_)
        return -1;
    tk::RecordSet* rs = grid_->record_set();
    return rs && rs->active() ? rs->recno() - 1 : -1;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid_)
        return 0;
    tk::RecordSet* rs = grid_->record_set();
    if (!rs || !rs->active() || !grid_->data_source() ||
        grid_->data_source()->state() == tk::DataSetState::Inactive)
        return 0;
    // This is the live count, not the size of the copy, so code that reads rows_ must check its
    // bounds.
    return rs->record_count();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid()
               ? 0
               : static_cast<int>(visible_.size()) + (weekday_column() >= 0) + (name_view_ >= 0);
}

// Here c is a position in visible_, not a view column, and must be valid; data converts it with
// shown first.
std::string GridModel::cell_text(int row, int c) const {
    const auto& column =
        grid_->columns()[static_cast<std::size_t>(visible_[static_cast<std::size_t>(c)])];
    if (row == current_row()) {
        // While a cell editor is open on the selected column, its text is shown as it stands,
        // before the field's value and without number formatting.
        if (grid_->selected_index() == visible_[static_cast<std::size_t>(c)] &&
            grid_->cell_editor())
            return *grid_->cell_editor();
        if (tk::Field* f = grid_->record_set()->find_field(column.field_name))
            return display_text(f->value(), column.field_name);
        return {};
    }
    const int at = packet_column_[static_cast<std::size_t>(c)];
    if (at < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return {};
    const auto& cells = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(at) < cells.size()
               ? display_text(cells[static_cast<std::size_t>(at)], column.field_name)
               : std::string();
}

// Text of a derived column, from the live field on the current row and from packet position at
// elsewhere. A name must hold a string; a null or another type shows blank.
QString GridModel::display_field(int row, const std::string& field, int at) const {
    const bool weekday = field == weekday_field_;
    auto text = [weekday](const wire::Value& v) {
        if (weekday)
            return weekday_name(v);
        const auto* s = std::get_if<std::string>(&v);
        return s ? qstr(*s) : QString();
    };
    if (row == current_row()) {
        tk::Field* f = grid_->record_set()->find_field(field);
        return f ? text(f->value()) : QString();
    }
    if (at < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return {};
    const auto& cells = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(at) < cells.size() ? text(cells[static_cast<std::size_t>(at)])
                                                       : QString();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columnCount() || index.row() >= rowCount())
        return {};
    // Derived columns have no entry in types_ or visible_, so they must be answered before shown
    // is used. A missing one is -1 and cannot equal the column of a valid index.
    if (index.column() == weekday_column() || index.column() == name_view_) {
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == name_view_
                   ? display_field(index.row(), name_field_, name_at_)
                   : display_field(index.row(), weekday_field_, weekday_at_);
    }
    const int c = shown(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return qstr(cell_text(index.row(), c));
    case Qt::TextAlignmentRole: {
        const auto t = types_[static_cast<std::size_t>(c)];
        const bool number = t == wire::FieldType::Float || t == wire::FieldType::Integer;
        return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // The row header carries no numbers, only a marker on the current record.
    if (orientation == Qt::Vertical)
        return section + 1 == current_row() + 1 ? QStringLiteral("▶") : QString();
    if (section == weekday_column())
        return QStringLiteral("Dia da Semana");
    if (section == name_view_)
        return QStringLiteral("Nome");
    const int g = grid_column(section);
    return g < 0 ? QVariant() : QVariant(qstr(grid_->columns()[static_cast<std::size_t>(g)].title));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace objv::shell::qt

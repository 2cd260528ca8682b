// The change log: one entry per row with pending changes.
//
// A row's changes coalesce: an insert edited later stays one insert with the latest values; a
// modify edited again keeps the values the row had when the log entry began; deleting a
// pending insert forgets it; deleting a modified row logs a delete with the original values.
// Rows loaded or merged keep ascending ids in the order they stand, which is how
// cancel_updates finds the place of a deleted row without recording positions that later
// changes would shift.
#include "objv/toolkit/record_set.hpp"

#include <algorithm>

namespace objv::tk {

void RecordSet::log_post() {
    const Row& row = rows_[static_cast<std::size_t>(current_)];
    auto entry = std::find_if(log_.begin(), log_.end(),
                              [&](const LogEntry& e) { return e.row_id == row.id; });
    if (state_ == DataSetState::Insert) {
        log_.push_back({wire::Change::Op::Insert, row.id, {}, row.values, current_});
        return;
    }
    if (entry == log_.end()) {
        if (row.values != edit_backup_)
            log_.push_back({wire::Change::Op::Modify, row.id, edit_backup_, row.values, current_});
        return;
    }
    entry->new_values = row.values;
    // Edited back to what it was: nothing is pending for this row any more.
    if (entry->op == wire::Change::Op::Modify && entry->new_values == entry->old_values)
        log_.erase(entry);
}

void RecordSet::log_delete(const Row& row) {
    auto entry = std::find_if(log_.begin(), log_.end(),
                              [&](const LogEntry& e) { return e.row_id == row.id; });
    if (entry == log_.end()) {
        log_.push_back({wire::Change::Op::Delete, row.id, row.values, {}, current_});
        return;
    }
    if (entry->op == wire::Change::Op::Insert) {
        log_.erase(entry); // the server never saw it
        return;
    }
    entry->op = wire::Change::Op::Delete;
    entry->new_values.clear();
    entry->position = current_;
}

int RecordSet::change_count() const {
    return static_cast<int>(log_.size());
}

wire::ChangeSet RecordSet::change_set() const {
    wire::ChangeSet cs;
    cs.fields.reserve(fields_.size());
    for (const auto& f : fields_)
        cs.fields.push_back({f->name(), f->type(), f->size()});
    cs.changes.reserve(log_.size());
    for (const auto& e : log_) {
        wire::Change c;
        c.op = e.op;
        if (e.op != wire::Change::Op::Insert)
            c.old_values = e.old_values;
        if (e.op != wire::Change::Op::Delete)
            c.new_values = e.new_values;
        cs.changes.push_back(std::move(c));
    }
    return cs;
}

void RecordSet::merge_change_log() {
    log_.clear();
    // The current rows become the base: number them again in the order they stand.
    std::uint64_t id = 1;
    for (auto& r : rows_)
        r.id = id++;
    next_row_id_ = first_new_id_ = id;
}

void RecordSet::cancel_updates() {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    if (log_.empty())
        return;
    const std::uint64_t current_id =
        current_ >= 0 ? rows_[static_cast<std::size_t>(current_)].id : 0;
    // Undo newest first; rows added since the base simply go.
    std::erase_if(rows_, [&](const Row& r) { return r.id >= first_new_id_; });
    for (auto e = log_.rbegin(); e != log_.rend(); ++e) {
        if (e->op == wire::Change::Op::Modify) {
            auto row = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const Row& r) { return r.id == e->row_id; });
            if (row != rows_.end())
                row->values = e->old_values;
        } else if (e->op == wire::Change::Op::Delete) {
            auto at = std::lower_bound(rows_.begin(), rows_.end(), e->row_id,
                                       [](const Row& r, std::uint64_t id) { return r.id < id; });
            rows_.insert(at, Row{e->row_id, e->old_values});
        }
    }
    log_.clear();
    next_row_id_ = first_new_id_;
    // Stay on the same row when it still exists, else on the row now at that place.
    auto still =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == current_id; });
    const int before = current_;
    if (still != rows_.end())
        current_ = static_cast<int>(still - rows_.begin());
    else
        current_ = rows_.empty() ? -1 : std::clamp(current_, 0, record_count() - 1);
    bof_ = eof_ = rows_.empty();
    notify(RecordSetEvent::RowsChanged);
    if (current_ != before || still == rows_.end())
        notify(RecordSetEvent::Scrolled);
}

} // namespace objv::tk

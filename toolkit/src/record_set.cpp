// The record set: fields, loading, navigation and the edit cycle, with the event order of
// record_set.hpp. The change log is in change_log.cpp.
#include "objv/toolkit/record_set.hpp"

#include "objv/toolkit/data_source.hpp"
#include "objv/toolkit/edit_mask.hpp"
#include "objv/toolkit/errors.hpp"

#include "shared_helpers.hpp"
#include "value_text.hpp"

#include <algorithm>

namespace objv::tk {

std::string_view state_name(DataSetState s) {
    switch (s) {
    case DataSetState::Inactive:
        return "inactive";
    case DataSetState::Browse:
        return "browse";
    case DataSetState::Edit:
        return "edit";
    case DataSetState::Insert:
        return "insert";
    }
    return "inactive";
}

namespace {

// current_value() returns a reference, so the null for missing rows and cells has to live as long
// as the program.
const wire::Value kNull{};

// A person reaches a closed set through a grid or a button whose screen left it on.
Error not_open() {
    return Error("Não há registros carregados. Carregue os dados antes de continuar.");
}

} // namespace

RecordSet::RecordSet(std::string name) : name_(std::move(name)) {}

RecordSet::~RecordSet() {
    // Bound data sources outlive us on other forms: leave them unbound, not dangling.
    auto sources = sources_;
    for (DataSource* ds : sources)
        ds->set_record_set(nullptr);
}

// Fields can be declared only while the set is closed, since the rows are laid out by field index.
// The first declared field throws away those that load() took from a packet; from then on load()
// keeps the declared ones and fits packets to them.
Field& RecordSet::add_field(std::string name, wire::FieldType type, int size) {
    if (active())
        throw Error("Os campos de " + name_ + " só podem ser declarados com o conjunto fechado.");
    if (auto_fields_) {
        fields_.clear(); // declared fields replace those a packet brought
        auto_fields_ = false;
    }
    if (find_field(name))
        throw Error("O conjunto " + name_ + " já tem o campo " + name + ".");
    fields_.push_back(std::make_unique<Field>(this, std::move(name), type, size));
    // The index is the position in fields_ and in each row's values; current_value() and
    // write_value() rely on it.
    fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
    notify(RecordSetEvent::FieldsChanged);
    return *fields_.back();
}

Field* RecordSet::find_field(std::string_view name) {
    for (auto& f : fields_)
        if (iequals(f->name(), name))
            return f.get();
    return nullptr;
}

Field& RecordSet::field(std::string_view name) {
    if (Field* f = find_field(name))
        return *f;
    throw Error("O conjunto " + name_ + " não tem o campo " + std::string(name) + ".");
}

const Field& RecordSet::field(std::string_view name) const {
    return const_cast<RecordSet*>(this)->field(name);
}

// ---- content -------------------------------------------------------------------------------

void RecordSet::load(const wire::DataPacket& packet) {
    // Fields: declared ones stay; otherwise the packet's columns become the fields (kept when
    // the same columns come again, so that references to them stay valid).
    std::vector<std::unique_ptr<Field>> fresh;
    bool replace_fields = false;
    // Declared fields skip this block. Names, types, sizes and order must all match for the old
    // Field objects to stay.
    if (fields_.empty() || auto_fields_) {
        bool same = fields_.size() == packet.fields.size();
        for (std::size_t i = 0; same && i < fields_.size(); ++i)
            same = fields_[i]->name() == packet.fields[i].name &&
                   fields_[i]->type() == packet.fields[i].type &&
                   fields_[i]->size() == packet.fields[i].size;
        if (!same) {
            replace_fields = true;
            for (const auto& def : packet.fields) {
                fresh.push_back(std::make_unique<Field>(this, def.name, def.type, def.size));
                fresh.back()->index_ = static_cast<int>(fresh.size()) - 1;
            }
        }
    }
    const auto& fields = replace_fields ? fresh : fields_;

    // source[i] is the packet column for field i, or -1 if the packet has none. Fields A, B
    // against packet columns B, A give 1, 0; identity is then false and the cells are copied one
    // by one. Packet columns without a field are ignored.
    std::vector<int> source(fields.size(), -1);
    bool identity = packet.fields.size() == fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int j = packet.field_index(fields[i]->name());
        if (j < 0) {
            identity = false;
            continue;
        }
        const auto column = packet.fields[static_cast<std::size_t>(j)].type;
        if (!column_fits(column, fields[i]->type()))
            throw Error("Os dados recebidos para " + name_ + " trazem a coluna " +
                        fields[i]->name() + " do tipo " +
                        std::string(wire::field_type_name(column)) + ", mas o campo é do tipo " +
                        std::string(wire::field_type_name(fields[i]->type())) +
                        ". Verifique se o servidor de aplicação é da mesma versão.");
        source[i] = j;
        identity = identity && j == static_cast<int>(i);
    }

    // Build the new content aside, so that a bad packet leaves the set as it was.
    std::vector<Row> rows;
    rows.reserve(packet.rows.size());
    std::uint64_t id = 1;
    const auto bad_cell = [&](std::size_t r, std::size_t i) {
        return Error("Os dados recebidos para " + name_ + " trazem na linha " +
                     std::to_string(r + 1) + " um valor de outro tipo na coluna " +
                     fields[i]->name() +
                     ". Verifique se o servidor de aplicação é da mesma versão.");
    };
    for (std::size_t r = 0; r < packet.rows.size(); ++r) {
        const wire::Row& in = packet.rows[r];
        if (in.size() != packet.fields.size())
            throw Error("Os dados recebidos para " + name_ + " trazem na linha " +
                        std::to_string(r + 1) + " " + std::to_string(in.size()) + " valores para " +
                        std::to_string(packet.fields.size()) +
                        " colunas. Verifique se o servidor de aplicação é da mesma versão.");
        Row row{id++, {}};
        if (identity) {
            row.values = in;
        } else {
            // resize() leaves null in the fields that the packet does not bring.
            row.values.resize(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (source[i] >= 0)
                    row.values[i] = in[static_cast<std::size_t>(source[i])];
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!fit_cell(row.values[i], fields[i]->type()))
                throw bad_cell(r, i);
        rows.push_back(std::move(row));
    }

    // The checks are done, so the new content can replace the old. Replacing the fields destroys
    // the former Field objects, and references to them end here.
    if (replace_fields) {
        fields_ = std::move(fresh);
        auto_fields_ = true;
    }
    rows_ = std::move(rows);
    log_.clear();
    next_row_id_ = id;
    // Loaded rows hold ids below first_new_id_ and rows added later start at it: a packet of three
    // rows gives ids 1 to 3, and the next new row gets 4.
    first_new_id_ = id;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    edit_backup_.clear();
    insert_position_ = -1;
    // The content is complete before the first notice, since observers and handlers may read it at
    // once. StateChanged comes first, then FieldsChanged if the fields were replaced, Reloaded,
    // after_open and, if there are rows, the scroll.
    reopened();
    if (replace_fields)
        notify(RecordSetEvent::FieldsChanged);
    notify(RecordSetEvent::Reloaded);
    if (after_open)
        after_open(*this);
    if (!rows_.empty())
        scrolled();
}

// Opens with no rows and the fields as they are; unlike load(), it ends without a scroll, as there
// is no row to stand on.
void RecordSet::open_empty() {
    rows_.clear();
    log_.clear();
    next_row_id_ = first_new_id_ = 1;
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    edit_backup_.clear();
    reopened();
    notify(RecordSetEvent::Reloaded);
    if (after_open)
        after_open(*this);
}

// An edit still open is not posted; its row goes with the rest. before_close and the StateChanged
// observers still find the rows, while Reloaded and after_close find the set empty. The fields
// stay.
void RecordSet::close() {
    if (!active())
        return;
    if (before_close)
        before_close(*this);
    set_state(DataSetState::Inactive);
    rows_.clear();
    log_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    edit_backup_.clear();
    notify(RecordSetEvent::Reloaded);
    if (after_close)
        after_close(*this);
}

// An unposted edit is included as it stands, because write_value() changes the row in place.
wire::DataPacket RecordSet::to_packet() const {
    wire::DataPacket p;
    p.fields.reserve(fields_.size());
    for (const auto& f : fields_)
        p.fields.push_back({f->name(), f->type(), f->size()});
    p.rows.reserve(rows_.size());
    for (const auto& r : rows_)
        p.rows.push_back(r.values);
    return p;
}

// ---- navigation ----------------------------------------------------------------------------

void RecordSet::check_browse_for_move() {
    if (!active())
        throw not_open();
    // Moving posts an open edit. If post() throws, the caller has not touched current_ yet and the
    // set stays on its row.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        post();
}

void RecordSet::first() {
    check_browse_for_move();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    const bool moved = current_ != 0;
    current_ = 0;
    bof_ = true;
    eof_ = false;
    if (moved)
        scrolled();
}

void RecordSet::last() {
    check_browse_for_move();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    const int target = record_count() - 1;
    const bool moved = current_ != target;
    current_ = target;
    bof_ = false;
    eof_ = true;
    if (moved)
        scrolled();
}

void RecordSet::next() {
    check_browse_for_move();
    // Here eof_ is set only by a next() tried from the last row, not on arriving there: with 3
    // rows, current_ 2 gives 3 >= 3 and the row stays. A loop until eof therefore visits the last
    // row too.
    if (current_ + 1 >= record_count()) {
        eof_ = true;
        return;
    }
    ++current_;
    bof_ = eof_ = false;
    scrolled();
}

void RecordSet::prior() {
    check_browse_for_move();
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    --current_;
    bof_ = eof_ = false;
    scrolled();
}

// One-based; the current_ of -1 in an empty set gives 0.
int RecordSet::recno() const {
    return current_ + 1;
}

void RecordSet::move_to(int recno) {
    check_browse_for_move();
    if (rows_.empty())
        return;
    // recno is one-based and clamped: with 5 rows, 0 goes to the first row and 99 to index 4. The
    // empty check above is needed, as clamp requires its upper bound not to be below 1.
    const int target = std::clamp(recno, 1, record_count()) - 1;
    bof_ = eof_ = false;
    if (target == current_)
        return;
    current_ = target;
    scrolled();
}

int RecordSet::record_count() const {
    return static_cast<int>(rows_.size());
}

// ---- editing -------------------------------------------------------------------------------

wire::Row RecordSet::empty_row() const {
    // Default-constructed values, the same null as kNull, one for each field.
    return wire::Row(fields_.size());
}

void RecordSet::append() {
    begin_new_row(true);
}
void RecordSet::insert() {
    begin_new_row(false);
}

// Adds a null row and makes it current, in state Insert. With 3 rows and current_ 1, insert() puts
// it at 1 and the old row moves to 2, while append() puts it at 3. position_before_insert_ keeps
// the 1 for cancel().
void RecordSet::begin_new_row(bool at_end) {
    check_browse_for_move();
    if (before_insert)
        before_insert(*this);
    position_before_insert_ = current_;
    const int pos = at_end || current_ < 0 ? record_count() : current_;
    rows_.insert(rows_.begin() + pos, Row{next_row_id_++, empty_row()});
    current_ = insert_position_ = pos;
    bof_ = eof_ = false;
    edit_backup_.clear();
    modified_ = false;
    set_state(DataSetState::Insert);
    notify(RecordSetEvent::RowsChanged);
    try {
        if (on_new_record)
            on_new_record(*this);
    } catch (...) {
        // The new row never existed: drop it and go back to where the set stood.
        rows_.erase(rows_.begin() + insert_position_);
        insert_position_ = -1;
        current_ = rows_.empty() ? -1 : std::clamp(position_before_insert_, 0, record_count() - 1);
        eof_ = bof_ = rows_.empty();
        modified_ = false;
        set_state(DataSetState::Browse);
        notify(RecordSetEvent::RowsChanged);
        throw;
    }
    if (after_insert)
        after_insert(*this);
    // What the program prefilled is no entry of the person's: an untouched new row stays one.
    modified_ = false;
    scrolled();
}

void RecordSet::edit() {
    if (!active())
        throw not_open();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (rows_.empty()) {
        // Nothing to edit: an edit of an empty set starts a new row, as a grid does.
        append();
        return;
    }
    if (before_edit)
        before_edit(*this);
    // The whole row is saved once before_edit has run without a throw; cancel() and
    // delete_record() restore it from here.
    edit_backup_ = rows_[static_cast<std::size_t>(current_)].values;
    modified_ = false;
    set_state(DataSetState::Edit);
    if (after_edit)
        after_edit(*this);
}

// Outside an edit this does nothing, so callers may post freely. A throw from before_post refuses
// the post: the state, the row and the backup remain, and the person can go on or cancel.
// after_post runs in Browse, so it may begin another edit.
void RecordSet::post() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (before_post)
        before_post(*this);
    log_post();
    insert_position_ = -1;
    edit_backup_.clear();
    set_state(DataSetState::Browse);
    if (after_post)
        after_post(*this);
}

void RecordSet::cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (before_cancel)
        before_cancel(*this);
    // A new row is removed and the position from before the insert comes back; an edited row gets
    // its saved values again.
    if (state_ == DataSetState::Insert) {
        rows_.erase(rows_.begin() + insert_position_);
        insert_position_ = -1;
        current_ = rows_.empty() ? -1 : std::clamp(position_before_insert_, 0, record_count() - 1);
        bof_ = eof_ = rows_.empty();
        notify(RecordSetEvent::RowsChanged);
    } else {
        rows_[static_cast<std::size_t>(current_)].values = edit_backup_;
        notify(RecordSetEvent::RowChanged);
    }
    edit_backup_.clear();
    modified_ = false;
    set_state(DataSetState::Browse);
    if (after_cancel)
        after_cancel(*this);
}

void RecordSet::delete_record() {
    if (!active())
        throw not_open();
    if (state_ == DataSetState::Insert) {
        // Deleting a row that was never posted is cancelling it.
        cancel();
        return;
    }
    if (rows_.empty())
        throw Error("Não há registro para excluir.");
    if (before_delete)
        before_delete(*this);
    // The unposted changes are undone first, so that the log receives the row as it was before the
    // edit.
    if (state_ == DataSetState::Edit) {
        rows_[static_cast<std::size_t>(current_)].values = edit_backup_;
        edit_backup_.clear();
        modified_ = false;
    }
    log_delete(rows_[static_cast<std::size_t>(current_)]);
    rows_.erase(rows_.begin() + current_);
    if (rows_.empty()) {
        current_ = -1;
        bof_ = eof_ = true;
    } else {
        // The row after the deleted one moves into its place; if the last of 3 was deleted,
        // current_ goes from 2 to 1.
        current_ = std::min(current_, record_count() - 1);
        bof_ = eof_ = false;
    }
    notify(RecordSetEvent::RowsChanged);
    set_state(DataSetState::Browse);
    if (after_delete)
        after_delete(*this);
    scrolled();
}

// ---- values --------------------------------------------------------------------------------

const wire::Value& RecordSet::current_value(int field_index) const {
    // No current row, a negative index or a row with fewer cells reads as null instead of failing.
    if (current_ < 0 || field_index < 0)
        return kNull;
    const auto& values = rows_[static_cast<std::size_t>(current_)].values;
    return static_cast<std::size_t>(field_index) < values.size()
               ? values[static_cast<std::size_t>(field_index)]
               : kNull;
}

// Writes made through a Field end here. All checks come before the assignment, so a refused value
// leaves the row and modified_ unchanged. The order also decides the message: a set that is not
// editing is reported before a read-only field, and that before a wrong type or a long text.
void RecordSet::write_value(int field_index, wire::Value v) {
    Field& f = *fields_.at(static_cast<std::size_t>(field_index));
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw Error("O campo " + f.label() +
                    " só pode ser alterado durante a inclusão ou a alteração de um registro.");
    if (f.read_only())
        throw Error("O campo " + f.label() +
                    " não pode ser alterado neste registro. Para informá-lo, inclua um novo.");
    if (!fit_cell(v, f.type()))
        throw Error("O campo " + f.label() + " não aceita um valor desse tipo.");
    if (const auto* s = std::get_if<std::string>(&v);
        s && f.size() > 0 && utf8_length(*s) > static_cast<std::size_t>(f.size()))
        throw Error("\"" + *s + "\" passa dos " + std::to_string(f.size()) +
                    " caracteres do campo " + f.label() + ". Informe um texto mais curto.");
    rows_[static_cast<std::size_t>(current_)].values[static_cast<std::size_t>(field_index)] =
        std::move(v);
    modified_ = true;
    // Observers hear of the change before the field's own on_change, which may write other fields
    // through here again.
    notify(RecordSetEvent::RowChanged);
    if (f.on_change)
        f.on_change(f);
}

// ---- events and focus ----------------------------------------------------------------------

void RecordSet::set_state(DataSetState s) {
    if (state_ == s)
        return;
    state_ = s;
    notify(RecordSetEvent::StateChanged);
}

void RecordSet::reopened() {
    // Rules that follow the state also depend on the rows: a load over an open set counts as a
    // change of state, so that they run again over the new rows.
    if (state_ == DataSetState::Browse)
        notify(RecordSetEvent::StateChanged);
    else
        set_state(DataSetState::Browse);
}

void RecordSet::notify(RecordSetEvent e) {
    observers_.notify(*this, e);
}

void RecordSet::scrolled() {
    // Observers are told of the new row before after_scroll runs.
    notify(RecordSetEvent::Scrolled);
    if (after_scroll)
        after_scroll(*this);
}

void RecordSet::add_focus_target(FieldFocusTarget* t) {
    // Null and repeated targets are ignored. The set keeps plain pointers, so a target has to be
    // removed before it is destroyed.
    if (t && std::find(focus_targets_.begin(), focus_targets_.end(), t) == focus_targets_.end())
        focus_targets_.push_back(t);
}

void RecordSet::remove_focus_target(FieldFocusTarget* t) {
    std::erase(focus_targets_, t);
}

// The first target that takes the focus ends the search; if none does, nothing happens.
void RecordSet::focus_field(std::string_view field_name) {
    auto targets = focus_targets_; // a target may rebind while it takes the focus
    for (FieldFocusTarget* t : targets)
        if (t->focus_field(field_name))
            return;
}

} // namespace objv::tk

// The grid over a data source: columns, selection, the cell editor and the person's actions.
#include "objv/toolkit/grid.hpp"

#include "objv/toolkit/edit_mask.hpp"
#include "objv/toolkit/errors.hpp"
#include "objv/toolkit/form.hpp"

#include "shared_helpers.hpp"

namespace objv::tk {

namespace {

// Backspace is the one code below 32 that type_key lets through; it erases instead of adding text.
constexpr char32_t kBackspace = 8;

// A null set counts as not editing, so callers can pass record_set() unchecked.
bool editing(const RecordSet* set) {
    return set && (set->state() == DataSetState::Edit || set->state() == DataSetState::Insert);
}

} // namespace

Grid::Grid(Form* f, std::string name, Control* parent)
    : Control(f, std::move(name), ControlKind::Grid, parent) {}

// The source lists this grid as a focus target and must drop it before the grid goes. If the
// source went first, its destroy observer has already made source_ null.
Grid::~Grid() {
    if (source_)
        source_->remove_focus_target(this);
}

void Grid::set_data_source(DataSource* ds) {
    if (ds == source_)
        return;
    // Text still in the editor is thrown away here, not written: it belongs to a cell of the
    // source being left.
    drop_editor();
    if (source_)
        source_->remove_focus_target(this);
    // Both old subscriptions end before source_ changes. Left alive, the old source's destruction
    // would set source_ to null while it already points to the new one.
    source_sub_.reset();
    source_gone_.reset();
    source_ = ds;
    if (source_) {
        source_->add_focus_target(this);
        source_sub_ = source_->observe([this](DataSource& src, RecordSetEvent e) {
            // The editor belongs to one cell of one row being edited: anything else makes it
            // stale.
            const bool left_edit = e == RecordSetEvent::StateChanged && !editing(src.record_set());
            // A change into Edit or Insert keeps the editor open; a change out of them, as after a
            // post or cancel, closes it.
            if (e == RecordSetEvent::Scrolled || e == RecordSetEvent::Reloaded || left_edit)
                drop_editor();
        });
        // With source_ null, the destructor and a later set_data_source no longer call into the
        // source that is going away.
        source_gone_ = source_->observe_destroy([this](DataSource&) {
            editor_.reset();
            source_sub_.reset();
            source_ = nullptr;
            changed(Prop::DataSource);
        });
    }
    changed(Prop::DataSource);
}

// Observers are told before the caller gets the reference, so at that point they see only the
// field name, title and width set.
Column& Grid::add_column(std::string field_name, std::string title, int width) {
    Column c;
    c.field_name = std::move(field_name);
    c.title = std::move(title);
    c.width = width;
    columns_.push_back(std::move(c));
    changed(Prop::Columns);
    return columns_.back();
}

// With duplicate field names the first column wins. The -1 for no match can go straight to
// user_select_column, which refuses it.
int Grid::column_index(std::string_view field_name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (iequals(columns_[i].field_name, field_name))
            return static_cast<int>(i);
    return -1;
}

Column& Grid::column(std::string_view field_name) {
    const int i = column_index(field_name);
    if (i < 0)
        throw Error("A grade " + name() + " não tem coluna para o campo " +
                    std::string(field_name) + ".");
    return columns_[static_cast<std::size_t>(i)];
}

// An index outside the list throws std::out_of_range from at(); a negative one becomes a huge
// unsigned value and throws too.
void Grid::set_column_read_only(int index, bool v) {
    auto& c = columns_.at(static_cast<std::size_t>(index));
    if (c.read_only == v)
        return;
    c.read_only = v;
    changed(Prop::Columns);
}

void Grid::set_column_button_style(int index, ButtonStyle s) {
    auto& c = columns_.at(static_cast<std::size_t>(index));
    if (c.button_style == s)
        return;
    c.button_style = s;
    changed(Prop::Columns);
}

std::string Grid::selected_field() const {
    // columns() is open to change, so the selection may point past a shortened list.
    if (selected_ < 0 || selected_ >= static_cast<int>(columns_.size()))
        return {};
    return columns_[static_cast<std::size_t>(selected_)].field_name;
}

// The move made by code: it runs no column handlers and ignores a bad index silently, where
// user_select_column runs them and returns false.
void Grid::set_selected_index(int index) {
    if (index < 0 || index >= static_cast<int>(columns_.size()) || index == selected_)
        return;
    commit_editor();
    selected_ = index;
    changed(Prop::SelectedCell);
}

bool Grid::user_select_column(int index) {
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        return false;
    if (index == selected_)
        return true;
    // commit_editor writes to the field that selected_ names, so it must run before the move. An
    // Abort from on_col_exit keeps the old column, but the text is already in the field by then.
    commit_editor();
    try {
        if (on_col_exit)
            on_col_exit(*this);
    } catch (const Abort&) {
        return false;
    }
    selected_ = index;
    changed(Prop::SelectedCell);
    if (on_col_enter)
        on_col_enter(*this);
    return true;
}

bool Grid::user_select_column(std::string_view field_name) {
    return user_select_column(column_index(field_name));
}

// Steps over hidden columns and does not wrap. With columns 0, 1, 2 and 1 hidden, a tab from 0
// selects 2, and a tab from 2 returns false.
bool Grid::user_tab(bool backward) {
    if (!options_.tabs)
        return false;
    const int step = backward ? -1 : 1;
    const int count = static_cast<int>(columns_.size());
    for (int i = selected_ + step; i >= 0 && i < count; i += step) {
        if (!columns_[static_cast<std::size_t>(i)].visible)
            continue;
        // A refused move keeps the focus in the grid as well.
        user_select_column(i);
        return true;
    }
    return false;
}

void Grid::user_select_row(int recno) {
    RecordSet* set = record_set();
    if (!set || !set->active())
        return;
    // Order matters: the typed text goes into the field, the record is posted, then the row
    // changes. An exception from either of the first two leaves the row where it is.
    commit_editor();
    if (editing(set))
        set->post();
    set->move_to(recno);
}

// Returns true only if the key opened the editor or changed its text. A refused key leaves the
// editor's text as it was, though the set may already have gone into edit.
bool Grid::type_key(char32_t ch) {
    RecordSet* set = record_set();
    if (!set || !set->active() || selected_field().empty() || !options_.editing ||
        !effectively_enabled())
        return false;
    if (on_key_press)
        on_key_press(*this, ch);
    // Tested after on_key_press, so the handler also sees control characters that the grid then
    // refuses, such as 13.
    if (ch == 0 || (ch < 32 && ch != kBackspace))
        return false;
    // Looks the column and field up afresh on each call, because the second call below must see
    // what append or edit has changed.
    const auto writable = [&]() -> Field* {
        const Column& col = columns_[static_cast<std::size_t>(selected_)];
        Field* f = set->find_field(col.field_name);
        return f && !col.read_only && !f->read_only() ? f : nullptr;
    };
    Field* field = writable();
    if (!field || (ch != kBackspace && !field->is_valid_char(ch)))
        return false;
    // The first key on a browsing set starts the edit. An empty set has no row to edit, so it gets
    // a new one, or the key is refused if appending is off.
    if (set->state() == DataSetState::Browse) {
        if (set->is_empty() && !options_.appending)
            return false;
        if (set->is_empty())
            set->append();
        else
            set->edit();
        // New-row handlers may have moved to another column or closed this one.
        field = writable();
        if (!field || (ch != kBackspace && !field->is_valid_char(ch)))
            return false;
    }
    // A closed editor opens with the cell's text selected: the first key replaces it, as does
    // the first key after select_cell_text.
    const bool replace = text_selected_ || !editor_;
    const std::string base = replace ? std::string() : *editor_;
    const EditMask mask(field->edit_mask());
    std::optional<std::string> next;
    if (ch == kBackspace)
        next = mask.erase_last(base);
    else
        next = mask.type(base, ch);
    if (!next)
        return false;
    // The limit is tested on the whole resulting text, through utf8_length because size() counts
    // bytes: "ação" has four characters in six bytes.
    if (field->type() == wire::FieldType::String && field->size() > 0 &&
        utf8_length(*next) > static_cast<std::size_t>(field->size()))
        return false;
    const bool was_open = editor_.has_value();
    // Opening the editor counts as a change even if its text is empty. This must be worked out
    // before next is moved into editor_.
    const bool text_changed = !was_open || *editor_ != *next;
    editor_ = std::move(next);
    text_selected_ = false;
    if (text_changed)
        changed(Prop::Custom);
    return text_changed || !was_open;
}

bool Grid::user_key(char32_t ch) {
    return type_key(ch);
}

void Grid::select_cell_text() {
    if (editor_)
        text_selected_ = true;
}

// Goes key by key, so each character passes the handler, the field's check and the mask. A refused
// character is skipped and the rest still follow; empty text becomes one backspace on the selected
// text.
void Grid::user_type_cell(std::string_view text) {
    select_cell_text();
    if (text.empty()) {
        type_key(kBackspace);
        return;
    }
    for (char32_t ch : utf8_to_u32(text))
        type_key(ch);
}

// Text with nowhere to go is dropped without an error: the set is not editing, no column is
// selected or the field is missing.
void Grid::commit_editor() {
    if (!editor_)
        return;
    RecordSet* set = record_set();
    if (!editing(set) || selected_field().empty()) {
        drop_editor();
        return;
    }
    Field* field = set->find_field(selected_field());
    if (!field) {
        drop_editor();
        return;
    }
    // Written before the editor closes: a refused value keeps what the person typed.
    field->set_as_string(*editor_);
    drop_editor();
}

void Grid::drop_editor() {
    text_selected_ = false;
    if (!editor_)
        return;
    editor_.reset();
    changed(Prop::Custom);
}

void Grid::user_append() {
    RecordSet* set = record_set();
    if (!set || !set->active() || !options_.editing || !options_.appending)
        return;
    // The open row is finished first, so an exception while writing or posting it means no new row
    // is started.
    commit_editor();
    if (editing(set))
        set->post();
    set->append();
}

void Grid::user_post() {
    RecordSet* set = record_set();
    commit_editor();
    if (editing(set))
        set->post();
}

void Grid::user_cancel() {
    RecordSet* set = record_set();
    // Dropped, not committed, so the typed text never reaches the field.
    drop_editor();
    if (editing(set))
        set->cancel();
}

void Grid::user_delete() {
    RecordSet* set = record_set();
    // An empty set is refused unless a row is being edited or inserted in it.
    if (!set || !set->active() || !options_.deleting || (set->is_empty() && !editing(set)))
        return;
    if (options_.confirm_delete && confirm_delete && !confirm_delete(*this))
        return;
    drop_editor();
    set->delete_record();
}

void Grid::user_edit_button() {
    // An empty name also covers a selection past the end of the list, which keeps the index below
    // in range.
    if (selected_field().empty())
        return;
    const Column& col = columns_[static_cast<std::size_t>(selected_)];
    if (col.button_style == ButtonStyle::Ellipsis && on_edit_button_click)
        on_edit_button_click(*this);
}

// The column is looked up before the focus moves, so an unknown field leaves the focus alone. The
// selection changes only once the grid has the focus.
bool Grid::focus_field(std::string_view field_name) {
    const int index = column_index(field_name);
    if (index < 0 || !form())
        return false;
    if (!form()->set_focus(*this))
        return false;
    set_selected_index(index);
    return true;
}

// Form::set_focus calls this before any exit handler, so an exception from the commit keeps the
// focus here. The commit comes first because it can make a new row modified, and such a row is not
// cancelled.
void Grid::focus_leaving() {
    commit_editor();
    RecordSet* set = record_set();
    if (options_.cancel_on_exit && set && set->state() == DataSetState::Insert && !set->modified())
        set->cancel();
}

} // namespace objv::tk

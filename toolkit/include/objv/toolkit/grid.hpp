// A grid over a data source: the daily and product grids of the screens.
//
// The grid holds columns bound to field names. The person selects a row and a column, types into
// a cell (which starts an edit of the current row, or an insert when the set is empty or on the
// append row), appends, posts by leaving the row, cancels and deletes. Typed characters pass the
// key filter, then the field's validity and edit mask. The cell editor's text is written into the
// field before the column is left, before a post and when the grid loses the focus.
#pragma once

#include "objv/toolkit/control.hpp"
#include "objv/toolkit/data_source.hpp"

#include <array>
#include <optional>

namespace objv::tk {

enum class ButtonStyle { Auto, Ellipsis, None };

struct Column {
    std::string field_name;
    std::string title;
    int width = 64;
    bool read_only = false;
    ButtonStyle button_style = ButtonStyle::Auto;
    bool visible = true;
};

struct GridOptions {
    bool editing = true;
    bool titles = true;
    bool column_resize = true;
    bool col_lines = true;
    bool row_lines = true;
    bool tabs = true;
    bool always_show_selection = true;
    bool confirm_delete = true;
    bool cancel_on_exit = true; // an untouched new row is dropped when the grid loses the focus
    bool indicator = false;
    bool row_select = false;
    // Whether the person may add rows (Insert, Down on the last row, typing into an empty
    // grid) and delete them (Ctrl+Delete); editing the rows is `editing`.
    bool appending = true;
    bool deleting = true;
};

class Grid : public Control, public FieldFocusTarget {
public:
    Grid(Form* f, std::string name, Control* parent);
    ~Grid() override;

    DataSource* data_source() const { return source_; }
    void set_data_source(DataSource* ds);
    RecordSet* record_set() const { return source_ ? source_->record_set() : nullptr; }

    std::vector<Column>& columns() { return columns_; }
    const std::vector<Column>& columns() const { return columns_; }
    Column& add_column(std::string field_name, std::string title, int width);
    // Index of the column bound to that field, or -1.
    int column_index(std::string_view field_name) const;
    Column& column(std::string_view field_name);
    void set_column_read_only(int index, bool v);
    void set_column_button_style(int index, ButtonStyle s);

    GridOptions& options() { return options_; }
    const GridOptions& options() const { return options_; }
    Color background() const { return color(); }

    int selected_index() const { return selected_; }
    // The field name of the selected column ("" without columns).
    std::string selected_field() const;
    // Code selecting a column: no column-exit event.
    void set_selected_index(int index);

    // Refuse the move to another column by throwing (Abort after a message).
    std::function<void(Grid&)> on_col_exit;
    std::function<void(Grid&)> on_col_enter;
    // Sees each typed character; setting it to 0 drops it.
    std::function<void(Grid&, char32_t&)> on_key_press;
    std::function<void(Grid&)> on_edit_button_click;
    // Asked before a delete when options().confirm_delete; returns whether to delete. The host
    // sets it to its yes/no dialog; without it, deletes are confirmed.
    std::function<bool(Grid&)> confirm_delete;

    // The person's actions. Each first needs the grid to hold the focus; the shells move the focus
    // into the grid as a click would before calling them.
    // Moves to another column: writes the cell editor back, runs on_col_exit (which may refuse),
    // selects the column and runs on_col_enter. Returns false when refused by an Abort (the
    // selected column is then wherever the handler left it); any other exception goes on.
    bool user_select_column(int index);
    bool user_select_column(std::string_view field_name);
    // Tab (or Shift+Tab) in the grid: with the tabs option, the move to the next (previous) shown
    // column, through on_col_exit. Returns false past the last (first) column or without the
    // option: the focus then goes on to the next control.
    bool user_tab(bool backward);
    // Moves to row N (1-based); posts an edit or insert first.
    void user_select_row(int recno);
    // Typing into a cell, the one rule of both shells. user_key types one character into the
    // selected cell: key filter, field validity and edit mask. It starts an edit (or an insert on
    // an empty set) when browsing; refused on a read-only column or field. While the cell's text
    // is selected (always when its editor is closed, and after select_cell_text), the first key
    // that gets through replaces the text, backspace (8) clears it; otherwise keys add to the
    // editor's text and backspace removes its last character. A refused key leaves the text and
    // its selection as they were. Returns whether the cell text changed.
    bool user_key(char32_t ch);
    // The person selects the whole text of the open cell editor (a no-op with none open: the
    // cell's text counts as selected then).
    void select_cell_text();
    // Selects the cell's text and types `text` over it key by key; "" clears it.
    void user_type_cell(std::string_view text);
    void user_append();      // Insert key, or Down on the last row
    void user_post();        // Enter, or leaving the row
    void user_cancel();      // Esc
    void user_delete();      // Ctrl+Delete, after confirm_delete
    void user_edit_button(); // the ellipsis button of the selected cell

    // The cell editor's text while the person types (what the renderer shows in the cell).
    const std::optional<std::string>& cell_editor() const { return editor_; }
    // Writes the cell editor's text into the field (a no-op when nothing was typed).
    void commit_editor();

    bool focusable_kind() const override { return true; }
    bool focus_field(std::string_view field_name) override;
    void focus_leaving() override;

private:
    void drop_editor();
    bool type_key(char32_t ch);
    DataSource* source_ = nullptr;
    std::vector<Column> columns_;
    GridOptions options_;
    int selected_ = 0;
    std::optional<std::string> editor_;
    bool text_selected_ = false; // the open editor's text is selected
    Subscription source_sub_;
    Subscription source_gone_;
};

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

class Navigator : public Control {
public:
    Navigator(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::Navigator, parent) {}
    DataSource* data_source() const { return source_; }
    void set_data_source(DataSource* ds);
    bool focusable_kind() const override { return false; }
    // Whether a button can act now (the navigator enabled, the button offered, the set open,
    // the move possible).
    bool button_enabled(NavButton b) const;
    // A screen withdraws a button where its rules forbid what it would start; all are offered
    // at first.
    void set_button_offered(NavButton b, bool offered);
    bool button_offered(NavButton b) const;
    // The person clicking a button; does nothing when button_enabled(b) is false. Delete asks
    // confirm_delete first; Refresh runs on_refresh.
    void user_click(NavButton b);
    std::function<bool(Navigator&)> confirm_delete;
    std::function<void(Navigator&)> on_refresh;

private:
    DataSource* source_ = nullptr;
    Subscription source_gone_;
    std::array<bool, 10> offered_{true, true, true, true, true, true, true, true, true, true};
};

// A read-only text that shows one field of the current row.
class DBText : public Control {
public:
    DBText(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::DBText, parent) {}
    DataSource* data_source() const { return source_; }
    void set_data_source(DataSource* ds);
    const std::string& field_name() const { return field_; }
    void set_field_name(std::string v);
    // The field's text on the current row, or "" when there is none.
    std::string text() const;
    bool focusable_kind() const override { return false; }

private:
    DataSource* source_ = nullptr;
    std::string field_;
    Subscription sub_;
    Subscription source_gone_;
};

std::string_view nav_button_name(NavButton b); // "first", "prior", ...
std::optional<NavButton> parse_nav_button(std::string_view name);

} // namespace objv::tk

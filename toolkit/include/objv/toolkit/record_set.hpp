// The in-memory record set with a change log.
//
// A record set has fields (declared before it is opened, or taken from the first packet), rows,
// a current row and one of four states. It is loaded whole from a data packet and hands its
// pending changes out as a change set. Event order:
//   insert/append: before_insert, state becomes Insert (data sources notify), on_new_record,
//                  after_insert, after_scroll. If on_new_record throws, the new row is dropped,
//                  the set goes back to Browse and the error goes on.
//   edit:          before_edit, state Edit, after_edit.
//   post:          before_post (a throw leaves state and values as they were), the change is
//                  logged, state Browse, after_post.
//   delete:        before_delete, row removed and logged, after_delete, after_scroll.
//   cancel:        before_cancel, the row's edits discarded (a new row removed), state Browse,
//                  after_cancel.
//   load:          the whole content is replaced, the set is open in Browse on the first row,
//                  after_open, then after_scroll only when a row exists. The change log is empty.
//                  A load (or open_empty) over a set already browsing reports StateChanged all
//                  the same: state rules depend on the rows too.
//   close:         before_close, state Inactive, rows dropped, after_close.
//   cancel_updates: a pending edit or insert is cancelled first; the rows then are the last
//                  loaded or merged ones again; observers hear RowsChanged (no after_scroll).
// Moving to another row while in Edit or Insert posts first (as a grid does).
#pragma once

#include "objv/toolkit/observer.hpp"
#include "objv/wire/packet.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::tk {

enum class DataSetState { Inactive, Browse, Edit, Insert };
std::string_view state_name(DataSetState s); // "inactive", "browse", "edit", "insert"

class RecordSet;
class DataSource;

class Field {
public:
    Field(RecordSet* owner, std::string name, wire::FieldType type, int size);

    const std::string& name() const { return name_; }
    wire::FieldType type() const { return type_; }
    int size() const { return size_; }

    const std::string& display_label() const { return display_label_; }
    void set_display_label(std::string v);
    // How messages name the field: its display label, else its name.
    const std::string& label() const { return display_label_.empty() ? name_ : display_label_; }
    const std::string& edit_mask() const { return edit_mask_; }
    void set_edit_mask(std::string v);
    int display_width() const { return display_width_; }
    void set_display_width(int v);
    bool read_only() const { return read_only_; }
    void set_read_only(bool v);
    bool visible() const { return visible_; }
    void set_visible(bool v);
    int tag() const { return tag_; }
    void set_tag(int v);

    // Value of the current row. A set without a current row reads as null.
    const wire::Value& value() const;
    bool is_null() const;
    // Text of the value: "" for null; dates "dd/mm/yyyy"; numbers without trailing zeros
    // ("150", "1500.5"); Booleans "True"/"False".
    std::string as_string() const;
    // The number (0 for null); throws Error when the text is not a number.
    double as_float() const;
    std::optional<wire::Date> as_date() const;

    // Writing needs Edit or Insert state and a writable field, else it throws Error with a clear
    // text. A string longer than the field's size throws too. set_as_string converts the text
    // to the field's type ("" sets null; numbers accept '.' or ',' as the decimal separator;
    // dates "dd/mm/yyyy" or "yyyy-mm-dd") and throws Error when it cannot.
    void set_value(wire::Value v);
    void set_as_string(std::string_view text);
    void set_as_float(double v);
    void set_as_date(wire::Date d);
    void clear();

    // Whether a typed character can be part of this field's text at all (a float field takes
    // digits, signs, exponent and decimal separators; an integer field digits and signs).
    bool is_valid_char(char32_t ch) const;

    // Asks the controls showing this field to put the focus on it (a grid selects its column).
    void focus_control();

    std::function<void(Field&)> on_change; // after a write of this field's value

private:
    friend class RecordSet;
    RecordSet* owner_;
    int index_ = -1;
    std::string name_;
    wire::FieldType type_;
    int size_;
    std::string display_label_;
    std::string edit_mask_;
    int display_width_ = 0;
    bool read_only_ = false;
    bool visible_ = true;
    int tag_ = 0;
};

// What a record set tells its observers.
enum class RecordSetEvent {
    StateChanged, // state() changed, or the set was reloaded while browsing
    Reloaded,     // the whole content was replaced or dropped
    Scrolled,     // the current row changed
    RowChanged,   // a value of the current row changed
    RowsChanged,  // a row was added or removed, or the change log undid changes
    FieldsChanged // field settings changed (mask, read-only, label, ...)
};

// A control that shows a record set's data and can take the focus for a field (grids).
class FieldFocusTarget {
public:
    virtual ~FieldFocusTarget() = default;
    // Returns true when it took the focus for that field.
    virtual bool focus_field(std::string_view field_name) = 0;
};

class RecordSet {
public:
    explicit RecordSet(std::string name = {});
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    const std::string& name() const { return name_; }

    // Declares a persistent field. Only allowed while inactive.
    Field& add_field(std::string name, wire::FieldType type, int size = 0);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    // Throws Error naming the field when there is none of that name (case-insensitive).
    Field& field(std::string_view name);
    const Field& field(std::string_view name) const;
    Field* find_field(std::string_view name);

    DataSetState state() const { return state_; }
    bool active() const { return state_ != DataSetState::Inactive; }

    // Replaces the content by the packet's rows. Persistent fields take the packet's column of
    // the same name (a missing one stays null); without persistent fields the packet's columns
    // become the fields. Throws Error when a column's type does not fit its field.
    void load(const wire::DataPacket& packet);
    // Opens an empty set with the declared fields.
    void open_empty();
    void close();
    // The current content as a packet (fields and rows).
    wire::DataPacket to_packet() const;

    // Navigation. Each move that lands on another row runs after_scroll.
    void first();
    void next();
    void prior();
    void last();
    // 1-based; 0 when there is no current row.
    int recno() const;
    void move_to(int recno);
    int record_count() const;
    bool is_empty() const { return record_count() == 0; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // Editing.
    void append(); // a new row at the end
    void insert(); // a new row before the current one
    void edit();   // on an empty set: append(), as there is no row to edit
    void post();   // outside Edit and Insert: nothing
    void cancel();
    void delete_record();
    // Whether a field of the current row was written since the edit or insert began (the
    // writes of on_new_record and after_insert, the program's prefill, do not count).
    bool modified() const { return modified_; }

    // The change log.
    int change_count() const;
    wire::ChangeSet change_set() const;
    // The pending changes become the base data; the log is empty afterwards.
    void merge_change_log();
    // Undoes every pending change: the content is the last loaded or merged one again.
    void cancel_updates();
    bool log_changes() const { return true; }

    // Events, in the order the header comment gives.
    std::function<void(RecordSet&)> before_insert, after_insert, on_new_record;
    std::function<void(RecordSet&)> before_edit, after_edit;
    std::function<void(RecordSet&)> before_post, after_post;
    std::function<void(RecordSet&)> before_delete, after_delete;
    std::function<void(RecordSet&)> before_cancel, after_cancel;
    std::function<void(RecordSet&)> after_scroll, after_open, before_close, after_close;

    [[nodiscard]] Subscription observe(std::function<void(RecordSet&, RecordSetEvent)> cb) {
        return observers_.subscribe(std::move(cb));
    }

    // Controls that can take the focus for a field register here (through their data source).
    void add_focus_target(FieldFocusTarget* t);
    void remove_focus_target(FieldFocusTarget* t);

    // Internal to Field.
    const wire::Value& current_value(int field_index) const;
    void write_value(int field_index, wire::Value v);
    void focus_field(std::string_view field_name);

private:
    friend class Field;
    friend class DataSource;
    struct Row {
        std::uint64_t id;
        wire::Row values;
    };
    struct LogEntry {
        wire::Change::Op op;
        std::uint64_t row_id;
        wire::Row old_values; // modify, delete: the values when the log entry began
        wire::Row new_values; // insert, modify
        int position;         // delete: where the row stood, to put it back
    };

    void set_state(DataSetState s);
    // Browse after a load: StateChanged also when the set was browsing already.
    void reopened();
    void notify(RecordSetEvent e);
    void scrolled();
    void begin_new_row(bool at_end);
    void check_browse_for_move();
    wire::Row empty_row() const;
    // Logging, with pending changes of one row kept as one entry (see change_log.cpp).
    void log_post();
    void log_delete(const Row& row);

    std::string name_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Row> rows_;
    std::vector<LogEntry> log_;
    std::uint64_t next_row_id_ = 1;
    int current_ = -1; // index into rows_, -1 when none
    bool eof_ = true, bof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    wire::Row edit_backup_;    // the row's values when the edit began
    int insert_position_ = -1; // where the new row stands while inserting
    int position_before_insert_ = -1;
    bool modified_ = false;
    ObserverList<RecordSet&, RecordSetEvent> observers_;
    std::vector<FieldFocusTarget*> focus_targets_;
    // Data sources bound to this set, unbound when it is destroyed so none is left dangling.
    std::vector<DataSource*> sources_;
    // Rows loaded or merged have ids below this one, in the order they stand; rows inserted
    // since have this id or above. cancel_updates relies on it to put deleted rows back.
    std::uint64_t first_new_id_ = 1;
    // The fields were taken from a packet rather than declared.
    bool auto_fields_ = false;
};

} // namespace objv::tk

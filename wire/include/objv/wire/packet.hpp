// Data packets and change sets as plain values.
//
// A data packet is a table of named, typed columns and rows; a change set is the pending-change
// log of a record set (inserted, modified and deleted rows with their values). Both cross the
// wire between the client and the application server; this header knows nothing of JSON, the
// toolkit or SQL, so the record set and the server can share it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace objv::wire {

// A calendar date without time of day.
using Date = std::chrono::year_month_day;

enum class FieldType { String, Date, Float, Integer, Boolean };

// A cell: null, or a value of one of the field types.
using Value = std::variant<std::monostate, std::string, Date, double, std::int64_t, bool>;

inline bool is_null(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for String fields; 0 elsewhere
    bool operator==(const FieldDef&) const = default;
};

using Row = std::vector<Value>;

struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<Row> rows;

    // Index of the field of that name (exact, case-insensitive), or -1.
    int field_index(std::string_view name) const;
    bool operator==(const DataPacket&) const = default;
};

struct Change {
    enum class Op { Insert, Modify, Delete };
    Op op = Op::Insert;
    Row old_values; // empty for Insert
    Row new_values; // empty for Delete
    bool operator==(const Change&) const = default;
};

struct ChangeSet {
    std::vector<FieldDef> fields;
    std::vector<Change> changes;

    int field_index(std::string_view name) const;
    bool operator==(const ChangeSet&) const = default;
};

// "YYYY-MM-DD" for a valid date.
std::string format_iso_date(Date d);
// Parses "YYYY-MM-DD"; nullopt when the text is not a valid calendar date.
std::optional<Date> parse_iso_date(std::string_view text);

std::string_view field_type_name(FieldType t);
std::optional<FieldType> parse_field_type(std::string_view name);

} // namespace objv::wire

// Applying a change set to one table: one statement per change, in one all-or-nothing write.
//
// An insert must not hit an existing key and needs its parent rows; a modify or a delete only
// applies where the stored row still holds every old value of the change, so a client that
// edited a stale copy is refused instead of overwriting someone else's work. The database
// decides the first two with its own keys (primary and foreign): a violation becomes the
// table's refusal, and only then are the parents looked up, to say which one is missing.
#pragma once

#include "methods/args.hpp"
#include "methods/audit.hpp"
#include "storage/storage.hpp"

#include "objv/wire/packet.hpp"

#include <soci/soci.h>

#include <vector>

namespace objv::server {

struct ColumnSpec {
    const char* name;
    wire::FieldType type;
    std::size_t size; // characters, for texts
    bool key;
};

// A row that must exist for an insert, found by a COUNT(*) query over key columns bound by
// their column names.
struct ParentCheck {
    const char* query;
    std::vector<const char*> columns;
    const char* message;
};

struct TableSpec {
    const char* table;
    std::vector<ColumnSpec> columns;
    std::vector<ParentCheck> parents;
    const char* duplicate_message;
};

// A table's statement texts and parameter names, built once for each engine.
class TableWriter {
public:
    explicit TableWriter(TableSpec spec);
    const TableSpec& spec() const { return spec_; }

    struct Texts {
        std::string insert, update, remove;
    };
    const Texts& texts(const Engine& e) const;
    // ":N0", ":N1", … for new values and ":O0", … for old ones, without the colon.
    const std::vector<std::string>& new_names() const { return new_names_; }
    const std::vector<std::string>& old_names() const { return old_names_; }

private:
    TableSpec spec_;
    std::vector<std::pair<const Engine*, Texts>> texts_;
    std::vector<std::string> new_names_, old_names_;
};

// One change reduced to the table's columns, in the order of TableSpec::columns.
struct TableChange {
    wire::Change::Op op;
    wire::Row old_values;
    wire::Row new_values;
};

// Takes the table's columns out of the change set in argument `arg` (other fields, such as a
// day text or a product name, are ignored). Throws InvalidCall when a column is missing or of
// another type, a key is null, or a text is longer than its column.
std::vector<TableChange> read_changes(const TableSpec& spec, const wire::ChangeSet& changes,
                                      const Args& args, std::size_t arg);

// The values of a single insert and its audit row (the load drivers' reference binds them to
// the engine's with_insert of the two).
Params single_insert_params(const TableWriter& table, const TableChange& insert,
                            const AuditStamp& stamp);

// The writer of the daily targets (METAVNDLOJA), for its method and the load drivers that run
// its statements as their reference.
const TableWriter& daily_table();

// Writes all changes or none (Storage::write): throws Refusal with the table's messages. Each
// change is audited under `stamp` with the change itself.
void write_changes(Storage& storage, const TableWriter& table,
                   const std::vector<TableChange>& changes, const AuditStamp& stamp);

} // namespace objv::server

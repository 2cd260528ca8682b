// Applying a change set to one table: checked first, then written in one transaction.
//
// An insert must not hit an existing key and needs its parent rows; a modify or a delete only
// applies where the stored row still holds every old value of the change, so a client that
// edited a stale copy is refused instead of overwriting someone else's work.
#pragma once

#include "args.hpp"
#include "audit.hpp"
#include "storage.hpp"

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

// Writes all changes in one transaction, or none: throws Refusal with the table's messages.
// Each change is audited under `stamp` in the same transaction.
void write_changes(Connection& c, const TableSpec& spec, const std::vector<TableChange>& changes,
                   const AuditStamp& stamp);

} // namespace objv::server

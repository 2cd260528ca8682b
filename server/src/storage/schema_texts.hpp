// The schema as schema.cpp writes it, handed to the engine that creates it (engine.hpp).
#pragma once

#include <span>

namespace objv::server {

class Connection;

// A column that a later version added to a table of an earlier one.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* type;
};

struct SchemaTexts {
    std::span<const char* const> tables; // CREATE TABLE IF NOT EXISTS texts
    std::span<const AddedColumn> added_columns;
    const char* audit_columns; // the audit table's columns after its key
    std::span<const char* const> audit_indexes;
    int version;
};

// Records `version` as the schema's, inside the schema step's transaction; throws when the
// database holds a later one.
void store_schema_version(Connection& c, int version);

} // namespace objv::server

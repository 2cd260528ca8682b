// The schema step on Firebird: the tables of schema.cpp, the indexes, and the helper objects
// that query texts written for the InterBase line of databases call.
#pragma once

#include "storage/connection.hpp"
#include "storage/schema_texts.hpp"

#include <span>

namespace objv::server {

// Creates what is missing (Firebird has no "IF NOT EXISTS": the catalogue says what is there).
// `tables` are schema.cpp's "CREATE TABLE IF NOT EXISTS NAME (…)" texts, whose column types
// Firebird reads as they are; `added` the columns later versions added to them (added when
// missing); `audit_columns` the audit table's columns after its key.
// Several processes may run it at once: one that loses a race reads the catalogue again.
void create_firebird_schema(Connection& c, std::span<const char* const> tables,
                            std::span<const AddedColumn> added, const char* audit_columns,
                            int version);

} // namespace objv::server

// The tables of the sales-target module and the version that says they are there.
#pragma once

#include "storage/connection.hpp"

namespace objv::server {

// 2: users, sessions, audit, transfer batches; 3: plan and import batches; 4: each session's
// idle limit; 5: actual sales and their loads
inline constexpr int schema_version_current = 5;

// Creates whatever is missing, in one transaction; safe to run again and from several
// processes at once.
void create_schema(Connection& c);

// The version recorded in the database, 0 when the schema was never created.
int schema_version(Connection& c);

// Throws std::runtime_error, with a message that says to run --init, unless the database holds
// the schema this server knows.
void require_schema(Connection& c);

} // namespace objv::server

// What a query needs of Firebird's client beyond SOCI (private to the host).
#pragma once

namespace soci {
class session;
class statement;
} // namespace soci

namespace objv::host::detail {

// True when the session runs on Firebird.
bool is_firebird(soci::session& session);

// allow_null_inputs() — Marks every input of the prepared and bound statement as nullable.
// Firebird describes an input compared with a NOT NULL column as NOT NULL, and then ignores the
// null indicator SOCI sets and reads the value buffer, which holds nothing: a null parameter
// would not be null.
void allow_null_inputs(soci::statement& st);

} // namespace objv::host::detail

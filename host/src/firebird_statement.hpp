// What a query needs of Firebird's client beyond SOCI (private to the host).
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// A text input longer than Firebird describes it (the width of the column it is compared with,
// or of a procedure's argument).
struct TooLong {
    std::size_t input; // position among the inputs
    int characters;    // the most the input takes
};
// first_too_long() — The first of `values` (the inputs in order; a null one is never too long)
// that its input cannot take, which Firebird would refuse with a truncation error.
std::optional<TooLong> first_too_long(soci::statement& st,
                                      const std::vector<std::optional<std::string>>& values);

} // namespace objv::host::detail

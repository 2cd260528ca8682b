// Selection lists of the transfer screen: codes joined by ";".
#pragma once

#include "objv/server/database.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

// The elements of a list, each without surrounding blanks; empty elements are dropped.
std::vector<std::string> split_list(std::string_view list);

// The elements as a JSON array text.
std::string list_as_json(std::string_view list);

// Elements as the one value a list is bound as (see list_items in sql.hpp), so that they are
// compared whole and never pasted into SQL: a JSON array where the database reads JSON, and on
// Firebird the elements joined by ";" (which no element holds: lists are split on it).
std::string list_param(Dialect d, const std::vector<std::string>& items);

} // namespace objv::server

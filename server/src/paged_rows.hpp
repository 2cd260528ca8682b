// Reading a large result in pages of rows in key order, so that memory stays flat on every
// backend (libpq hands over a whole result at once; a page bounds it).
#pragma once

#include "connection.hpp"

#include <functional>
#include <string>
#include <vector>

namespace objv::server {

// Runs `select_where` (a SELECT ending in a WHERE clause, whose first `key_count` columns are
// the columns `keys` lists, a unique key) page after page, each page starting after the last row
// of the one before, and calls `fn` with every row in key order. `key_starts` are values below
// every key (the first page starts after them).
void for_each_row_paged(Connection& c, const std::string& select_where, const std::string& keys,
                        const std::vector<wire::Value>& key_starts, const Params& params,
                        const std::vector<wire::FieldDef>& fields,
                        const std::function<void(const wire::Row&)>& fn);

} // namespace objv::server

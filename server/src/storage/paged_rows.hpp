// Reading a large result in pages of rows in key order, so that memory stays flat on every
// backend (libpq hands over a whole result at once; a page bounds it).
#pragma once

#include "storage/connection.hpp"

#include <functional>
#include <string>
#include <vector>

namespace objv::server {

// The pages of `select_where` (a SELECT ending in a WHERE clause, whose first columns are the
// columns `keys` lists, a unique key), each page starting after the last row of the one before.
// `key_starts` are values below every key. A connection is needed per page only, so a slow
// reader of the pages holds none in between.
class PagedRows {
public:
    PagedRows(const std::string& select_where, const std::string& keys,
              std::vector<wire::Value> key_starts, Params params,
              std::vector<wire::FieldDef> fields);
    // Calls `fn` with each row of the next page; false when no page is left after this one.
    bool next(Connection& c, const std::function<void(const wire::Row&)>& fn);

private:
    std::string select_where_, keys_;
    std::string query_; // built for the first connection's dialect
    std::vector<wire::Value> last_;
    Params params_;
    std::vector<wire::FieldDef> fields_;
    bool done_ = false;
};

// Every page, in order, on one connection.
void for_each_row_paged(Connection& c, const std::string& select_where, const std::string& keys,
                        const std::vector<wire::Value>& key_starts, const Params& params,
                        const std::vector<wire::FieldDef>& fields,
                        const std::function<void(const wire::Row&)>& fn);

} // namespace objv::server

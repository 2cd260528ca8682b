/*
 * Reads a query in pages by key instead of by offset: each page asks for the rows after the last
 * key seen, and a full page leaves its last key for the next.
 */
#include "storage/paged_rows.hpp"

#include <fmt/format.h>

namespace objv::server {

namespace {

constexpr int page_rows = 20000;

} // namespace

PagedRows::PagedRows(const std::string& select_where, const std::string& keys,
                     std::vector<wire::Value> key_starts, Params params,
                     std::vector<wire::FieldDef> fields)
    : select_where_(select_where), keys_(keys), last_(std::move(key_starts)),
      params_(std::move(params)), fields_(std::move(fields)) {}

bool PagedRows::next(Connection& c, const std::function<void(const wire::Row&)>& fn) {
    if (done_)
        return false;
    if (query_.empty()) {
        const std::string where = c.engine().keys_after(keys_);
        query_ =
            fmt::format("{} AND {} ORDER BY {} LIMIT {}", select_where_, where, keys_, page_rows);
    }
    // A copy, so that params_ stays free of the K values, which change with each page.
    Params p = params_;
    for (std::size_t k = 0; k < last_.size(); ++k)
        p.value(fmt::format("K{}", k), last_[k]);
    // Only the last row of a full page moves last_; if fn throws, the next call reads the same
    // page again.
    int n = 0;
    c.for_each_row(query_, p, fields_, [&](const wire::Row& row) {
        fn(row);
        if (++n == page_rows)
            for (std::size_t k = 0; k < last_.size(); ++k)
                last_[k] = row[k];
    });
    // A full page cannot tell whether more rows follow: 40000 rows take three queries, the last
    // one empty.
    done_ = n < page_rows;
    return !done_;
}

void for_each_row_paged(Connection& c, const std::string& select_where, const std::string& keys,
                        const std::vector<wire::Value>& key_starts, const Params& params,
                        const std::vector<wire::FieldDef>& fields,
                        const std::function<void(const wire::Row&)>& fn) {
    PagedRows pages(select_where, keys, key_starts, params, fields);
    while (pages.next(c, fn)) {
    }
}

} // namespace objv::server

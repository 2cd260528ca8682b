/*
 * Walks a large query by key instead of by offset: each page restarts after the last key seen, so
 * no page has to skip over earlier rows.
 */
#include "paged_rows.hpp"

#include <fmt/format.h>

namespace objv::server {

namespace {

constexpr int page_rows = 20000;

} // namespace

void for_each_row_paged(Connection& c, const std::string& select_where, const std::string& keys,
                        const std::vector<wire::Value>& key_starts, const Params& params,
                        const std::vector<wire::FieldDef>& fields,
                        const std::function<void(const wire::Row&)>& fn) {
    std::string after;
    for (std::size_t k = 0; k < key_starts.size(); ++k)
        after += fmt::format("{}:K{}", k == 0 ? "" : ", ", k);
    const std::string query = fmt::format("{} AND ({}) > ({}) ORDER BY {} LIMIT {}", select_where,
                                          keys, after, keys, page_rows);
    // Holds the key bound to :K0, :K1 and so on for the next page.
    std::vector<wire::Value> last = key_starts;
    for (;;) {
        Params p = params;
        for (std::size_t k = 0; k < last.size(); ++k)
            p.value(fmt::format("K{}", k), last[k]);
        int n = 0;
        c.for_each_row(query, p, fields, [&](const wire::Row& row) {
            fn(row);
            // Only the last row of a full page is copied, as only a full page has a successor.
            if (++n == page_rows)
                for (std::size_t k = 0; k < last.size(); ++k)
                    last[k] = row[k];
        });
        // A short page is the end; a total that is an exact multiple of the page size costs one
        // more, empty query.
        if (n < page_rows)
            return;
    }
}

} // namespace objv::server

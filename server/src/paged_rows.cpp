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
    std::vector<wire::Value> last = key_starts;
    for (;;) {
        Params p = params;
        for (std::size_t k = 0; k < last.size(); ++k)
            p.value(fmt::format("K{}", k), last[k]);
        wire::DataPacket page = c.fetch_packet(query, p, fields);
        for (const wire::Row& row : page.rows)
            fn(row);
        if (page.rows.size() < static_cast<std::size_t>(page_rows))
            return;
        const wire::Row& end = page.rows.back();
        for (std::size_t k = 0; k < last.size(); ++k)
            last[k] = end[k];
    }
}

} // namespace objv::server

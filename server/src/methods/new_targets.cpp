/*
 * Writes planned days with plain multi-row INSERTs, so the caller must already have left out or
 * deleted the days that are stored. 250 rows go as statements of 100, 100 and 50; no rows, no
 * statement.
 */
#include "methods/new_targets.hpp"

#include "methods/plan_amounts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace objv::server {

void insert_new_targets(Connection& c, const std::vector<NewTarget>& rows) {
    constexpr std::size_t batch = 100;
    for (std::size_t from = 0; from < rows.size(); from += batch) {
        const std::size_t n = std::min(batch, rows.size() - from);
        std::string sql =
            "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) VALUES ";
        Params p;
        for (std::size_t k = 0; k < n; ++k) {
            const NewTarget& t = rows[from + k];
            // Placeholders are numbered within the statement, not across all rows, so every full
            // batch has the same text.
            sql += fmt::format("{}(:F{k}, :L{k}, :D{k}, :V{k})", k ? ", " : "", fmt::arg("k", k));
            p.text(fmt::format("F{}", k), std::string(t.branch))
                .text(fmt::format("L{}", k), std::string(t.store))
                .date(fmt::format("D{}", k), t.date)
                .real(fmt::format("V{}", k), from_cents(t.cents));
        }
        c.execute(sql, p);
    }
}

} // namespace objv::server

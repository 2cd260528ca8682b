/*
 * Turns sales rows into one gap-free daily array per store and looks up the newest day on record,
 * both by querying the caller's connection and keeping no state between calls.
 */
#include "forecast/sales_history.hpp"

#include "methods/columns.hpp"
#include "storage/sql.hpp"

namespace objv::server {

using namespace std::chrono;

std::vector<StoreSales> read_sales(Connection& c, wire::Date from, wire::Date to) {
    Params p;
    p.date("D1", from).date("D2", to);
    std::vector<StoreSales> out;
    c.scan("SELECT CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL FROM VNDREALLOJA"
           " WHERE DTVNDREAL BETWEEN :D1 AND :D2 ORDER BY CDFILIAL, CDLOJA, DTVNDREAL",
           p,
           {field::branch,
            field::store,
            {"DTVNDREAL", wire::FieldType::Date, 0},
            {"VRVNDREAL", wire::FieldType::Float, 0}},
           [&](const RowView& row) {
               const std::string_view branch = row.text(0), store = row.text(1);
               // Comparing with the last entry alone is enough because ORDER BY keeps a store's
               // rows together; in another order one store would be split over several entries.
               if (out.empty() || out.back().branch != branch || out.back().store != store)
                   out.push_back(
                       {std::string(branch), std::string(store), {sys_days{row.date(2)}, {}}});
               forecast::DailySeries& s = out.back().sales;
               // Dates ascend within a store, so the offset is never negative: with a first day of
               // 1 March, a row of 4 March gives 3.
               const auto i = static_cast<std::size_t>((sys_days{row.date(2)} - s.first).count());
               // Days skipped between rows become 0.0, but nothing is padded after a store's last
               // row, so series may end before `to`.
               if (s.sales.size() <= i)
                   s.sales.resize(i + 1, 0.0);
               s.sales[i] = row.null(3) ? 0.0 : row.number(3);
           });
    return out;
}

std::optional<wire::Date> last_sales_day(Connection& c) {
    const wire::DataPacket p = c.fetch_packet("SELECT MAX(DTVNDREAL) FROM VNDREALLOJA", Params{},
                                              {{"DTVNDREAL", wire::FieldType::Date, 0}});
    if (p.rows.empty())
        return std::nullopt;
    // MAX over an empty table still yields one row, holding NULL, so the date's type has to be
    // tested as well as the row count.
    if (const auto* d = std::get_if<wire::Date>(&p.rows[0][0]))
        return *d;
    return std::nullopt;
}

} // namespace objv::server

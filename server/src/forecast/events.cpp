/*
 * Joins the destination stores with EVENTOVND and adds each matching event, cut to the requested
 * period, to the day effects of its store; stores without events get no entry in the map.
 */
#include "forecast/events.hpp"

#include "methods/columns.hpp"
#include "storage/sql.hpp"

#include <algorithm>

namespace objv::server {

using namespace std::chrono;

std::map<std::pair<std::string, std::string>, forecast::DayEffects>
store_events(Connection& c, const std::string& cte, const Destination& dest, wire::Date from,
             wire::Date to) {
    Params p;
    // The caller's cte must define DEST; its parameters are bound here, next to D1 and D2.
    bind_destination(p, dest, c.engine());
    p.date("D1", from).date("D2", to);
    std::map<std::pair<std::string, std::string>, forecast::DayEffects> out;
    c.scan(cte + "SELECT D.CDFILIAL, D.CDLOJA, E.DTINICIO, E.DTFIM, E.PCEFEITO FROM DEST D"
                 " JOIN EVENTOVND E ON E.CDFILIAL = D.CDFILIAL"
                 " AND (E.CDLOJA IS NULL OR E.CDLOJA = D.CDLOJA)"
                 " WHERE E.DTFIM >= :D1 AND E.DTINICIO <= :D2",
           p,
           {field::branch,
            field::store,
            {"DTINICIO", wire::FieldType::Date, 0},
            {"DTFIM", wire::FieldType::Date, 0},
            {"PCEFEITO", wire::FieldType::Float, 0}},
           [&](const RowView& r) {
               // For January, an event from 2023-12-28 to 2024-01-03 adds only days 1 to 3.
               const sys_days first = std::max(sys_days{r.date(2)}, sys_days{from});
               const sys_days last = std::min(sys_days{r.date(3)}, sys_days{to});
               out[{std::string(r.text(0)), std::string(r.text(1))}].add(first, last, r.number(4));
           });
    return out;
}

} // namespace objv::server

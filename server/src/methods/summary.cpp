// getResumoObjVenda: the daily targets of a period summed up in the database, for the reports.
//
// Arguments: branch, store, first day, last day. With an empty store, one row per store of the
// branch (stores without a target in the period included, with no days):
//   CDLOJA, NMLOJA, QTDIAS, VRTOTAL, VRMENOR, VRMAIOR, VRORIGINAL (the store's original plan of
//   the period, as kept when its months were approved; null when none was)
// With a store, one row per weekday that holds a target (0 = Sunday):
//   NRDIASEMANA, QTDIAS, VRTOTAL, VRMENOR, VRMAIOR
// Either way one statement, grouped where the rows lie: a branch of 10,000 stores is one call.
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/errors.hpp"
#include "methods/methods.hpp"
#include "storage/sql.hpp"

namespace objv::server {

namespace {

const wire::FieldDef store_name{"NMLOJA", wire::FieldType::String, 50};
const wire::FieldDef weekday{"NRDIASEMANA", wire::FieldType::Integer, 0};
const wire::FieldDef days{"QTDIAS", wire::FieldType::Integer, 0};
const wire::FieldDef total{"VRTOTAL", wire::FieldType::Float, 0};
const wire::FieldDef smallest{"VRMENOR", wire::FieldType::Float, 0};
const wire::FieldDef largest{"VRMAIOR", wire::FieldType::Float, 0};
const wire::FieldDef original{"VRORIGINAL", wire::FieldType::Float, 0};

constexpr const char* per_store =
    "SELECT L.CDLOJA, L.NMLOJA, COUNT(M.VRMETAVNDLOJ), COALESCE(SUM(M.VRMETAVNDLOJ), 0),"
    " MIN(M.VRMETAVNDLOJ), MAX(M.VRMETAVNDLOJ),"
    " (SELECT SUM(O.VRMETAVNDLOJ) FROM METAVNDLOJAORIG O WHERE O.CDFILIAL = :F"
    " AND O.CDLOJA = L.CDLOJA AND O.DTMETAVNDLOJ BETWEEN :D1 AND :D2)"
    " FROM LOJA L LEFT JOIN METAVNDLOJA M ON M.CDFILIAL = L.CDFILIAL AND M.CDLOJA = L.CDLOJA"
    " AND M.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
    " WHERE L.CDFILIAL = :F GROUP BY L.CDLOJA, L.NMLOJA ORDER BY L.CDLOJA";

std::string per_weekday(const Engine& e) {
    const std::string weekday_of = e.weekday("DTMETAVNDLOJ");
    return "SELECT " + weekday_of +
           " AS W, COUNT(VRMETAVNDLOJ), COALESCE(SUM(VRMETAVNDLOJ), 0), MIN(VRMETAVNDLOJ),"
           " MAX(VRMETAVNDLOJ) FROM METAVNDLOJA WHERE CDFILIAL = :F AND CDLOJA = :L"
           " AND DTMETAVNDLOJ BETWEEN :D1 AND :D2 GROUP BY " +
           weekday_of + " ORDER BY W";
}

} // namespace

MethodResult get_resumo_obj_venda(Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "primeiro dia", "último dia"});
    const std::string branch = a.text(0, branch_size);
    const std::string store = a.text(1, store_size);
    const wire::Date first = a.date(2), last = a.date(3);
    require_branch(call.context.who, branch);
    if (last < first)
        throw Refusal("Período inválido: o último dia é anterior ao primeiro.");
    Params p;
    p.text("F", branch).date("D1", first).date("D2", last);
    return call.storage.with_connection([&](Connection& c) {
        if (store.empty())
            return c.fetch_packet(
                per_store, p, {field::store, store_name, days, total, smallest, largest, original});
        p.text("L", store);
        if (c.fetch_count("SELECT COUNT(*) FROM LOJA WHERE CDFILIAL = :F AND CDLOJA = :L",
                          Params().text("F", branch).text("L", store)) == 0)
            throw Refusal(msg::store_not_found);
        return c.fetch_packet(per_weekday(c.engine()), p,
                              {weekday, days, total, smallest, largest});
    });
}

} // namespace objv::server

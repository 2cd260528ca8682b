// getLotes: the recent batches a caller may undo — transfers, plans and imports — newest first,
// with who ran each, when, what it wrote to and how many rows, and when it was undone.
//
// A signed-in user who is not an administrator sees the batches they ran themselves; without
// sign-in (the embedded server) every batch is listed. Whether a batch can still be undone is
// the undo's own answer (setDesfazLote), which checks the days and the rights at that moment.
#include "methods/methods.hpp"

#include "methods/args.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace objv::server {

namespace {

// Enough for a planner's recent work; the rest stays in the audit trail.
constexpr std::size_t kListed = 200;

const std::vector<wire::FieldDef>& list_fields() {
    static const std::vector<wire::FieldDef> fields{
        {"NRLOTE", wire::FieldType::String, 32},     {"DTLOTE", wire::FieldType::String, 19},
        {"CDUSUARIO", wire::FieldType::String, 30},  {"TPLOTE", wire::FieldType::String, 20},
        {"DSLOTE", wire::FieldType::String, 120},    {"QTREGISTROS", wire::FieldType::Integer, 0},
        {"DTDESFEITO", wire::FieldType::String, 19},
    };
    return fields;
}

std::string dmy(const wire::Value& v) {
    const auto* d = std::get_if<wire::Date>(&v);
    if (!d)
        return "?";
    return fmt::format("{:02}/{:02}/{:04}", static_cast<unsigned>(d->day()),
                       static_cast<unsigned>(d->month()), static_cast<int>(d->year()));
}

std::string month_year(const wire::Value& v) {
    const auto* d = std::get_if<wire::Date>(&v);
    if (!d)
        return "?";
    return fmt::format("{:02}/{:04}", static_cast<unsigned>(d->month()),
                       static_cast<int>(d->year()));
}

std::int64_t integer(const wire::Value& v) {
    const auto* n = std::get_if<std::int64_t>(&v);
    return n ? *n : 0;
}

std::string lojas(std::int64_t n) {
    return fmt::format("{} {}", n, n == 1 ? "loja" : "lojas");
}

} // namespace

MethodResult get_lotes(Call& call) {
    Args a(call.method, call.params, {});
    const Identity* who = call.context.who;
    const bool own_only = who && who->role != Role::Admin;
    Params p;
    std::string mine;
    if (own_only) {
        p.text("U", who->user);
        mine = " WHERE B.CDUSUARIO = :U";
    }
    return call.storage.with_connection([&](Connection& c) -> MethodResult {
        const wire::DataPacket transfers = c.fetch_packet(
            "SELECT B.NRLOTE, B.DTLOTE, B.CDUSUARIO, B.CDFILIAL, B.CDLOJA, B.DTINIORIG,"
            " B.DTFIMORIG, B.DTINIDEST, B.DTFIMDEST, B.QTREGISTROS, B.DTDESFEITO,"
            " (SELECT COUNT(*) FROM LOTETRANSFLOJA L WHERE L.NRLOTE = B.NRLOTE)"
            " FROM LOTETRANSF B" +
                mine,
            p,
            {{"NRLOTE", wire::FieldType::String, 32},
             {"DTLOTE", wire::FieldType::String, 19},
             {"CDUSUARIO", wire::FieldType::String, 30},
             {"CDFILIAL", wire::FieldType::String, 4},
             {"CDLOJA", wire::FieldType::String, 10},
             {"DTINIORIG", wire::FieldType::Date, 0},
             {"DTFIMORIG", wire::FieldType::Date, 0},
             {"DTINIDEST", wire::FieldType::Date, 0},
             {"DTFIMDEST", wire::FieldType::Date, 0},
             {"QTREGISTROS", wire::FieldType::Integer, 0},
             {"DTDESFEITO", wire::FieldType::String, 19},
             {"QTLOJAS", wire::FieldType::Integer, 0}});
        const wire::DataPacket targets = c.fetch_packet(
            "SELECT B.NRLOTE, B.DTLOTE, B.CDUSUARIO, B.NMMETODO, B.QTREGISTROS, B.DTDESFEITO,"
            " (SELECT COUNT(DISTINCT M.CDFILIAL || '/' || M.CDLOJA) FROM LOTEMETAMES M"
            " WHERE M.NRLOTE = B.NRLOTE),"
            " (SELECT MIN(M.DTINICIO) FROM LOTEMETAMES M WHERE M.NRLOTE = B.NRLOTE),"
            " (SELECT MAX(M.DTINICIO) FROM LOTEMETAMES M WHERE M.NRLOTE = B.NRLOTE)"
            " FROM LOTEMETA B" +
                mine + " ORDER BY B.NRAUDIT DESC",
            p,
            {{"NRLOTE", wire::FieldType::String, 32},
             {"DTLOTE", wire::FieldType::String, 19},
             {"CDUSUARIO", wire::FieldType::String, 30},
             {"NMMETODO", wire::FieldType::String, 40},
             {"QTREGISTROS", wire::FieldType::Integer, 0},
             {"DTDESFEITO", wire::FieldType::String, 19},
             {"QTLOJAS", wire::FieldType::Integer, 0},
             {"DTPRIMEIRO", wire::FieldType::Date, 0},
             {"DTULTIMO", wire::FieldType::Date, 0}});

        std::vector<wire::Row> rows;
        for (const wire::Row& r : transfers.rows)
            rows.push_back(
                {r[0], r[1], r[2], std::string("Transferência"),
                 fmt::format("{}/{} de {} a {} para {} a {}, {}", std::get<std::string>(r[3]),
                             std::get<std::string>(r[4]), dmy(r[5]), dmy(r[6]), dmy(r[7]),
                             dmy(r[8]), lojas(integer(r[11]))),
                 r[9], r[10]});
        for (const wire::Row& r : targets.rows) {
            const auto* method = std::get_if<std::string>(&r[3]);
            const bool sheet = method && *method == "setPlanilhaObjVenda";
            const bool plan = method && method->rfind("setPlan", 0) == 0;
            const std::string first = month_year(r[7]), last = month_year(r[8]);
            rows.push_back(
                {r[0], r[1], r[2],
                 std::string(sheet  ? "Planilha"
                             : plan ? "Planejamento"
                                    : "Importação"),
                 fmt::format("{}, {}", lojas(integer(r[6])),
                             first == last ? "mês " + first : "meses " + first + " a " + last),
                 r[4], r[5]});
        }
        // Newest first: the stamps are "YYYY-MM-DD HH:MM:SS" texts, ordered as they read; plans
        // and imports of the same second keep the order of their audit rows.
        std::stable_sort(rows.begin(), rows.end(), [](const wire::Row& x, const wire::Row& y) {
            return std::get<std::string>(x[1]) > std::get<std::string>(y[1]);
        });
        if (rows.size() > kListed)
            rows.resize(kListed);
        return wire::DataPacket{list_fields(), std::move(rows)};
    });
}

} // namespace objv::server

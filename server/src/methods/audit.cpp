/*
 * Writes the audit rows of target changes and reads them back for one store and period. A single
 * INSERT text serves every kind of row: stamp_params binds who, when and what, and each writer
 * binds the remaining placeholders, with null where a column does not apply. Rows of single
 * changes carry their values and a null NRLOTE, while batch rows carry the batch number and no
 * values. Reading therefore joins batch rows to the batch's own tables to find the stores and days
 * they touched.
 */
#include "methods/audit.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace objv::server {

namespace {

// Every writer must bind all eleven names. NRAUDIT is left out of the column list and comes from
// the database, as audit_target_batch shows by reading it back.
constexpr const char* insert_text =
    "INSERT INTO AUDITMETAVND (DTAUDIT, CDUSUARIO, NMMETODO, CDOPERACAO, CDFILIAL, CDLOJA,"
    " DTMETAVNDLOJ, CDPRODUTO, VRANTERIOR, VRNOVO, NRLOTE)"
    " VALUES (:W, :U, :M, :O, :F, :L, :D, :P, :VA, :VN, :B)";

Params stamp_params(const AuditStamp& s, const char* op) {
    Params p;
    p.text("W", s.when);
    if (s.user)
        p.text("U", *s.user);
    else
        p.value("U", std::monostate{});
    p.text("M", s.method).text("O", op);
    return p;
}

// Accepts a value held as either a double or an integer. Null or any other type gives nullopt,
// which is stored as null.
std::optional<double> number(const wire::Value& v) {
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    return std::nullopt;
}

} // namespace

// Flooring to whole seconds keeps fmt from printing a fraction after %S, so the text stays 19
// characters, the size of DTAUDIT: 12:00:59.9 becomes 12:00:59.
std::string format_utc(std::chrono::system_clock::time_point t) {
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", std::chrono::floor<std::chrono::seconds>(t));
}

// The clock is read once here, so all rows written with this stamp share the same time.
AuditStamp audit_stamp(const CallContext& context, std::string_view method) {
    AuditStamp s;
    if (context.who)
        s.user = context.who->user;
    s.method = std::string(method);
    s.when = format_utc(context.clock());
    return s;
}

const char* audit_target_change_text() {
    return insert_text;
}

// An empty old row means an insert and an empty new row a removal; at least one must be filled,
// since the key is read from it. With both filled the key comes from the new row, so a change of
// key has to be passed as a removal plus an insert, as audit_one does.
Params audit_target_change_params(const AuditStamp& stamp, const char* op, const wire::Row& old_row,
                                  const wire::Row& new_row) {
    const wire::Row& key = new_row.empty() ? old_row : new_row;
    Params p = stamp_params(stamp, op);
    p.value("F", key[0]).value("L", key[1]).value("D", key[2]);
    // Four columns are branch, store, date and value, so the product is null. With five, key[3] is
    // the product and the value moves to the end, which is why the values below are taken with
    // back().
    if (key.size() > 4)
        p.value("P", key[3]);
    else
        p.value("P", std::monostate{});
    p.real("VA", old_row.empty() ? std::nullopt : number(old_row.back()));
    p.real("VN", new_row.empty() ? std::nullopt : number(new_row.back()));
    p.value("B", std::monostate{});
    return p;
}

void audit_target_change(Connection& c, const AuditStamp& stamp, const char* op,
                         const wire::Row& old_row, const wire::Row& new_row) {
    c.execute(insert_text, audit_target_change_params(stamp, op, old_row, new_row));
}

// Only the origin store and its first day are recorded here. The stores written to are found
// through LOTETRANSFLOJA when the trail is read.
void audit_batch(Connection& c, const AuditStamp& stamp, const char* op, const std::string& batch,
                 const std::string& origin_branch, const std::string& origin_store,
                 wire::Date origin_first) {
    Params p = stamp_params(stamp, op);
    p.text("F", origin_branch).text("L", origin_store).date("D", origin_first);
    p.value("P", std::monostate{}).real("VA", std::nullopt).real("VN", std::nullopt);
    p.text("B", batch);
    c.execute(insert_text, p);
}

// Branch and store stay null because one batch can cover many stores; LOTEMETAMES links it to them
// on reading.
long long audit_target_batch(Connection& c, const AuditStamp& stamp, const char* op,
                             const std::string& batch, wire::Date first) {
    Params p = stamp_params(stamp, op);
    p.value("F", std::monostate{}).value("L", std::monostate{}).date("D", first);
    p.value("P", std::monostate{}).real("VA", std::nullopt).real("VN", std::nullopt);
    p.text("B", batch);
    // RETURNING hands back the new row's number from the same statement, so no second query is
    // needed.
    return c.fetch_count(std::string(insert_text) + " RETURNING NRAUDIT", p);
}

// The order must match the columns of each SELECT in read_audit, which are matched to these fields
// by position.
const std::vector<wire::FieldDef>& audit_fields() {
    static const std::vector<wire::FieldDef> fields{
        {"NRAUDIT", wire::FieldType::Integer, 0},   {"DTAUDIT", wire::FieldType::String, 19},
        {"CDUSUARIO", wire::FieldType::String, 30}, {"NMMETODO", wire::FieldType::String, 40},
        {"CDOPERACAO", wire::FieldType::String, 1}, {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
        {"CDPRODUTO", wire::FieldType::String, 10}, {"VRANTERIOR", wire::FieldType::Float, 0},
        {"VRNOVO", wire::FieldType::Float, 0},      {"NRLOTE", wire::FieldType::String, 32}};
    return fields;
}

// Holds the whole result in memory; the overload taking a callback avoids that for long periods.
wire::DataPacket read_audit(Connection& c, const std::string& branch, const std::string& store,
                            wire::Date first, wire::Date last) {
    wire::DataPacket packet{audit_fields(), {}};
    read_audit(c, branch, store, first, last,
               [&](const wire::Row& row) { packet.rows.push_back(row); });
    return packet;
}

// Joins four sources: single changes, transfers per day, plan or import months, and sales loads
// per day. The first takes only rows with a null NRLOTE, or a transfer would also appear under its
// origin store. Months match by overlap: asking for 10 to 20 March finds a month stored as 1 to 31
// March and lists it on the 1st, outside the period asked for. Sorting by NRAUDIT, then day, then
// product keeps a batch's days together and in order.
void read_audit(Connection& c, const std::string& branch, const std::string& store,
                wire::Date first, wire::Date last,
                const std::function<void(const wire::Row&)>& fn) {
    Params p;
    p.text("F", branch).text("L", store).date("D1", first).date("D2", last);
    // A batch row stands for every day it wrote to every one of its stores: its values come
    // from the batch's day list (new for the transfer, old for its undoing).
    c.for_each_row(
        "SELECT NRAUDIT, DTAUDIT, CDUSUARIO, NMMETODO, CDOPERACAO, DTMETAVNDLOJ, CDPRODUTO,"
        " VRANTERIOR, VRNOVO, NRLOTE FROM AUDITMETAVND"
        " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTMETAVNDLOJ BETWEEN :D1 AND :D2"
        " AND NRLOTE IS NULL"
        " UNION ALL"
        " SELECT A.NRAUDIT, A.DTAUDIT, A.CDUSUARIO, A.NMMETODO, A.CDOPERACAO, B.DTMETAVNDLOJ,"
        " NULL, CASE WHEN A.CDOPERACAO = 'D' THEN B.VRMETAVNDLOJ END,"
        " CASE WHEN A.CDOPERACAO = 'T' THEN B.VRMETAVNDLOJ END, A.NRLOTE"
        " FROM AUDITMETAVND A JOIN LOTETRANSFLOJA S ON S.NRLOTE = A.NRLOTE"
        " JOIN LOTETRANSFDIA B ON B.NRLOTE = A.NRLOTE"
        " WHERE S.CDFILIAL = :F AND S.CDLOJA = :L AND B.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
        " UNION ALL"
        " SELECT A.NRAUDIT, A.DTAUDIT, A.CDUSUARIO, A.NMMETODO, A.CDOPERACAO, R.DTINICIO, NULL,"
        " NULL, NULL, A.NRLOTE"
        " FROM AUDITMETAVND A JOIN LOTEMETAMES R ON R.NRLOTE = A.NRLOTE"
        " WHERE R.CDFILIAL = :F AND R.CDLOJA = :L AND R.DTINICIO <= :D2 AND R.DTFIM >= :D1"
        " UNION ALL"
        " SELECT A.NRAUDIT, A.DTAUDIT, A.CDUSUARIO, A.NMMETODO, A.CDOPERACAO, V.DTVNDREAL, NULL,"
        " NULL, V.VRVNDREAL, A.NRLOTE"
        " FROM AUDITMETAVND A JOIN VNDREALLOJA V ON V.NRCARGA = A.NRLOTE"
        " WHERE V.CDFILIAL = :F AND V.CDLOJA = :L AND V.DTVNDREAL BETWEEN :D1 AND :D2"
        // By position: Firebird orders a UNION by its columns' numbers only.
        " ORDER BY 1, 6, 7",
        p, audit_fields(), fn);
}

} // namespace objv::server

/*
 * Moves a branch's month between approved and open in APROVMES and keeps the copy of its targets
 * taken on approval. approve_month and reopen_month follow the same path: reduce the date to the
 * first of the month, open a write transaction, take the whole approval lock, read the month's
 * row, refuse or write, record the event and commit. The state must be read after the lock is
 * taken, or two approvals could both act on the same old state. list_months and month_history only
 * read, and add labels to the stored codes.
 */
#include "approval/month_approval.hpp"

#include "approval/month_lock.hpp"
#include "methods/columns.hpp"
#include "methods/errors.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace objv::server {

namespace {

using namespace std::chrono;

// Stored in APROVMES.CDSITUACAO. The queries of month_lock.cpp spell the same 'A' in their text,
// so a change here must be made there too.
constexpr const char* approved = "A";
constexpr const char* open = "E";

// The casts turn the calendar types into plain numbers so that zero filling applies: March 2026
// gives "03/2026".
std::string month_text(wire::Date m) {
    return fmt::format("{:02}/{:04}", static_cast<unsigned>(m.month()), static_cast<int>(m.year()));
}

// The calendar works out the length of the month, so February 2028 ends on the 29th.
wire::Date last_of(wire::Date first) {
    return year_month_day{first.year() / first.month() / last};
}

// The whole lock writers share (see month_lock.hpp): an approval waits for the writers already
// past their check and holds back the ones after it until it commits, so that its copy is the
// plan the lock then keeps. On Firebird the transfers' and plans' lock row keeps those out.
void take_approval_lock(Connection& c) {
    c.engine().take_approval_lock(c);
}

// What approving and reopening need to know of a month. All three are false when the month has no
// row yet, and `has_original` stays true after a reopening.
struct MonthRow {
    bool exists = false;
    bool is_approved = false;
    bool has_original = false;
};

// Expects the parameters F and M as month_key makes them. Callers that decide on the result must
// already hold the approval lock.
MonthRow read_month(Connection& c, const Params& key) {
    const wire::DataPacket p = c.fetch_packet(
        "SELECT CDSITUACAO, DTORIGINAL FROM APROVMES WHERE CDFILIAL = :F AND DTMES = :M", key,
        {{"CDSITUACAO", wire::FieldType::String, 1}, {"DTORIGINAL", wire::FieldType::String, 19}});
    MonthRow r;
    if (p.rows.empty())
        return r;
    r.exists = true;
    r.is_approved = std::get<std::string>(p.rows[0][0]) == approved;
    // The date is the mark of an original plan, not the copied rows, so a month approved with no
    // targets at all still counts as having one.
    r.has_original = !wire::is_null(p.rows[0][1]);
    return r;
}

// DTMES is compared for equality, so `month` must already be the first day, as month_of_day gives
// it.
Params month_key(const std::string& branch, wire::Date month) {
    return Params().text("F", branch).date("M", month);
}

// Binds U in either case, as a null when the stamp has no user, because the statements name :U
// regardless.
Params user_param(Params p, const AuditStamp& stamp) {
    if (stamp.user)
        p.text("U", *stamp.user);
    else
        p.value("U", std::monostate{});
    return p;
}

// Writes the event to the history and to the audit trail, inside the caller's transaction, so both
// rows stand or fall with the change itself.
void record_event(Connection& c, const AuditStamp& stamp, const std::string& branch,
                  wire::Date month, const char* op, const std::string& reason) {
    // Events are numbered per branch and month: after events 1 and 2 the next is 3. The caller's
    // approval lock keeps two events from reading the same maximum.
    const long long n =
        c.fetch_count("SELECT MAX(NREVENTO) FROM APROVMESHIST WHERE CDFILIAL = :F AND DTMES = :M",
                      month_key(branch, month));
    Params p = user_param(month_key(branch, month), stamp);
    p.integer("N", n + 1).text("W", stamp.when).text("O", op);
    // An approval passes no reason, which is stored as null and not as an empty text.
    if (reason.empty())
        p.value("R", std::monostate{});
    else
        p.text("R", reason);
    c.execute("INSERT INTO APROVMESHIST (CDFILIAL, DTMES, NREVENTO, DTEVENTO, CDUSUARIO,"
              " CDOPERACAO, DSMOTIVO) VALUES (:F, :M, :N, :W, :U, :O, :R)",
              p);
    // A second set of parameters, because this statement names other values: the method is added,
    // while the number and the reason stay in the history only.
    Params a = user_param(month_key(branch, month), stamp);
    a.text("W", stamp.when).text("X", stamp.method).text("O", op);
    c.execute("INSERT INTO AUDITMETAVND (DTAUDIT, CDUSUARIO, NMMETODO, CDOPERACAO, CDFILIAL,"
              " DTMETAVNDLOJ) VALUES (:W, :U, :X, :O, :F, :M)",
              a);
}

// The branch's targets of the month copied as its original plan, in two statements.
long long keep_original(Connection& c, const std::string& branch, wire::Date month) {
    // Each statement gets its own fresh parameters. For March 2026 they run from the 1st to the
    // 31st, and BETWEEN includes both ends.
    const auto range = [&] {
        return Params().text("F", branch).date("D1", month).date("D2", last_of(month));
    };
    // The old copy goes first. Otherwise a replaced plan would keep rows whose targets have since
    // been removed, next to the new ones.
    c.execute(
        "DELETE FROM METAVNDLOJAORIG WHERE CDFILIAL = :F AND DTMETAVNDLOJ BETWEEN :D1 AND :D2",
        range());
    c.execute("DELETE FROM METAVNDPRODLOJAORIG WHERE CDFILIAL = :F"
              " AND DTMETAVNDLOJ BETWEEN :D1 AND :D2",
              range());
    // Only inserted rows are counted, daily and product targets together: 62 daily and 10 product
    // rows return 72, whatever was deleted before.
    long long n = c.execute("INSERT INTO METAVNDLOJAORIG (CDFILIAL, CDLOJA, DTMETAVNDLOJ,"
                            " VRMETAVNDLOJ) SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ"
                            " FROM METAVNDLOJA WHERE CDFILIAL = :F"
                            " AND DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                            range());
    n += c.execute("INSERT INTO METAVNDPRODLOJAORIG (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO,"
                   " QTOBJPRODVENDA) SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO,"
                   " QTOBJPRODVENDA FROM METAVNDPRODLOJA WHERE CDFILIAL = :F"
                   " AND DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                   range());
    return n;
}

} // namespace

// A call without an identity passes just as an administrator does. An approver needs the exact
// branch code in its own list, and any other role is refused.
void require_approve(const Identity* who, std::string_view branch) {
    if (!who || who->role == Role::Admin)
        return;
    if (who->role != Role::Approver ||
        std::find(who->branches.begin(), who->branches.end(), branch) == who->branches.end())
        throw Refusal(approval_msg::no_right);
}

// 17/03/2026 becomes 01/03/2026, the form in which APROVMES keys its months.
wire::Date month_of_day(wire::Date day) {
    return day.year() / day.month() / std::chrono::day(1);
}

// Both refusals come before the first write. What is written after them, the copy, the month's row
// and the event, becomes visible together at the commit.
long long approve_month(Connection& c, const AuditStamp& stamp, const std::string& branch,
                        wire::Date month, bool replace) {
    month = month_of_day(month);
    WriteTransaction tx(c);
    take_approval_lock(c);
    // Without this check an unknown branch would be approved with an empty copy.
    if (c.fetch_count("SELECT COUNT(*) FROM FILIAL WHERE CDFILIAL = :F",
                      Params().text("F", branch)) == 0)
        throw Refusal("Filial não cadastrada.");
    const MonthRow row = read_month(c, month_key(branch, month));
    if (row.is_approved)
        throw Refusal(
            fmt::format("Mês {} da filial {} já está aprovado.", month_text(month), branch));
    // A first approval copies the plan whatever `replace` says. A reopened month copies again only
    // on request; with `replace` false it returns 0 and leaves the earlier copy alone.
    const bool keep = !row.has_original || replace;
    const long long kept = keep ? keep_original(c, branch, month) : 0;
    Params p = user_param(month_key(branch, month), stamp);
    p.text("S", approved).text("W", stamp.when);
    if (!row.exists) {
        // Bound only here, since the updates have no :L. The month's last day is what
        // month_lock.cpp compares with the ranges to be written. A month without a row has no
        // original either, so the insert can set DTORIGINAL without testing `keep`.
        p.date("L", last_of(month));
        c.execute("INSERT INTO APROVMES (CDFILIAL, DTMES, DTFIMMES, CDSITUACAO, CDUSUARIO,"
                  " DTAPROVACAO, DTORIGINAL) VALUES (:F, :M, :L, :S, :U, :W, :W)",
                  p);
    } else {
        // The two texts differ in DTORIGINAL alone: when the old plan is kept, its date must
        // remain that of the old copy.
        c.execute(keep ? "UPDATE APROVMES SET CDSITUACAO = :S, CDUSUARIO = :U, DTAPROVACAO = :W,"
                         " DTORIGINAL = :W WHERE CDFILIAL = :F AND DTMES = :M"
                       : "UPDATE APROVMES SET CDSITUACAO = :S, CDUSUARIO = :U, DTAPROVACAO = :W"
                         " WHERE CDFILIAL = :F AND DTMES = :M",
                  p);
    }
    record_event(c, stamp, branch, month, approval_op::approve, std::string());
    tx.commit();
    return kept;
}

// DTORIGINAL and the copied targets are left untouched, which is how a later approval knows that
// an original plan exists.
void reopen_month(Connection& c, const AuditStamp& stamp, const std::string& branch,
                  wire::Date month, const std::string& reason) {
    month = month_of_day(month);
    // A reason of blanks only counts as missing. This is tested before the transaction, so it
    // costs no lock.
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos)
        throw Refusal(approval_msg::reason_missing);
    WriteTransaction tx(c);
    take_approval_lock(c);
    // A month without a row reads as not approved, so one that was never approved gets this same
    // refusal.
    if (!read_month(c, month_key(branch, month)).is_approved)
        throw Refusal(
            fmt::format("Mês {} da filial {} não está aprovado.", month_text(month), branch));
    Params p = month_key(branch, month);
    p.text("S", open);
    // User and time describe the approval in force, so they are cleared here; who approved before
    // can still be read in the history.
    c.execute("UPDATE APROVMES SET CDSITUACAO = :S, CDUSUARIO = NULL, DTAPROVACAO = NULL"
              " WHERE CDFILIAL = :F AND DTMES = :M",
              p);
    record_event(c, stamp, branch, month, approval_op::reopen, reason);
    tx.commit();
}

// Reads the stored columns, then builds a second packet in which DTORIGINAL is reduced to "S" or
// "N" and the label of the state is added.
wire::DataPacket list_months(Connection& c, const std::string& branch) {
    wire::DataPacket p =
        c.fetch_packet("SELECT DTMES, CDSITUACAO, CDUSUARIO, DTAPROVACAO, DTORIGINAL FROM APROVMES"
                       " WHERE CDFILIAL = :F ORDER BY DTMES DESC",
                       Params().text("F", branch),
                       {{"DTMES", wire::FieldType::Date, 0},
                        {"CDSITUACAO", wire::FieldType::String, 1},
                        {"CDUSUARIO", wire::FieldType::String, 30},
                        {"DTAPROVACAO", wire::FieldType::String, 19},
                        {"DTORIGINAL", wire::FieldType::String, 19}});
    wire::DataPacket out{{{"DTMES", wire::FieldType::Date, 0},
                          {"CDSITUACAO", wire::FieldType::String, 1},
                          {"DSSITUACAO", wire::FieldType::String, 20},
                          {"CDUSUARIO", wire::FieldType::String, 30},
                          {"DTAPROVACAO", wire::FieldType::String, 19},
                          {"IDORIGINAL", wire::FieldType::String, 1}},
                         {}};
    for (wire::Row& r : p.rows) {
        const bool a = std::get<std::string>(r[1]) == approved;
        // The values must follow the order of the fields declared above: r[2] and r[3] are the
        // user and the time of approval, r[4] is DTORIGINAL.
        out.rows.push_back({r[0], r[1], std::string(a ? "Aprovado" : "Em elaboração"), r[2], r[3],
                            std::string(wire::is_null(r[4]) ? "N" : "S")});
    }
    return out;
}

// Events with the same time are ordered by month and then by number, so the order of one month's
// events stays stable.
wire::DataPacket month_history(Connection& c, const std::string& branch) {
    wire::DataPacket p = c.fetch_packet(
        "SELECT DTMES, NREVENTO, DTEVENTO, CDUSUARIO, CDOPERACAO, DSMOTIVO FROM APROVMESHIST"
        " WHERE CDFILIAL = :F ORDER BY DTEVENTO, DTMES, NREVENTO",
        Params().text("F", branch),
        {{"DTMES", wire::FieldType::Date, 0},
         {"NREVENTO", wire::FieldType::Integer, 0},
         {"DTEVENTO", wire::FieldType::String, 19},
         {"CDUSUARIO", wire::FieldType::String, 30},
         {"CDOPERACAO", wire::FieldType::String, 1},
         {"DSMOTIVO", wire::FieldType::String, 200}});
    // The field definitions of the query are reused, with the label put in right after the code.
    // The rows below must keep this order, with DSMOTIVO last.
    wire::DataPacket out{{p.fields[0],
                          p.fields[1],
                          p.fields[2],
                          p.fields[3],
                          p.fields[4],
                          {"DSOPERACAO", wire::FieldType::String, 20},
                          p.fields[5]},
                         {}};
    for (wire::Row& r : p.rows) {
        // Compares text, not pointers, because the left side is a std::string. Whatever is not an
        // approval is labelled as a reopening.
        const bool a = std::get<std::string>(r[4]) == approval_op::approve;
        out.rows.push_back(
            {r[0], r[1], r[2], r[3], r[4], std::string(a ? "Aprovação" : "Reabertura"), r[5]});
    }
    return out;
}

} // namespace objv::server

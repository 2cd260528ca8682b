/*
 * A plan or import is recorded here as a batch of store-months so that it can later be undone.
 * TargetBatchWriter stores a head row, the store-months and a copy of the rows already on their
 * days, and its last step saves the number of the batch's audit row. undo_target_batch reads all
 * this back: audit rows with a higher number show whether those days were touched since, and the
 * saved counts must match the rows it deletes. An undone batch keeps its head with DTDESFEITO
 * filled, which takes it out of the later-batch checks, including the one made for transfers. The
 * writer opens no transaction of its own, while undo_target_batch does.
 */
#include "methods/target_batches.hpp"

#include "approval/month_lock.hpp"
#include "access/access.hpp"
#include "methods/columns.hpp"
#include "methods/errors.hpp"
#include "methods/transfer_batches.hpp"

#include <fmt/format.h>

namespace objv::server {

namespace {

// Rows per INSERT of store-months: six values each.
constexpr std::size_t months_per_statement = 200;

// The day of `cell` (a table alias with CDFILIAL, CDLOJA and `date`) lies in the store-month
// `r` (an alias of LOTEMETAMES).
std::string in_month(const Engine& e, std::string_view cell, std::string_view date,
                     std::string_view r) {
    // The mask knows only the day of the month, so the date range has to fix which month is meant.
    // With NRDIAS = 5 (bits 0 and 2) and a range of 1 to 31 March, only 1 and 3 March match. The
    // text is a bare chain of AND terms, so callers can append further AND terms or a WHERE.
    const std::string date_column = fmt::format("{}.{}", cell, date);
    return fmt::format("{c}.CDFILIAL = {r}.CDFILIAL AND {c}.CDLOJA = {r}.CDLOJA AND {dc} BETWEEN "
                       "{r}.DTINICIO AND {r}.DTFIM AND {mask}",
                       fmt::arg("c", cell), fmt::arg("r", r), fmt::arg("dc", date_column),
                       fmt::arg("mask", e.day_in_mask(date_column, std::string(r) + ".NRDIAS")));
}

// Builds the VALUES list with numbered binds: two rows give (:B, :F0, ...), (:B, :F1, ...). The
// batch id :B is shared by the rows. The names must stay in step with those bound in
// add_store_months.
std::string months_insert(std::size_t rows) {
    std::string text = "INSERT INTO LOTEMETAMES (NRLOTE, CDFILIAL, CDLOJA, DTINICIO, DTFIM, NRDIAS)"
                       " VALUES ";
    for (std::size_t i = 0; i < rows; ++i)
        text += fmt::format("{}(:B, :F{i}, :L{i}, :D{i}, :E{i}, :N{i})", i ? ", " : "",
                            fmt::arg("i", i));
    return text;
}

// Takes the length from the calendar, so 2024-02-01 gives 2024-02-29.
wire::Date month_last(wire::Date first) {
    const std::chrono::year_month ym{first.year(), first.month()};
    return wire::Date{ym / std::chrono::last};
}

} // namespace

TargetBatchWriter::TargetBatchWriter(Connection& c, const AuditStamp& stamp, std::string id)
    : c_(c), stamp_(stamp), id_(std::move(id)) {
    // The id was moved into id_, so from here on only the member may be read.
    Params p;
    p.text("B", id_).text("W", stamp.when);
    // The statement names :U in either case, so a missing user is bound as null rather than left
    // out.
    if (stamp.user)
        p.text("U", *stamp.user);
    else
        p.value("U", std::monostate{});
    p.text("M", stamp.method);
    // Counts and audit number start at 0 and get their real values in close().
    c.execute("INSERT INTO LOTEMETA (NRLOTE, DTLOTE, CDUSUARIO, NMMETODO, QTREGISTROS,"
              " QTMANTIDOS, NRAUDIT) VALUES (:B, :W, :U, :M, 0, 0, 0)",
              p);
}

// One INSERT ... SELECT over DEST, so the store list never passes through this process. The
// destination is taken by value because the batch's own binds are added to it. The whole-month
// mask also fits shorter months, as the range :D1 to :D2 cuts off the days that do not exist.
void TargetBatchWriter::add_months(const std::string& destination_cte, Params destination,
                                   wire::Date first, wire::Date last) {
    destination.text("B", id_).date("D1", first).date("D2", last).integer("N", whole_month);
    c_.execute(destination_cte +
                   "INSERT INTO LOTEMETAMES (NRLOTE, CDFILIAL, CDLOJA, DTINICIO, DTFIM, NRDIAS)"
                   " SELECT :B, CDFILIAL, CDLOJA, :D1, :D2, :N FROM DEST",
               destination);
}

// Splits the list into statements of at most 200 rows: 450 store-months go out as 200, 200 and 50.
// An empty list runs no statement.
void TargetBatchWriter::add_store_months(const std::vector<StoreMonth>& months) {
    const std::string full = months_insert(months_per_statement);
    for (std::size_t at = 0; at < months.size(); at += months_per_statement) {
        const std::size_t n = std::min(months_per_statement, months.size() - at);
        Params p;
        p.text("B", id_);
        for (std::size_t i = 0; i < n; ++i) {
            const StoreMonth& m = months[at + i];
            p.text(fmt::format("F{}", i), m.branch)
                .text(fmt::format("L{}", i), m.store)
                .date(fmt::format("D{}", i), m.first)
                .date(fmt::format("E{}", i), month_last(m.first))
                .integer(fmt::format("N{}", i), m.days);
        }
        // The full-size text is reused; only a shorter last block needs its own, since each bind
        // in the text must have a value.
        c_.execute(n == months_per_statement ? full : months_insert(n), p);
    }
}

// Finds its days through the LOTEMETAMES rows, so the store-months must be added first; called
// after the batch's own writes, it would save the new values as the old ones. It copies every row
// on those days, including those a plan will leave alone, and undo relies on that.
long long TargetBatchWriter::keep_replaced_rows() {
    return c_.execute(
        "INSERT INTO LOTEMETAANT (NRLOTE, CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
        " SELECT R.NRLOTE, M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ"
        " FROM LOTEMETAMES R JOIN METAVNDLOJA M ON " +
            in_month(c_.engine(), "M", "DTMETAVNDLOJ", "R") + " WHERE R.NRLOTE = :B",
        Params().text("B", id_));
}

// The audit row comes first because its number goes into the head. That number is the point in
// time from which undo_target_batch looks for later changes, and the two counts tell it how many
// rows to expect.
void TargetBatchWriter::close(const char* op, long long written, long long kept, wire::Date first) {
    const long long audit = audit_target_batch(c_, stamp_, op, id_, first);
    c_.execute(
        "UPDATE LOTEMETA SET QTREGISTROS = :N, QTMANTIDOS = :K, NRAUDIT = :A"
        " WHERE NRLOTE = :B",
        Params().integer("N", written).integer("K", kept).integer("A", audit).text("B", id_));
}

// Checks the caller and the batch, looks for later changes in three separate counts, then deletes
// the rows on the batch's days and puts the saved ones back. Each refusal is thrown before
// tx.commit(). The returned count includes rows the batch had kept, since these are deleted and
// restored too.
long long undo_target_batch(Connection& c, const AuditStamp& stamp, const Identity* who,
                            const std::string& id) {
    require_write(who);
    WriteTransaction tx(c);
    // Nothing may change the days between the checks and the undoing.
    lock_daily_targets(c);
    const Params key = Params().text("B", id);
    const wire::DataPacket head = c.fetch_packet(
        "SELECT QTREGISTROS, QTMANTIDOS, NRAUDIT, DTDESFEITO FROM LOTEMETA WHERE NRLOTE = :B", key,
        {{"QTREGISTROS", wire::FieldType::Integer, 0},
         {"QTMANTIDOS", wire::FieldType::Integer, 0},
         {"NRAUDIT", wire::FieldType::Integer, 0},
         {"DTDESFEITO", wire::FieldType::String, 19}});
    if (head.rows.empty())
        throw Refusal(msg::target_batch_not_found);
    const wire::Row& h = head.rows[0];
    // DTDESFEITO stays null until an undo fills it, so a second undo of the same batch stops here.
    if (!wire::is_null(h[3]))
        throw Refusal(msg::target_batch_undone);
    // Kept rows lie on the batch's days as well, so the delete below meets both kinds: 20 written
    // and 11 kept make 31.
    const long long expected = std::get<std::int64_t>(h[0]) + std::get<std::int64_t>(h[1]);
    const long long position = std::get<std::int64_t>(h[2]);

    // A batch may span several branches; the caller must have access to each one before anything
    // is changed.
    for (const wire::Row& r : c.fetch_packet("SELECT DISTINCT CDFILIAL FROM LOTEMETAMES"
                                             " WHERE NRLOTE = :B ORDER BY CDFILIAL",
                                             key, {field::branch})
                                  .rows)
        require_branch(who, std::get<std::string>(r[0]));
    require_open_target_batch(c, id);

    const Engine& e = c.engine();
    Params later = Params().text("B", id).integer("A", position);
    // A single change of one of its days, after it.
    const long long changed = c.fetch_count(
        "SELECT COUNT(*) FROM AUDITMETAVND A JOIN LOTEMETAMES R ON R.NRLOTE = :B AND " +
            in_month(e, "A", "DTMETAVNDLOJ", "R") +
            " WHERE A.NRAUDIT > :A AND A.NRLOTE IS NULL AND A.CDPRODUTO IS NULL",
        later);
    // A later plan or import over the same days that was not undone.
    const long long planned = c.fetch_count(
        "SELECT COUNT(*) FROM AUDITMETAVND A JOIN LOTEMETA H ON H.NRLOTE = A.NRLOTE"
        " JOIN LOTEMETAMES R2 ON R2.NRLOTE = H.NRLOTE"
        " JOIN LOTEMETAMES R ON R.NRLOTE = :B AND R.CDFILIAL = R2.CDFILIAL"
        " AND R.CDLOJA = R2.CDLOJA AND R.DTINICIO = R2.DTINICIO"
        " WHERE A.NRAUDIT > :A AND A.NRLOTE IS NOT NULL AND A.CDOPERACAO IN ('P', 'M')"
        " AND H.DTDESFEITO IS NULL AND " +
            e.masks_meet("R.NRDIAS", "R2.NRDIAS"),
        later);
    // A later transfer into one of its days that was not undone.
    const long long transferred = c.fetch_count(
        "SELECT COUNT(*) FROM AUDITMETAVND A JOIN LOTETRANSF T ON T.NRLOTE = A.NRLOTE"
        " JOIN LOTETRANSFLOJA S ON S.NRLOTE = T.NRLOTE JOIN LOTETRANSFDIA D ON D.NRLOTE = T.NRLOTE"
        " JOIN LOTEMETAMES R ON R.NRLOTE = :B AND R.CDFILIAL = S.CDFILIAL"
        " AND R.CDLOJA = S.CDLOJA AND D.DTMETAVNDLOJ BETWEEN R.DTINICIO AND R.DTFIM AND " +
            e.day_in_mask("D.DTMETAVNDLOJ", "R.NRDIAS") +
            " WHERE A.NRAUDIT > :A AND A.NRLOTE IS NOT NULL AND A.CDOPERACAO = 'T'"
            " AND T.DTDESFEITO IS NULL",
        later);
    // Only zero or not matters here: the joins can count one later batch many times, once for each
    // store-month it shares with this one.
    if (changed + planned + transferred > 0)
        throw Refusal(msg::target_batch_changed);

    // With nothing changed since, its days hold exactly what it wrote and what it kept.
    const std::string batch_days =
        "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ FROM LOTEMETAMES R JOIN METAVNDLOJA M ON " +
        in_month(e, "M", "DTMETAVNDLOJ", "R") + " WHERE R.NRLOTE = :B";
    const long long removed = c.execute(
        e.delete_rows_in("METAVNDLOJA", "CDFILIAL, CDLOJA, DTMETAVNDLOJ", batch_days), key);
    // A last check on the real rows: a day added or deleted without an audit row would pass the
    // counts above but alter this number.
    if (removed != expected)
        throw Refusal(msg::target_batch_changed);
    // Must follow the delete, which would otherwise take the restored rows as well. If 11 of 31
    // days held a target and a plan filled the other 20, 31 rows go and these 11 return.
    c.execute("INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
              " SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ FROM LOTEMETAANT"
              " WHERE NRLOTE = :B",
              key);
    // From now on the batch no longer blocks the undoing of an earlier one over the same days, so
    // overlapping batches are undone newest first.
    c.execute("UPDATE LOTEMETA SET DTDESFEITO = :W WHERE NRLOTE = :B",
              Params().text("W", stamp.when).text("B", id));
    const wire::DataPacket first = c.fetch_packet(
        "SELECT MIN(DTINICIO) FROM LOTEMETAMES WHERE NRLOTE = :B", key, {field::date});
    // MIN over no rows yields a null, not an empty result; without store-months the audit row
    // therefore gets 1970-01-01.
    const auto* day = first.rows.empty() ? nullptr : std::get_if<wire::Date>(&first.rows[0][0]);
    audit_target_batch(c, stamp, audit_op::batch_undo, id,
                       day ? *day : wire::Date{std::chrono::year{1970} / 1 / 1});
    tx.commit();
    return removed;
}

// Only a transfer has a head in LOTETRANSF. An unknown id takes the other path, where
// undo_target_batch refuses it as not found.
long long undo_any_batch(Connection& c, const AuditStamp& stamp, const Identity* who,
                         const std::string& id) {
    const bool transfer = c.fetch_count("SELECT COUNT(*) FROM LOTETRANSF WHERE NRLOTE = :B",
                                        Params().text("B", id)) > 0;
    return transfer ? undo_transfer_batch(c, stamp, who, id) : undo_target_batch(c, stamp, who, id);
}

// A transfer's stores and days are kept as two lists, so a store-month counts when it matches one
// of the stores and its range and mask take in one of the days. The comparison is strict: the
// audit row `after` itself does not count.
bool later_target_batch_over_transfer(Connection& c, const std::string& transfer, long long after) {
    return c.fetch_count(
               "SELECT COUNT(*) FROM AUDITMETAVND A JOIN LOTEMETA H ON H.NRLOTE = A.NRLOTE"
               " JOIN LOTEMETAMES R ON R.NRLOTE = H.NRLOTE"
               " JOIN LOTETRANSFLOJA S ON S.NRLOTE = :T AND S.CDFILIAL = R.CDFILIAL"
               " AND S.CDLOJA = R.CDLOJA"
               " JOIN LOTETRANSFDIA D ON D.NRLOTE = :T2"
               " AND D.DTMETAVNDLOJ BETWEEN R.DTINICIO AND R.DTFIM AND " +
                   c.engine().day_in_mask("D.DTMETAVNDLOJ", "R.NRDIAS") +
                   " WHERE A.NRAUDIT > :A AND A.NRLOTE IS NOT NULL AND A.CDOPERACAO IN ('P', 'M')"
                   " AND H.DTDESFEITO IS NULL",
               Params().text("T", transfer).text("T2", transfer).integer("A", after)) > 0;
}

} // namespace objv::server

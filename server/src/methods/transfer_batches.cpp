/*
 * Records a finished transfer of targets and can later take it back. Recording stores a head row,
 * the destination stores and the list of days with their values; joining stores to days gives back
 * the exact cells the transfer wrote. The undo deletes those cells and compares the number removed
 * with the row count kept in the head. Both write an audit row for the batch, and the highest
 * audit number of the batch is the point after which other changes count as later. Recording runs
 * inside the caller's transaction, while the undo opens its own.
 */
#include "methods/transfer_batches.hpp"

#include "approval/month_lock.hpp"
#include "access/access.hpp"
#include "access/passwords.hpp"
#include "methods/errors.hpp"
#include "methods/target_batches.hpp"

#include <sodium.h>

#include <array>

namespace objv::server {

std::string new_batch_id() {
    // libsodium must be initialised before its random generator is used.
    init_crypto();
    std::array<unsigned char, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // Two hex digits for each of the 16 bytes, plus the terminating zero that sodium_bin2hex
    // writes.
    std::array<char, 33> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return std::string(hex.data());
}

void keep_transfer_batch(Connection& c, const AuditStamp& stamp, const TransferBatch& b,
                         const std::string& destination_cte, Params destination) {
    Params head;
    head.text("B", b.id).text("W", stamp.when);
    // Without a user the column is bound as null, so :U has a value either way.
    if (stamp.user)
        head.text("U", *stamp.user);
    else
        head.value("U", std::monostate{});
    head.text("F", b.origin_branch)
        .text("L", b.origin_store)
        .date("O1", b.origin_first)
        .date("O2", b.origin_last)
        .date("D1", b.dest_first)
        .date("D2", b.dest_last)
        .integer("N", b.rows);
    c.execute("INSERT INTO LOTETRANSF (NRLOTE, DTLOTE, CDUSUARIO, CDFILIAL, CDLOJA, DTINIORIG,"
              " DTFIMORIG, DTINIDEST, DTFIMDEST, QTREGISTROS)"
              " VALUES (:B, :W, :U, :F, :L, :O1, :O2, :D1, :D2, :N)",
              head);

    // `destination` is the function's own copy, so adding :B leaves the caller's values alone. The
    // CTE text must not use :B for anything else.
    destination.text("B", b.id);
    c.execute(destination_cte + "INSERT INTO LOTETRANSFLOJA (NRLOTE, CDFILIAL, CDLOJA)"
                                " SELECT :B, CDFILIAL, CDLOJA FROM DEST",
              destination);

    // Every destination store got the same days and values: one store's rows, just written by
    // this transaction, are the day list.
    Params days;
    // The ordering makes the choice of the one store repeatable. If DEST held no store, no day is
    // stored either.
    days.text("B", b.id).date("D1", b.dest_first).date("D2", b.dest_last);
    c.execute("INSERT INTO LOTETRANSFDIA (NRLOTE, DTMETAVNDLOJ, VRMETAVNDLOJ)"
              " SELECT S.NRLOTE, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ"
              " FROM (SELECT NRLOTE, CDFILIAL, CDLOJA FROM LOTETRANSFLOJA WHERE NRLOTE = :B"
              " ORDER BY CDFILIAL, CDLOJA LIMIT 1) S"
              " JOIN METAVNDLOJA M ON M.CDFILIAL = S.CDFILIAL AND M.CDLOJA = S.CDLOJA"
              " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
              days);
    audit_batch(c, stamp, audit_op::transfer, b.id, b.origin_branch, b.origin_store,
                b.origin_first);
}

// Every check comes before the delete, and each refusal leaves by exception before the commit, so
// a refused undo changes nothing. The caller's right to write is tested before the transaction is
// opened.
long long undo_transfer_batch(Connection& c, const AuditStamp& stamp, const Identity* who,
                              const std::string& id) {
    require_write(who);
    WriteTransaction tx(c);
    const Params key = Params().text("B", id);
    const wire::DataPacket head =
        c.fetch_packet("SELECT CDFILIAL, CDLOJA, DTINIORIG, QTREGISTROS, DTDESFEITO FROM LOTETRANSF"
                       " WHERE NRLOTE = :B",
                       key,
                       {{"CDFILIAL", wire::FieldType::String, 4},
                        {"CDLOJA", wire::FieldType::String, 10},
                        {"DTINIORIG", wire::FieldType::Date, 0},
                        {"QTREGISTROS", wire::FieldType::Integer, 0},
                        {"DTDESFEITO", wire::FieldType::String, 19}});
    if (head.rows.empty())
        throw Refusal(msg::batch_not_found);
    const wire::Row& h = head.rows[0];
    // DTDESFEITO stays null until an undo fills it, which is what stops a second undo.
    if (!wire::is_null(h[4]))
        throw Refusal(msg::batch_undone);
    const auto expected = std::get<std::int64_t>(h[3]);

    const wire::DataPacket branches = c.fetch_packet(
        "SELECT DISTINCT CDFILIAL FROM LOTETRANSFLOJA WHERE NRLOTE = :B ORDER BY CDFILIAL", key,
        {{"CDFILIAL", wire::FieldType::String, 4}});
    // The branches checked are those of the destination stores, since their rows are the ones to
    // be deleted.
    for (const wire::Row& r : branches.rows)
        require_branch(who, std::get<std::string>(r[0]));
    require_open_transfer_batch(c, id);

    // No audited change touched any of its cells after the batch, and every cell still holds
    // the batch's value: the delete matches the value too, so a change that commits between
    // this check and the delete makes the count fall short and the undo roll back.
    const long long position =
        c.fetch_count("SELECT MAX(NRAUDIT) FROM AUDITMETAVND WHERE NRLOTE = :B", key);
    // Only audit rows without a product count here. If the batch's own highest audit number is 50,
    // a change to one of its cells numbered 57 blocks the undo, and one numbered 49 does not.
    const long long later = c.fetch_count(
        "SELECT COUNT(*) FROM LOTETRANSFLOJA S JOIN LOTETRANSFDIA B ON B.NRLOTE = S.NRLOTE"
        " JOIN AUDITMETAVND A ON A.CDFILIAL = S.CDFILIAL AND A.CDLOJA = S.CDLOJA"
        " AND A.DTMETAVNDLOJ = B.DTMETAVNDLOJ AND A.CDPRODUTO IS NULL"
        " WHERE S.NRLOTE = :B AND A.NRAUDIT > :A",
        Params().text("B", id).integer("A", position));
    // A later plan or import that replaced some of its days, even with the same values.
    if (later > 0 || later_target_batch_over_transfer(c, id, position))
        throw Refusal(msg::batch_changed);

    // The null-safe comparison lets a cell stored as null match a null in the day list; a plain
    // equals sign would skip it and make the count fall short.
    const long long removed = c.execute(
        "DELETE FROM METAVNDLOJA WHERE EXISTS (SELECT 1 FROM LOTETRANSFLOJA S"
        " JOIN LOTETRANSFDIA B ON B.NRLOTE = S.NRLOTE WHERE S.NRLOTE = :B"
        " AND S.CDFILIAL = METAVNDLOJA.CDFILIAL AND S.CDLOJA = METAVNDLOJA.CDLOJA"
        " AND B.DTMETAVNDLOJ = METAVNDLOJA.DTMETAVNDLOJ AND " +
            c.engine().null_safe_equal("B.VRMETAVNDLOJ", "METAVNDLOJA.VRMETAVNDLOJ") + ")",
        key);
    // With 3 stores and 10 days the head holds 30; if one cell has since gone, 29 are removed and
    // the refusal drops the whole delete.
    if (removed != expected)
        throw Refusal(msg::batch_changed);
    c.execute("UPDATE LOTETRANSF SET DTDESFEITO = :W WHERE NRLOTE = :B",
              Params().text("W", stamp.when).text("B", id));
    // The origin comes from the head row, so this audit row names the same store and first day as
    // the one written with the transfer.
    audit_batch(c, stamp, audit_op::undo, id, std::get<std::string>(h[0]),
                std::get<std::string>(h[1]), std::get<wire::Date>(h[2]));
    tx.commit();
    return removed;
}

} // namespace objv::server

// getTestaObj, getMetaVndLoja, getConfMetaVndLoja: copying the daily targets of one store and
// period to many stores and another period of the same length.
//
// The destination is a set of stores (destination.hpp): the flags "T" choose all branches or
// all stores.
#include "approval/month_lock.hpp"
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/destination.hpp"
#include "methods/errors.hpp"
#include "methods/methods.hpp"
#include "methods/plan_amounts.hpp"
#include "methods/transfer_batches.hpp"
#include "storage/sql.hpp"

#include "objv/wire/json.hpp"

#include <fmt/format.h>

namespace objv::server {

namespace {

// The order must match the SELECT lists of get_testa_obj and get_meta_vnd_loja, which both reply
// with these fields.
const std::vector<wire::FieldDef>& target_fields() {
    static const std::vector<wire::FieldDef> fields{field::branch, field::store, field::date,
                                                    field::value};
    return fields;
}

// Below every stored day: where the pages of a destination's targets start.
const wire::Date before_any_day{std::chrono::year(1), std::chrono::January, std::chrono::day(1)};

// A signed distance, not a count of days: 1 to 31 March gives 30, and b before a gives a negative
// number. The transfer uses it both to compare period lengths and as the shift between periods.
long long days_between(wire::Date a, wire::Date b) {
    return (std::chrono::sys_days(b) - std::chrono::sys_days(a)).count();
}

} // namespace

// Lists the targets already stored in the destination stores and period. The destination is
// restricted to the caller before its CTE and binds are made, so both describe the same set of
// stores.
MethodResult get_testa_obj(Call& call) {
    Args a(call.method, call.params,
           {"lista de filiais", "indicador de todas as filiais", "lista de lojas",
            "indicador de todas as lojas", "início do período destino",
            "final do período destino"});
    Destination dest = Destination::from_args(a, 0);
    restrict_destination(call.context.who, dest);
    const Engine& e = call.storage.engine();
    Params p;
    bind_destination(p, dest, e);
    p.date("D1", a.date(4)).date("D2", a.date(5));
    // Every store and every day may be asked for at once: page by page, in key order.
    PagedRows pages(destination_cte(e, dest) +
                        "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ"
                        " FROM DEST D JOIN METAVNDLOJA M"
                        " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                        " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                    "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ",
                    {std::string(), std::string(), before_any_day}, std::move(p), target_fields());
    call.storage.with_connection(
        [&](Connection& c) { reply_pages(call, c, pages, target_fields()); });
    // The rows have already gone out through reply_pages, so there is no packet left to return.
    return std::nullopt;
}

// Lists one store's targets in day order, after the branch check. A reversed period is not
// refused: BETWEEN then matches nothing and the reply has no rows.
MethodResult get_meta_vnd_loja(Call& call) {
    Args a(call.method, call.params,
           {"filial origem", "loja origem", "início do período origem", "final do período origem"});
    const std::string branch = a.text(0, branch_size);
    require_branch(call.context.who, branch);
    Params p;
    p.text("F", branch)
        .text("L", a.text(1, store_size))
        .date("D1", a.date(2))
        .date("D2", a.date(3));
    call.storage.with_connection([&](Connection& c) {
        reply_rows(call, c,
                   "SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ FROM METAVNDLOJA"
                   " WHERE CDFILIAL = :F AND CDLOJA = :L"
                   " AND DTMETAVNDLOJ BETWEEN :D1 AND :D2 ORDER BY DTMETAVNDLOJ",
                   p, target_fields());
    });
    return std::nullopt;
}

// Checks rights and periods first, without the database lock, then does the rest in one write
// transaction: open months, a non-empty origin, existing destination stores, no targets in the
// way, the copy and its batch. A refusal at any step leaves before the commit.
MethodResult get_conf_meta_vnd_loja(Call& call) {
    Args a(call.method, call.params,
           {"início do período destino", "final do período destino", "lista de filiais",
            "indicador de todas as filiais", "lista de lojas", "loja origem",
            "indicador de todas as lojas", "início do período origem", "final do período origem",
            "filial origem", "reajuste (%)"},
           1);
    const wire::Date dest_first = a.date(0), dest_last = a.date(1);
    // The arguments are not grouped by meaning: the origin store (5) sits between the
    // destination's store list (4) and its all-stores flag (6), so the indexes must follow the
    // name list above.
    Destination dest{a.text(2, 0), a.text(3, 0) == "T", a.text(4, 0), a.text(6, 0) == "T"};
    const std::string origin_store = a.text(5, store_size);
    const wire::Date origin_first = a.date(7), origin_last = a.date(8);
    const std::string origin_branch = a.text(9, branch_size);
    require_write(call.context.who);
    require_branch(call.context.who, origin_branch);
    restrict_destination(call.context.who, dest);
    // An optional uplift scales every copied value; without it the values are copied as stored.
    const bool scaled = a.has(10);
    // The 0.0 is only a placeholder: without the argument neither the check nor the factor is
    // used.
    const double uplift = scaled ? a.number(10) : 0.0;
    if (scaled)
        check_uplift(uplift);

    // The screen checked these already; the server does not trust a client to have.
    if (origin_last < origin_first)
        throw Refusal(msg::origin_reversed);
    if (dest_last < dest_first)
        throw Refusal(msg::destination_reversed);
    // Equal lengths make each shifted origin day fall inside the destination period, so the check
    // for existing targets covers every day the copy can write. 1 to 30 April fits 1 to 30 June,
    // but not the whole of May (29 against 30).
    if (days_between(origin_first, origin_last) != days_between(dest_first, dest_last))
        throw Refusal(msg::periods_differ);

    const Engine& e = call.storage.engine();
    // Built after the restriction and put in front of several statements; each of them needs the
    // destination bound again in its own Params.
    const std::string cte = destination_cte(e, dest);
    // Gives a fresh set on each call, because the copy adds its own binds to the set and then
    // moves it away.
    auto origin_params = [&] {
        Params p;
        p.text("OF", origin_branch)
            .text("OL", origin_store)
            .date("O1", origin_first)
            .date("O2", origin_last);
        return p;
    };
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    // The row count is 0 for now and is filled in after the insert.
    TransferBatch batch{new_batch_id(), origin_branch, origin_store, origin_first,
                        origin_last,    dest_first,    dest_last,    0};
    const long long written = call.storage.with_connection([&](Connection& c) {
        WriteTransaction tx(c);
        // Taken before the checks, so that what they find still holds when the rows are inserted.
        lock_daily_targets(c);
        require_open_months(c, cte, dest, dest_first, dest_last);
        // Without this an empty origin would insert nothing and still be reported as a finished
        // transfer of 0 rows.
        if (c.fetch_count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = :OF AND CDLOJA = :OL"
                          " AND DTMETAVNDLOJ BETWEEN :O1 AND :O2",
                          origin_params()) == 0)
            throw Refusal(msg::origin_empty);

        Params stores;
        bind_destination(stores, dest, e);
        // Tells an empty set of stores apart from a successful copy: the cross join with no stores
        // would also just give 0 rows.
        if (c.fetch_count(cte + "SELECT COUNT(*) FROM DEST", std::move(stores)) == 0)
            throw Refusal(msg::store_not_found);

        Params taken;
        bind_destination(taken, dest, e);
        taken.date("D1", dest_first).date("D2", dest_last);
        const std::string taken_text =
            cte + e.count_matching("DEST D", "METAVNDLOJA M",
                                   "M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                                   " AND M.DTMETAVNDLOJ BETWEEN :D1 AND :D2");
        // A single target on any day of any destination store stops the whole transfer; existing
        // values are never overwritten or skipped.
        if (c.fetch_count(taken_text, std::move(taken)) > 0)
            throw Refusal(msg::destination_has_targets);

        // One statement: every origin day times every destination store, moved by the
        // distance between the two first days.
        Params copy = origin_params();
        bind_destination(copy, dest, e);
        // From 1 March to 1 April the shift is 31, so 10 March lands on 10 April. A destination
        // before the origin gives a negative shift.
        copy.integer("DIAS", days_between(origin_first, dest_first));
        // Bound only when the statement text contains :FATOR. An uplift of 5 gives 1.05, so 200.00
        // becomes 210.00; a negative one lowers the values.
        if (scaled)
            copy.real("FATOR", 1.0 + uplift / 100.0);
        long long n = 0;
        try {
            // An origin with 30 days and 40 destination stores gives 1,200 rows. Origin days
            // without a target have no row and so leave a gap in the destination too.
            n = c.execute(fmt::format("{}INSERT INTO METAVNDLOJA"
                                      " (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                                      " SELECT D.CDFILIAL, D.CDLOJA, {}, {}"
                                      " FROM METAVNDLOJA M CROSS JOIN DEST D"
                                      " WHERE M.CDFILIAL = :OF AND M.CDLOJA = :OL"
                                      " AND M.DTMETAVNDLOJ BETWEEN :O1 AND :O2",
                                      cte, e.shifted_date("M.DTMETAVNDLOJ", ":DIAS"),
                                      scaled ? e.round_cents("M.VRMETAVNDLOJ * :FATOR")
                                             : std::string("M.VRMETAVNDLOJ")),
                          std::move(copy));
        } catch (const soci::soci_error& e) {
            // Another transfer filled a destination after our check.
            if (is_constraint_violation(e))
                throw Refusal(msg::destination_has_targets);
            // Other database errors are passed on unchanged, so they are not reported as a filled
            // destination.
            throw;
        }
        // Recorded in the same transaction as the copy, so neither is committed without the other.
        if (call.context.keep_transfer_batches) {
            batch.rows = n;
            Params dest_params;
            bind_destination(dest_params, dest, e);
            keep_transfer_batch(c, stamp, batch, cte, std::move(dest_params));
        }
        tx.commit();
        return n;
    });
    // The batch goes back beside the count, for undoing this transfer.
    wire::DataPacket result{
        {{"QTREGISTROS", wire::FieldType::Integer, 0}, {"NRLOTE", wire::FieldType::String, 32}},
        {{static_cast<std::int64_t>(written),
          call.context.keep_transfer_batches ? wire::Value(batch.id) : wire::Value()}}};
    // When batches are not kept, NRLOTE is null: an id was generated, but nothing was stored under
    // it that could be undone.
    return result;
}

} // namespace objv::server

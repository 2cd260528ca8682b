/*
 * Stops writes that touch an approved month by looking for matching rows in APROVMES. The
 * require_open_months overloads come down to three searches: month by month, by a selection of
 * branches between two dates, and by a subquery of date ranges. Each takes its share of the
 * approval lock before it reads, so the call belongs inside the caller's write transaction, ahead
 * of its first write. The functions for batches, imports and destinations only prepare the input
 * for these searches, while approved_months returns the rows instead of refusing.
 */
#include "approval/month_lock.hpp"

#include "methods/errors.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

namespace objv::server {

namespace {

using namespace std::chrono;

// Writers hold this share until they commit; approving takes the whole lock (see
// approve_month), which waits for them and makes the writers after it wait.
void share_approval_lock(Connection& c) {
    c.engine().share_approval_lock(c);
}

// Shared by both set queries, which select these two columns in this order; refuse_first reads
// them by position.
const std::vector<wire::FieldDef>& found_fields() {
    static const std::vector<wire::FieldDef> fields{{"CDFILIAL", wire::FieldType::String, 4},
                                                    {"DTMES", wire::FieldType::Date, 0}};
    return fields;
}

// Refuses with the first row of `found` (branch, month), if any.
void refuse_first(const wire::DataPacket& found) {
    if (found.rows.empty())
        return;
    // The queries sort by branch and month, so the month named is the lowest branch's earliest one
    // and not an arbitrary match.
    const wire::Row& r = found.rows.front();
    throw Refusal(approved_month_message(std::get<std::string>(r[0]), std::get<wire::Date>(r[1])));
}

} // namespace

std::string approved_month_message(std::string_view branch, wire::Date month) {
    return fmt::format("Mês {:02}/{:04} da filial {} aprovado: alterações bloqueadas.",
                       static_cast<unsigned>(month.month()), static_cast<int>(month.year()),
                       branch);
}

// The share of the lock is taken even for an empty list, which then passes without a query.
void require_open_months(Connection& c, const std::vector<BranchMonth>& months) {
    share_approval_lock(c);
    std::set<std::pair<std::string, wire::Date>> seen;
    for (const BranchMonth& m : months) {
        // Rows of 5 and 20 March 2026 for one branch both become 01/03/2026, so `seen` lets the
        // month be queried once.
        const wire::Date first = m.first.year() / m.first.month() / day(1);
        if (!seen.emplace(m.branch, first).second)
            continue;
        // Equality is enough because approve_month stores DTMES as the first day of the month.
        if (c.fetch_count("SELECT COUNT(*) FROM APROVMES WHERE CDFILIAL = :F AND DTMES = :M"
                          " AND CDSITUACAO = 'A'",
                          Params().text("F", m.branch).date("M", first)) > 0)
            throw Refusal(approved_month_message(m.branch, first));
    }
}

namespace {

// The approved months between `first` and `last` of the branches `branches` selects.
wire::DataPacket approved_in(Connection& c, std::string_view with, std::string_view branches,
                             Params params, wire::Date first, wire::Date last) {
    // AF and AL are added to the caller's parameters, so neither `with` nor `branches` may use
    // these names for values of their own.
    params.date("AF", first).date("AL", last);
    // A month counts as soon as it overlaps the period. From 15/03 to 10/04, March matches because
    // it starts by 10/04 and ends on or after 15/03, and April matches likewise.
    return c.fetch_packet(fmt::format("{}SELECT A.CDFILIAL, A.DTMES FROM APROVMES A"
                                      " WHERE A.CDSITUACAO = 'A' AND A.DTMES <= :AL"
                                      " AND A.DTFIMMES >= :AF AND A.CDFILIAL IN ({})"
                                      " ORDER BY A.CDFILIAL, A.DTMES",
                                      with, branches),
                          params, found_fields());
}

} // namespace

void require_open_months(Connection& c, std::string_view with, std::string_view branches,
                         Params params, wire::Date first, wire::Date last) {
    // Must precede the query: an approval committed between the two would otherwise go unnoticed.
    share_approval_lock(c);
    refuse_first(approved_in(c, with, branches, std::move(params), first, last));
}

// The expressions in `with` must define DEST, and bind_destination supplies their values. Since no
// lock is held, a month may be approved right after this answer, which is why writers check again.
wire::DataPacket approved_months(Connection& c, std::string_view with, const Destination& dest,
                                 wire::Date first, wire::Date last) {
    Params p;
    bind_destination(p, dest, c.engine());
    return approved_in(c, with, "SELECT CDFILIAL FROM DEST", std::move(p), first, last);
}

// The subquery must name its columns CDFILIAL, DTINI and DTFIM. EXISTS yields a month once however
// many ranges touch it; a range from 28/02 to 02/03 touches both February and March.
void require_open_months(Connection& c, std::string_view ranges, Params params) {
    share_approval_lock(c);
    refuse_first(c.fetch_packet(fmt::format("SELECT A.CDFILIAL, A.DTMES FROM APROVMES A"
                                            " WHERE A.CDSITUACAO = 'A' AND EXISTS (SELECT 1"
                                            " FROM ({}) R WHERE R.CDFILIAL = A.CDFILIAL"
                                            " AND R.DTINI <= A.DTFIMMES AND R.DTFIM >= A.DTMES)"
                                            " ORDER BY A.CDFILIAL, A.DTMES",
                                            ranges),
                                params, found_fields()));
}

// Binds the destination's values, then leaves the lock and the search to the overload that takes a
// selection of branches.
void require_open_months(Connection& c, std::string_view with, const Destination& dest,
                         wire::Date first, wire::Date last) {
    Params p;
    bind_destination(p, dest, c.engine());
    require_open_months(c, with, "SELECT CDFILIAL FROM DEST", std::move(p), first, last);
}

// The store plays no part in the lock. Three stores of one branch in the same month become three
// equal entries, which the overload called here queries once.
void require_open_months(Connection& c, const std::vector<StoreMonth>& months) {
    std::vector<BranchMonth> branch_months;
    branch_months.reserve(months.size());
    for (const StoreMonth& m : months)
        branch_months.push_back({m.branch, m.first});
    require_open_months(c, branch_months);
}

// Each branch of the batch is paired with the destination dates of the batch's header. The aliases
// are required, since the ranges overload reads DTINI and DTFIM. A batch without rows gives no
// ranges and is not refused.
void require_open_transfer_batch(Connection& c, const std::string& batch) {
    require_open_months(c,
                        "SELECT L.CDFILIAL, T.DTINIDEST AS DTINI, T.DTFIMDEST AS DTFIM"
                        " FROM LOTETRANSFLOJA L JOIN LOTETRANSF T ON T.NRLOTE = L.NRLOTE"
                        " WHERE L.NRLOTE = :B",
                        Params().text("B", batch));
}

// Here each row carries its own dates, and only DTINICIO needs an alias because DTFIM already has
// the expected name.
void require_open_target_batch(Connection& c, const std::string& batch) {
    require_open_months(c,
                        "SELECT CDFILIAL, DTINICIO AS DTINI, DTFIM FROM LOTEMETAMES"
                        " WHERE NRLOTE = :B",
                        Params().text("B", batch));
}

} // namespace objv::server

// getPlanilhaObjVenda, getPlanilhaComparativo, setPlanilhaObjVenda: a month of daily targets for
// many stores, read and saved as the sheet screen edits it.
//
// The read takes the destination stores as the plans do (destination.hpp) and a day of the
// month; it answers a row per stored target (CDFILIAL, CDLOJA, NMLOJA, DTMETAVNDLOJ,
// VRMETAVNDLOJ) and one row with no date for a store without any in the month, so that every
// chosen store is listed, in key order.
//
// The comparisons take the same arguments and answer a row per chosen store, in key order:
// CDFILIAL, CDLOJA, last year's targets of the same month (VRMETAANOANT), last year's sales of it
// (VRVNDANOANT) and this month's sales so far (VRVNDATUAL), each null when nothing is stored.
//
// The save takes a day of the month and the changed cells as a change set of the daily
// targets' fields, each change's old row holding the value as the sheet read it. It writes every
// change in one transaction, kept as one batch (target_batches.hpp) that the batch list can undo,
// or writes nothing. A cell whose stored target is no longer what
// the sheet loaded was changed by someone else meanwhile: the save is refused naming such cells,
// so that no one's change is overwritten unseen.
#include "approval/month_lock.hpp"
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/audit.hpp"
#include "methods/columns.hpp"
#include "methods/destination.hpp"
#include "methods/errors.hpp"
#include "methods/lists.hpp"
#include "methods/methods.hpp"
#include "methods/plan_amounts.hpp"
#include "storage/sql.hpp"
#include "methods/target_batches.hpp"
#include "methods/transfer_batches.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <set>
#include <tuple>

namespace objv::server {

namespace sheet_msg {
inline constexpr const char* nothing_to_save = "Nenhuma alteração a gravar.";
inline constexpr const char* unknown_store =
    "Loja não cadastrada entre as alterações da planilha; nada foi gravado.";
} // namespace sheet_msg

namespace {

using namespace std::chrono;

// At most this many changed cells are named in a refusal; the rest are counted.
constexpr std::size_t kNamedConflicts = 10;
// Rows per statement when deleting and inserting.
constexpr std::size_t kRowsPerStatement = 100;

struct Month {
    wire::Date first, last;
};

Month month_of(wire::Date any) {
    const year_month ym{any.year(), any.month()};
    return {wire::Date{ym / day{1}}, wire::Date{ym / std::chrono::last}};
}

using CellKey = std::tuple<std::string, std::string, unsigned>; // branch, store, day

struct Change {
    CellKey key;
    std::optional<long long> loaded, now; // cents
};

// The amount of a change's row, in cents; a value that is no amount is an invalid call.
long long amount(const Args& a, std::size_t n, const wire::Value& v) {
    double x = -1;
    if (const auto* d = std::get_if<double>(&v))
        x = *d;
    else if (const auto* i = std::get_if<std::int64_t>(&v))
        x = static_cast<double>(*i);
    if (!(x >= 0.0) || x > 1e13)
        a.fail(1, fmt::format("alteração {}: valor inválido", n));
    return to_cents(x);
}

// The cell a change's row names: branch, store and a day of the month.
CellKey cell_of(const Args& a, std::size_t n, const wire::Row& row, const std::array<int, 4>& at,
                const Month& m) {
    const auto* branch = std::get_if<std::string>(&row[static_cast<std::size_t>(at[0])]);
    const auto* store = std::get_if<std::string>(&row[static_cast<std::size_t>(at[1])]);
    const auto* date = std::get_if<wire::Date>(&row[static_cast<std::size_t>(at[2])]);
    if (!branch || branch->empty() || branch->size() > branch_size || !store || store->empty() ||
        store->size() > store_size)
        a.fail(1, fmt::format("alteração {}: filial e loja devem ser informadas", n));
    if (!date || *date < m.first || *date > m.last)
        a.fail(1, fmt::format("alteração {}: a data deve ser um dia do mês", n));
    return {*branch, *store, static_cast<unsigned>(date->day())};
}

// The changes of the sheet as a change set of its cells (CDFILIAL, CDLOJA, DTMETAVNDLOJ,
// VRMETAVNDLOJ): an insert fills a cell read empty, a delete empties one, a modify types over
// one; the old row holds the value as the sheet read it.
std::vector<Change> read_changes(const Args& a, const Month& m) {
    const wire::ChangeSet cs = a.change_set(1);
    const std::array<int, 4> at{cs.field_index("CDFILIAL"), cs.field_index("CDLOJA"),
                                cs.field_index("DTMETAVNDLOJ"), cs.field_index("VRMETAVNDLOJ")};
    if (std::any_of(at.begin(), at.end(), [](int i) { return i < 0; }))
        a.fail(1, "faltam os campos CDFILIAL, CDLOJA, DTMETAVNDLOJ e VRMETAVNDLOJ");
    std::vector<Change> out;
    std::set<CellKey> seen;
    for (std::size_t k = 0; k < cs.changes.size(); ++k) {
        const wire::Change& ch = cs.changes[k];
        const std::size_t n = k + 1;
        const bool has_old = ch.op != wire::Change::Op::Insert;
        const bool has_new = ch.op != wire::Change::Op::Delete;
        Change c;
        c.key = cell_of(a, n, has_new ? ch.new_values : ch.old_values, at, m);
        if (has_old && has_new && cell_of(a, n, ch.old_values, at, m) != c.key)
            a.fail(1, fmt::format("alteração {}: a célula não pode mudar de chave", n));
        const auto vi = static_cast<std::size_t>(at[3]);
        if (has_old)
            c.loaded = amount(a, n, ch.old_values[vi]);
        if (has_new)
            c.now = amount(a, n, ch.new_values[vi]);
        if (!seen.insert(c.key).second)
            a.fail(1, fmt::format("alteração {}: célula repetida", n));
        if (c.loaded != c.now)
            out.push_back(std::move(c));
    }
    return out;
}

std::string cell_name(const CellKey& k) {
    return fmt::format("{}/{} dia {:02}", std::get<0>(k), std::get<1>(k), std::get<2>(k));
}

// The stores of the changes as a destination: their branches, narrowed to their keys.
Destination stores_of(const std::vector<Change>& changes) {
    std::set<std::string> branches, keys;
    for (const Change& c : changes) {
        branches.insert(std::get<0>(c.key));
        keys.insert(std::get<0>(c.key) + std::get<1>(c.key));
    }
    Destination d;
    for (const auto& b : branches)
        d.branch_list += (d.branch_list.empty() ? "" : ";") + b;
    for (const auto& k : keys)
        d.store_list += (d.store_list.empty() ? "" : ";") + k;
    return d;
}

// The month's stored targets of the destination, in cents, by cell.
std::map<CellKey, long long> stored_cells(Connection& c, const std::string& cte,
                                          const Destination& dest, const Month& m) {
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", m.first).date("D2", m.last);
    const wire::DataPacket rows =
        c.fetch_packet(cte + "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ"
                             " FROM DEST D JOIN METAVNDLOJA M"
                             " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                             " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                       p, {field::branch, field::store, field::date, field::value});
    std::map<CellKey, long long> out;
    for (const wire::Row& r : rows.rows) {
        const auto* v = std::get_if<double>(&r[3]);
        out[{std::get<std::string>(r[0]), std::get<std::string>(r[1]),
             static_cast<unsigned>(std::get<wire::Date>(r[2]).day())}] = v ? to_cents(*v) : 0;
    }
    return out;
}

wire::Date date_of(const Month& m, unsigned d) {
    return wire::Date{m.first.year() / m.first.month() / day{d}};
}

void delete_cells(Connection& c, const Month& m, const std::vector<const Change*>& cells) {
    for (std::size_t from = 0; from < cells.size(); from += kRowsPerStatement) {
        const std::size_t n = std::min(kRowsPerStatement, cells.size() - from);
        std::string sql = "DELETE FROM METAVNDLOJA WHERE ";
        Params p;
        for (std::size_t k = 0; k < n; ++k) {
            const Change& ch = *cells[from + k];
            sql += fmt::format("{}(CDFILIAL = :F{k} AND CDLOJA = :L{k} AND DTMETAVNDLOJ = :D{k})",
                               k ? " OR " : "", fmt::arg("k", k));
            p.text(fmt::format("F{}", k), std::get<0>(ch.key))
                .text(fmt::format("L{}", k), std::get<1>(ch.key))
                .date(fmt::format("D{}", k), date_of(m, std::get<2>(ch.key)));
        }
        c.execute(sql, p);
    }
}

// One prepared statement run for each cell: the connection keeps it with its bound values.
void update_cells(Connection& c, const Month& m, const std::vector<const Change*>& cells) {
    for (const Change* ch : cells)
        c.execute("UPDATE METAVNDLOJA SET VRMETAVNDLOJ = :V"
                  " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTMETAVNDLOJ = :D",
                  Params()
                      .real("V", from_cents(*ch->now))
                      .text("F", std::get<0>(ch->key))
                      .text("L", std::get<1>(ch->key))
                      .date("D", date_of(m, std::get<2>(ch->key))));
}

void insert_cells(Connection& c, const Month& m, const std::vector<const Change*>& cells) {
    for (std::size_t from = 0; from < cells.size(); from += kRowsPerStatement) {
        const std::size_t n = std::min(kRowsPerStatement, cells.size() - from);
        std::string sql =
            "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) VALUES ";
        Params p;
        for (std::size_t k = 0; k < n; ++k) {
            const Change& ch = *cells[from + k];
            sql += fmt::format("{}(:F{k}, :L{k}, :D{k}, :V{k})", k ? ", " : "", fmt::arg("k", k));
            p.text(fmt::format("F{}", k), std::get<0>(ch.key))
                .text(fmt::format("L{}", k), std::get<1>(ch.key))
                .date(fmt::format("D{}", k), date_of(m, std::get<2>(ch.key)))
                .real(fmt::format("V{}", k), from_cents(*ch.now));
        }
        c.execute(sql, p);
    }
}

} // namespace

MethodResult get_planilha_obj_venda(Call& call) {
    Args a(call.method, call.params,
           {"lista de filiais", "indicador de todas as filiais", "lista de lojas",
            "indicador de todas as lojas", "mês"});
    Destination dest = Destination::from_args(a, 0);
    restrict_destination(call.context.who, dest);
    const Month m = month_of(a.date(4));
    const Engine& d = call.storage.engine();
    Params p;
    bind_destination(p, dest, d);
    p.date("D1", m.first).date("D2", m.last);
    static const std::vector<wire::FieldDef> fields{field::branch,
                                                    field::store,
                                                    {"NMLOJA", wire::FieldType::String, 50},
                                                    field::date,
                                                    field::value};
    call.storage.with_connection([&](Connection& c) {
        reply_rows(call, c,
                   destination_cte(d, dest) +
                       "SELECT D.CDFILIAL, D.CDLOJA, L.NMLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ"
                       " FROM DEST D JOIN LOJA L"
                       " ON L.CDFILIAL = D.CDFILIAL AND L.CDLOJA = D.CDLOJA"
                       " LEFT JOIN METAVNDLOJA M ON M.CDFILIAL = D.CDFILIAL"
                       " AND M.CDLOJA = D.CDLOJA AND M.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
                       " ORDER BY D.CDFILIAL, D.CDLOJA, M.DTMETAVNDLOJ",
                   p, fields);
    });
    return std::nullopt;
}

MethodResult get_planilha_comparativo(Call& call) {
    Args a(call.method, call.params,
           {"lista de filiais", "indicador de todas as filiais", "lista de lojas",
            "indicador de todas as lojas", "mês"});
    Destination dest = Destination::from_args(a, 0);
    restrict_destination(call.context.who, dest);
    const Month m = month_of(a.date(4));
    // The same calendar month a year before (February of a leap year against 28 days).
    const year_month before = year_month{m.first.year(), m.first.month()} - years{1};
    const Month last_year{wire::Date{before / day{1}}, wire::Date{before / std::chrono::last}};
    const Engine& d = call.storage.engine();
    Params p;
    bind_destination(p, dest, d);
    p.date("A1", last_year.first)
        .date("A2", last_year.last)
        .date("A3", last_year.first)
        .date("A4", last_year.last)
        .date("D1", m.first)
        .date("D2", m.last);
    static const std::vector<wire::FieldDef> fields{field::branch,
                                                    field::store,
                                                    {"VRMETAANOANT", wire::FieldType::Float, 0},
                                                    {"VRVNDANOANT", wire::FieldType::Float, 0},
                                                    {"VRVNDATUAL", wire::FieldType::Float, 0}};
    call.storage.with_connection([&](Connection& c) {
        reply_rows(call, c,
                   destination_cte(d, dest) +
                       "SELECT D.CDFILIAL, D.CDLOJA,"
                       " (SELECT SUM(M.VRMETAVNDLOJ) FROM METAVNDLOJA M"
                       " WHERE M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                       " AND M.DTMETAVNDLOJ BETWEEN :A1 AND :A2),"
                       " (SELECT SUM(V.VRVNDREAL) FROM VNDREALLOJA V"
                       " WHERE V.CDFILIAL = D.CDFILIAL AND V.CDLOJA = D.CDLOJA"
                       " AND V.DTVNDREAL BETWEEN :A3 AND :A4),"
                       " (SELECT SUM(V.VRVNDREAL) FROM VNDREALLOJA V"
                       " WHERE V.CDFILIAL = D.CDFILIAL AND V.CDLOJA = D.CDLOJA"
                       " AND V.DTVNDREAL BETWEEN :D1 AND :D2)"
                       " FROM DEST D ORDER BY D.CDFILIAL, D.CDLOJA",
                   p, fields);
    });
    return std::nullopt;
}

MethodResult set_planilha_obj_venda(Call& call) {
    Args a(call.method, call.params, {"mês", "alterações"});
    const Month m = month_of(a.date(0));
    const std::vector<Change> changes = read_changes(a, m);
    require_write(call.context.who);
    for (const Change& ch : changes)
        if (!may_write_branch(call.context.who, std::get<0>(ch.key)))
            require_branch(call.context.who, std::get<0>(ch.key));
    if (changes.empty())
        throw Refusal(sheet_msg::nothing_to_save);

    const Destination dest = stores_of(changes);
    const Engine& d = call.storage.engine();
    const std::string cte = destination_cte(d, dest);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    return call.storage.with_connection([&](Connection& c) -> MethodResult {
        WriteTransaction tx(c);
        // Under the lock of every set-based writer, the cells compared are the cells written.
        lock_daily_targets(c);
        require_open_months(c, cte, dest, m.first, m.last);
        Params sp;
        bind_destination(sp, dest, d);
        // The destination holds only stores that exist: one missing is a store not registered.
        if (c.fetch_count(cte + "SELECT COUNT(*) FROM DEST", sp) !=
            static_cast<long long>(std::count(dest.store_list.begin(), dest.store_list.end(), ';') +
                                   1))
            throw Refusal(sheet_msg::unknown_store);
        const auto stored = stored_cells(c, cte, dest, m);
        std::vector<std::string> conflicts;
        // A cell typed over is updated in place; one emptied is deleted; one filled is inserted.
        std::vector<const Change*> gone, written, typed_over;
        std::map<std::pair<std::string, std::string>, std::int64_t> days;
        for (const Change& ch : changes) {
            const auto s = stored.find(ch.key);
            const std::optional<long long> now =
                s == stored.end() ? std::nullopt : std::optional<long long>(s->second);
            if (now != ch.loaded)
                conflicts.push_back(cell_name(ch.key));
            if (now && ch.now)
                typed_over.push_back(&ch);
            else if (now)
                gone.push_back(&ch);
            else
                written.push_back(&ch);
            days[{std::get<0>(ch.key), std::get<1>(ch.key)}] |= std::int64_t{1}
                                                                << (std::get<2>(ch.key) - 1);
        }
        if (!conflicts.empty()) {
            std::string named;
            for (std::size_t i = 0; i < std::min(conflicts.size(), kNamedConflicts); ++i)
                named += (i ? ", " : "") + conflicts[i];
            if (conflicts.size() > kNamedConflicts)
                named += fmt::format(" e mais {}", conflicts.size() - kNamedConflicts);
            throw Refusal(fmt::format("Objetivos alterados por outro usuário depois de lidos: {}. "
                                      "Nada foi gravado.",
                                      named));
        }
        std::vector<StoreMonth> months;
        for (const auto& [store, mask] : days)
            months.push_back({store.first, store.second, m.first, mask});
        TargetBatchWriter batch(c, stamp, new_batch_id());
        batch.add_store_months(months);
        batch.keep_replaced_rows();
        update_cells(c, m, typed_over);
        delete_cells(c, m, gone);
        insert_cells(c, m, written);
        // What the days hold after it is what it wrote: the rows it deleted are no rows of it.
        batch.close(audit_op::plan, static_cast<long long>(written.size() + typed_over.size()), 0,
                    m.first);
        tx.commit();
        return wire::DataPacket{
            {{"NRLOTE", wire::FieldType::String, 32}, {"QTCELULAS", wire::FieldType::Integer, 0}},
            {{batch.id(), std::int64_t(changes.size())}}};
    });
}

} // namespace objv::server

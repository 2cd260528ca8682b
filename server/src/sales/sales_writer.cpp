#include "sales/sales_writer.hpp"

#include "methods/transfer_batches.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace objv::server {

namespace {

// Rows per statement: six values each, well under the bound-parameter limits of every engine.
constexpr std::size_t rows_per_statement = 200;

struct Table {
    const char* name;
    // The key columns, then the figures; the load's number goes last.
    std::vector<const char*> keys;
    std::vector<const char*> figures;
};

const Table days_table{
    "VNDREALLOJA", {"CDFILIAL", "CDLOJA", "DTVNDREAL"}, {"VRVNDREAL", "QTCUPOM"}};
const Table products_table{
    "VNDREALPRODLOJA", {"CDFILIAL", "CDLOJA", "DTVNDREAL", "CDPRODUTO"}, {"QTVNDREAL"}};

std::string param(std::size_t column, std::size_t row) {
    return fmt::format(":P{}_{}", column, row);
}

// A store-day (or product-month) sent again replaces the stored one: an upsert of `rows` rows,
// each the table's keys and figures (bound as :P<column>_<row>) and the load's number (:C<row>).
std::string upsert_text(const Engine& engine, const Table& t, std::size_t rows) {
    std::vector<std::string> prefixes;
    for (std::size_t c = 0; c < t.keys.size() + t.figures.size(); ++c)
        prefixes.push_back(fmt::format("P{}_", c));
    std::vector<UpsertColumn> columns;
    for (std::size_t c = 0; c < t.keys.size(); ++c)
        columns.push_back({t.keys[c], prefixes[c], true});
    for (std::size_t f = 0; f < t.figures.size(); ++f)
        columns.push_back({t.figures[f], prefixes[t.keys.size() + f], false});
    columns.push_back({"NRCARGA", "C", false});
    return engine.upsert_rows(t.name, columns, rows);
}

// The rows of `items` upserted `rows_per_statement` at a time, one set of bound names reused
// for every full statement. `shape(p, r)` adds the names of row r; `fill(p, first, item)`
// sets the values of one item whose names start at entry `first`.
template <typename Item, typename Shape, typename Fill>
void upsert(Connection& c, const Table& t, const std::string& load, const std::vector<Item>& items,
            Shape&& shape, Fill&& fill) {
    const std::size_t width = t.keys.size() + t.figures.size();
    auto names = [&](std::size_t rows) {
        Params p;
        for (std::size_t r = 0; r < rows; ++r)
            shape(p, r);
        // After every row's own names, so that row r's entries still start at r * width.
        for (std::size_t r = 0; r < rows; ++r)
            p.text(fmt::format("C{}", r), load);
        return p;
    };
    Params full = names(rows_per_statement);
    const std::string full_text = upsert_text(c.engine(), t, rows_per_statement);
    for (std::size_t at = 0; at < items.size(); at += rows_per_statement) {
        const std::size_t n = std::min(rows_per_statement, items.size() - at);
        if (n == rows_per_statement) {
            for (std::size_t r = 0; r < n; ++r)
                fill(full, r * width, items[at + r]);
            c.execute(full_text, full);
        } else {
            Params tail = names(n);
            for (std::size_t r = 0; r < n; ++r)
                fill(tail, r * width, items[at + r]);
            c.execute(upsert_text(c.engine(), t, n), tail);
        }
    }
}

wire::Date to_date(std::int32_t day) {
    return wire::Date(std::chrono::sys_days(std::chrono::days(day)));
}

} // namespace

SalesWritten write_sales_load(Connection& c, const StoredSalesCatalogue& catalogue,
                              const sheets::SalesLoad& load, const AuditStamp& stamp,
                              const SalesOrigin& origin) {
    SalesWritten out;
    out.load = new_batch_id();
    WriteTransaction tx(c);
    upsert(
        c, days_table, out.load, load.days,
        [](Params& p, std::size_t r) {
            p.text(param(0, r).substr(1), "")
                .text(param(1, r).substr(1), "")
                .text(param(2, r).substr(1), "")
                .real(param(3, r).substr(1), 0.0)
                .integer(param(4, r).substr(1), 0);
        },
        [&](Params& p, std::size_t first, const sheets::SalesDay& d) {
            const auto& [branch, store] = catalogue.store(d.store);
            p.entry(first).text = branch;
            p.entry(first + 1).text = store;
            p.entry(first + 2).text = wire::format_iso_date(to_date(d.day));
            p.entry(first + 3).real = d.value;
            Params::Entry& receipts = p.entry(first + 4);
            receipts.integer = d.receipts.value_or(0);
            receipts.ind = d.receipts ? soci::i_ok : soci::i_null;
        });
    upsert(
        c, products_table, out.load, load.products,
        [](Params& p, std::size_t r) {
            p.text(param(0, r).substr(1), "")
                .text(param(1, r).substr(1), "")
                .text(param(2, r).substr(1), "")
                .text(param(3, r).substr(1), "")
                .real(param(4, r).substr(1), 0.0);
        },
        [&](Params& p, std::size_t first, const sheets::SalesProduct& s) {
            const auto& [branch, store] = catalogue.store(s.store);
            p.entry(first).text = branch;
            p.entry(first + 1).text = store;
            p.entry(first + 2).text = wire::format_iso_date(to_date(s.month));
            p.entry(first + 3).text = catalogue.product(s.product);
            p.entry(first + 4).real = s.quantity;
        });
    out.days = load.days.size();
    out.products = load.products.size();
    Params record;
    record.text("C", out.load)
        .text("W", stamp.when)
        .value("U", stamp.user ? wire::Value(*stamp.user) : wire::Value(std::monostate{}))
        .text("O", origin.origin)
        .value("A", origin.file.empty() ? wire::Value(std::monostate{}) : wire::Value(origin.file))
        .integer("D", static_cast<long long>(out.days))
        .integer("P", static_cast<long long>(out.products));
    c.execute("INSERT INTO CARGAVNDREAL (NRCARGA, DTCARGA, CDUSUARIO, NMORIGEM, DSARQUIVO, QTDIAS,"
              " QTPRODUTOS) VALUES (:C, :W, :U, :O, :A, :D, :P)",
              record);
    std::int32_t first = std::numeric_limits<std::int32_t>::max();
    for (const sheets::SalesDay& d : load.days)
        first = std::min(first, d.day);
    for (const sheets::SalesProduct& p : load.products)
        first = std::min(first, p.month);
    // The audit trail's row of the load: each store's history shows the days it stands for.
    AuditStamp audited = stamp;
    audited.method = origin.origin;
    audit_target_batch(c, audited, audit_op::sales, out.load, to_date(first));
    tx.commit();
    return out;
}

} // namespace objv::server

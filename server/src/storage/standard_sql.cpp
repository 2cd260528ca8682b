/*
 * Builds the SQL text that the engines share: small expressions for comparisons, dates and masks,
 * whole statements for deletes, counts and upserts, and the schema step. The fragment builders
 * splice their arguments into the text as they come and run nothing, so values travel as named
 * parameters that the caller binds. Only create_schema and has_column touch a connection. Engines
 * change single pieces by overriding the virtual methods, and create_schema calls those same
 * methods, so an override also alters the schema step.
 */
#include "storage/standard_sql.hpp"

#include "storage/connection.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace objv::server {

// Cuts at every comma and trims spaces only, so " A, B " gives "A" and "B". An empty text gives no
// names, a trailing comma adds none, and "A,,B" keeps an empty name in the middle. A comma inside
// parentheses also cuts.
std::vector<std::string> column_names(std::string_view columns) {
    std::vector<std::string> out;
    while (!columns.empty()) {
        const auto comma = columns.find(',');
        std::string_view name = columns.substr(0, comma);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        out.emplace_back(name);
        // npos + 1 wraps to 0, so without this case the last name would be read again forever.
        columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 1);
    }
    return out;
}

std::string StandardSql::url_with_password(const std::string&, const std::string&) const {
    throw std::runtime_error("--db-password-file serve a URLs postgresql:// e "
                             "firebird://USUARIO@SERVIDOR/CAMINHO");
}

// The string is static because callers get a reference to it.
const std::string& StandardSql::begin_write() const {
    static const std::string begin = "BEGIN";
    return begin;
}

// Unlike "=", this is true when both sides are null and false, not null, when just one is.
std::string StandardSql::null_safe_equal(std::string_view lhs, std::string_view rhs) const {
    return fmt::format("{} IS NOT DISTINCT FROM {}", lhs, rhs);
}

// The whole list travels as one JSON array in one parameter, so the statement text does not depend
// on the number of items. Bytes that are not valid UTF-8 become the replacement character instead
// of making dump throw.
std::string StandardSql::list_param(const std::vector<std::string>& items) const {
    return nlohmann::json(items).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Relies on list_items giving its rows in a column called ITEM.
std::string StandardSql::date_items(std::string_view param) const {
    return fmt::format("SELECT CAST(ITEM AS date) FROM ({}) X", list_items(param));
}

std::string StandardSql::round_cents(std::string_view expr) const {
    return fmt::format("ROUND({}, 2)", expr);
}

std::string StandardSql::shifted_date(std::string_view column, std::string_view days_param) const {
    return fmt::format("({} + CAST({} AS integer))", column, days_param);
}

// Bit 0 stands for day 1 and bit 30 for day 31. With mask 5 (binary 101), day 3 gives (5 >> 2) & 1
// = 1, a match, while day 2 gives (5 >> 1) & 1 = 0.
std::string StandardSql::day_in_mask(std::string_view date_column,
                                     std::string_view mask_column) const {
    return fmt::format("(({} >> (CAST(EXTRACT(DAY FROM {}) AS integer) - 1)) & 1) = 1", mask_column,
                       date_column);
}

std::string StandardSql::masks_meet(std::string_view a, std::string_view b) const {
    return fmt::format("({} & {}) <> 0", a, b);
}

// A count of 0 means "to the end of the text", not an empty result.
std::string StandardSql::substring(std::string_view expr, int from, int count) const {
    if (count == 0)
        return fmt::format("substr({}, {})", expr, from);
    return fmt::format("substr({}, {}, {})", expr, from, count);
}

std::string StandardSql::by_code_point(std::string_view column) const {
    return std::string(column);
}

// A unary plus makes the column an expression, which no index holds.
std::string StandardSql::off_its_index(std::string_view column) const {
    return fmt::format("+{}", column);
}

// "A, B" becomes "(A, B) > (:K0, :K1)". The row comparison looks at B only when A is equal, so the
// rows must be sorted by the same columns in the same order, and the caller binds K0, K1 and so on
// from the last row read.
std::string StandardSql::keys_after(const std::string& keys) const {
    std::string after;
    const std::size_t n = column_names(keys).size();
    for (std::size_t k = 0; k < n; ++k)
        after += fmt::format("{}:K{}", k == 0 ? "" : ", ", k);
    return fmt::format("({}) > ({})", keys, after);
}

std::string StandardSql::delete_rows_in(std::string_view table, std::string_view columns,
                                        const std::string& rows) const {
    return fmt::format("DELETE FROM {} WHERE ({}) IN ({})", table, columns, rows);
}

std::string StandardSql::count_matching(std::string_view outer, std::string_view inner,
                                        std::string_view match) const {
    return fmt::format("SELECT COUNT(*) FROM {} JOIN {} ON {}", outer, inner, match);
}

std::string StandardSql::insert_missing(std::string_view insert) const {
    return fmt::format("{} ON CONFLICT DO NOTHING", insert);
}

// Row i binds each column's param followed by i, so param "F" in row 2 is ":F2". It needs at least
// one row, one key column and one other column, or a list in the statement stays empty.
std::string StandardSql::upsert_rows(std::string_view table,
                                     const std::vector<UpsertColumn>& columns,
                                     std::size_t rows) const {
    std::string names, keys, sets;
    for (const UpsertColumn& c : columns) {
        (names += names.empty() ? "" : ", ") += c.name;
        if (c.key)
            (keys += keys.empty() ? "" : ", ") += c.name;
        else
            sets += fmt::format("{}{} = excluded.{}", sets.empty() ? "" : ", ", c.name, c.name);
    }
    std::string text = fmt::format("INSERT INTO {} ({}) VALUES ", table, names);
    for (std::size_t i = 0; i < rows; ++i) {
        text += i == 0 ? "(" : ", (";
        for (std::size_t c = 0; c < columns.size(); ++c)
            text += fmt::format("{}:{}{}", c == 0 ? "" : ", ", columns[c].param, i);
        text += ")";
    }
    return text + fmt::format(" ON CONFLICT ({}) DO UPDATE SET {}", keys, sets);
}

void StandardSql::create_schema(Connection& c, const SchemaTexts& schema) const {
    soci::session& sql = c.sql();
    WriteTransaction tx(c);
    before_tables(c);
    for (const char* text : schema.tables)
        sql << table_text(text);
    for (const AddedColumn& a : schema.added_columns)
        if (!has_column(c, a))
            sql << fmt::format("ALTER TABLE {} ADD {} {}", a.table, a.column, a.type);
    sql << "DROP INDEX IF EXISTS PRODUTO_CDARVPROD";
    sql << product_tree_index();
    sql << "CREATE INDEX IF NOT EXISTS PRODUTO_NIVEL ON PRODUTO (CDNVPRODUTO)";
    // The parenthesis opened here is not closed here: audit_columns has to bring the closing one.
    // An override of audit_key must end in a comma, as the columns follow it directly.
    sql << fmt::format("CREATE TABLE IF NOT EXISTS AUDITMETAVND (NRAUDIT {}{}", audit_key(),
                       schema.audit_columns);
    for (const char* text : schema.audit_indexes)
        sql << text;
    // Written last and in the same transaction, so a stored version means that all the steps above
    // went through.
    store_schema_version(c, schema.version);
    tx.commit();
}

// The catalogue's names are raised to upper case but T and C are compared as given, so AddedColumn
// must hold upper-case names.
bool StandardSql::has_column(Connection& c, const AddedColumn& a) const {
    // Unquoted names are kept in lower case.
    return c.fetch_count("SELECT COUNT(*) FROM information_schema.columns"
                         " WHERE table_schema = current_schema() AND upper(table_name) = :T"
                         " AND upper(column_name) = :C",
                         Params().text("T", a.table).text("C", a.column)) > 0;
}

const char* StandardSql::audit_key() const {
    return "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,";
}

std::optional<std::string> StandardSql::with_insert(const std::string&, const std::string&) const {
    return std::nullopt;
}

} // namespace objv::server

/*
 * Turns query results into typed packet values and runs parameterised SQL through SOCI for SQLite
 * and PostgreSQL. fetch_packet reads rows through cell, which picks a conversion from the type the
 * backend reports and the type the packet field wants, and throws when no conversion fits. Params
 * owns the values a statement is bound to, so it has to outlive that statement. The rest covers
 * transactions, recognising constraint errors, and building the SQL fragments that differ between
 * the two dialects.
 */
#include "sql.hpp"

#include <soci/sqlite3/soci-sqlite3.h>

#include <charconv>
#include <cmath>
#include <ctime>

namespace objv::server {

namespace {

// std::tm counts years from 1900 and months from 0: tm_year 124, tm_mon 1, tm_mday 29 becomes
// 2024-02-29.
wire::Date date_from_tm(const std::tm& t) {
    return wire::Date{std::chrono::year{t.tm_year + 1900},
                      std::chrono::month{static_cast<unsigned>(t.tm_mon + 1)},
                      std::chrono::day{static_cast<unsigned>(t.tm_mday)}};
}

// Being noreturn, it can end a branch of a value-returning function without a dummy return.
[[noreturn]] void unreadable(const soci::row& r, std::size_t i) {
    throw soci::soci_error("coluna " + r.get_properties(i).get_name() +
                           " com valor inesperado no banco de dados");
}

wire::Value from_text(const soci::row& r, std::size_t i, const std::string& s,
                      wire::FieldType type) {
    switch (type) {
    case wire::FieldType::String:
        return s;
    // "2024-03-05 10:20:00" is cut to its first ten characters and gives 2024-03-05; a shorter
    // text reaches the parser whole.
    case wire::FieldType::Date: {
        // SQLite keeps dates as text; a time part, if any, is not ours to keep.
        if (auto d = wire::parse_iso_date(std::string_view(s).substr(0, 10)))
            return *d;
        unreadable(r, i);
    }
    case wire::FieldType::Float: {
        double d = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // The whole text has to be the number: "12.5" passes, while "12.5 kg" and an empty text
        // throw.
        if (ec != std::errc{} || p != s.data() + s.size())
            unreadable(r, i);
        return d;
    }
    // No rounding here, unlike from_number: "12.0" stops at the point and is refused.
    case wire::FieldType::Integer: {
        std::int64_t n = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec != std::errc{} || p != s.data() + s.size())
            unreadable(r, i);
        return n;
    }
    // Any other text, the empty one included, reads as false instead of throwing.
    case wire::FieldType::Boolean:
        return s == "1" || s == "T" || s == "t" || s == "true";
    }
    unreadable(r, i);
}

// Returns null when the type has no conversion from a number, as with Date. The caller has already
// handled database nulls, so it can take a null from here as an error.
wire::Value from_number(double d, wire::FieldType type) {
    switch (type) {
    case wire::FieldType::Float:
        return d;
    case wire::FieldType::Integer:
        // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<std::int64_t>(std::llround(d));
    case wire::FieldType::Boolean:
        return d != 0;
    case wire::FieldType::String: {
        char buf[32];
        // Writes the shortest text that reads back as the same double, so 0.1 stays "0.1". No
        // terminator is written, hence the string built from buf up to p.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, p);
    }
    case wire::FieldType::Date:
        break;
    }
    return std::monostate{};
}

// Follows the same convention as from_number: null means the type cannot hold an integer.
wire::Value from_integer(long long n, wire::FieldType type) {
    switch (type) {
    case wire::FieldType::Integer:
        return static_cast<std::int64_t>(n);
    case wire::FieldType::Float:
        // Exact up to 2^53 in magnitude; larger integers may round to a neighbouring double.
        return static_cast<double>(n);
    case wire::FieldType::Boolean:
        return n != 0;
    case wire::FieldType::String:
        return std::to_string(n);
    case wire::FieldType::Date:
        break;
    }
    return std::monostate{};
}

// Reads column i of the current row as a value of the packet field's type, whatever type the
// backend reports (SQLite reports by declared type, PostgreSQL by value type).
wire::Value cell(const soci::row& r, std::size_t i, wire::FieldType type) {
    // Has to come first: SOCI throws when a null is read as a plain value.
    if (r.get_indicator(i) == soci::i_null)
        return std::monostate{};
    // SOCI hands out a column only as the C++ type that matches its reported type, so each case
    // reads its own type and converts afterwards.
    switch (r.get_properties(i).get_data_type()) {
    case soci::dt_string:
    case soci::dt_xml:
    case soci::dt_blob:
        return from_text(r, i, r.get<std::string>(i), type);
    // A date fills a Date field or, in ISO form, a String field; there is no numeric reading of
    // it.
    case soci::dt_date: {
        wire::Date d = date_from_tm(r.get<std::tm>(i));
        if (type == wire::FieldType::String)
            return wire::format_iso_date(d);
        if (type != wire::FieldType::Date)
            unreadable(r, i);
        return d;
    }
    case soci::dt_double: {
        wire::Value v = from_number(r.get<double>(i), type);
        if (wire::is_null(v))
            unreadable(r, i);
        return v;
    }
    case soci::dt_integer: {
        wire::Value v = from_integer(r.get<int>(i), type);
        if (wire::is_null(v))
            unreadable(r, i);
        return v;
    }
    case soci::dt_long_long: {
        wire::Value v = from_integer(r.get<long long>(i), type);
        if (wire::is_null(v))
            unreadable(r, i);
        return v;
    }
    case soci::dt_unsigned_long_long: {
        wire::Value v = from_integer(static_cast<long long>(r.get<unsigned long long>(i)), type);
        if (wire::is_null(v))
            unreadable(r, i);
        return v;
    }
    }
    unreadable(r, i);
}

} // namespace

// The returned reference is for filling the entry at once, before another add can move the
// entries.
Params::Entry& Params::add(std::string name, Kind kind) {
    Entry& e = entries_.emplace_back();
    e.name = std::move(name);
    e.kind = kind;
    return e;
}

Params& Params::text(std::string name, std::string value) {
    add(std::move(name), Kind::Text).text = std::move(value);
    return *this;
}

// An empty optional is bound as a null that keeps the Real kind.
Params& Params::real(std::string name, std::optional<double> value) {
    Entry& e = add(std::move(name), Kind::Real);
    if (value)
        e.real = *value;
    else
        e.ind = soci::i_null;
    return *this;
}

Params& Params::integer(std::string name, long long value) {
    add(std::move(name), Kind::Integer).integer = value;
    return *this;
}

// Dates travel as ISO text, so the SQL has to cast or compare them accordingly.
Params& Params::date(std::string name, wire::Date value) {
    return text(std::move(name), wire::format_iso_date(value));
}

Params& Params::value(std::string name, const wire::Value& v) {
    if (auto* s = std::get_if<std::string>(&v))
        return text(std::move(name), *s);
    if (auto* d = std::get_if<wire::Date>(&v))
        return date(std::move(name), *d);
    if (auto* f = std::get_if<double>(&v))
        return real(std::move(name), *f);
    if (auto* i = std::get_if<std::int64_t>(&v))
        return integer(std::move(name), *i);
    // Booleans are bound as the integers 1 and 0.
    if (auto* b = std::get_if<bool>(&v))
        return integer(std::move(name), *b ? 1 : 0);
    // A null of any type: bound as a null text, which both dialects cast to the column's type.
    add(std::move(name), Kind::Text).ind = soci::i_null;
    return *this;
}

// SOCI keeps references to the value, indicator and name of each entry, not copies. Add nothing to
// these Params once bound, and keep them alive until the statement is done.
void Params::bind(soci::statement& st) {
    for (Entry& e : entries_) {
        switch (e.kind) {
        case Kind::Text:
            st.exchange(soci::use(e.text, e.ind, e.name));
            break;
        case Kind::Real:
            st.exchange(soci::use(e.real, e.ind, e.name));
            break;
        case Kind::Integer:
            st.exchange(soci::use(e.integer, e.ind, e.name));
            break;
        }
    }
}

// Columns are matched to fields by position, not by name, so the query has to select them in the
// order of `fields`. One unreadable cell throws and the rows read so far are dropped. Taking
// params by value keeps the bound storage alive until after the local statement is destroyed.
wire::DataPacket fetch_packet(soci::session& sql, const std::string& query, Params params,
                              std::vector<wire::FieldDef> fields) {
    wire::DataPacket packet;
    packet.fields = std::move(fields);
    soci::row r;
    soci::statement st(sql);
    st.exchange(soci::into(r));
    params.bind(st);
    st.alloc();
    st.prepare(query);
    st.define_and_bind();
    // Runs the query without fetching, so that the loop's first fetch() gets the first row.
    st.execute(false);
    while (st.fetch()) {
        wire::Row row;
        row.reserve(packet.fields.size());
        for (std::size_t i = 0; i < packet.fields.size(); ++i)
            row.push_back(cell(r, i, packet.fields[i].type));
        packet.rows.push_back(std::move(row));
    }
    return packet;
}

long long execute(soci::session& sql, const std::string& query, Params params) {
    soci::statement st(sql);
    params.bind(st);
    st.alloc();
    st.prepare(query);
    st.define_and_bind();
    st.execute(true);
    return st.get_affected_rows();
}

long long fetch_count(soci::session& sql, const std::string& query, Params params) {
    long long n = 0;
    soci::indicator ind = soci::i_ok;
    soci::statement st(sql);
    st.exchange(soci::into(n, ind));
    params.bind(st);
    st.alloc();
    st.prepare(query);
    st.define_and_bind();
    // execute(true) also fetches the first row and returns false when there is none. The null
    // check covers aggregates such as SUM, which return one null row over an empty set.
    if (!st.execute(true) || ind == soci::i_null)
        return 0;
    return n;
}

bool is_constraint_violation(const soci::soci_error& e) {
    if (e.get_error_category() == soci::soci_error::constraint_violation)
        return true;
    // The SQLite backend reports no category; its result code says it.
    if (auto* s = dynamic_cast<const soci::sqlite3_soci_error*>(&e))
        return (s->result() & 0xff) == SQLITE_CONSTRAINT;
    return false;
}

WriteTransaction::WriteTransaction(soci::session& sql, Dialect dialect) : sql_(sql) {
    sql_ << (dialect == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
}

WriteTransaction::~WriteTransaction() {
    if (!open_)
        return;
    try {
        sql_ << "ROLLBACK";
    } catch (const soci::soci_error&) {
        // The connection is gone or the transaction already ended; nothing is left to undo.
    }
}

// open_ is cleared only after COMMIT succeeds; if it throws, the destructor still sends ROLLBACK.
void WriteTransaction::commit() {
    sql_ << "COMMIT";
    open_ = false;
}

// With a plain "=", comparing two nulls gives null and the row is not matched; these operators
// give true. Both operands go into the SQL as written, so pass column names or placeholders, not
// values.
std::string null_safe_equal(Dialect d, std::string_view lhs, std::string_view rhs) {
    std::string op = d == Dialect::Sqlite ? " IS " : " IS NOT DISTINCT FROM ";
    return std::string(lhs) + op + std::string(rhs);
}

// `param` names a parameter holding a JSON array as text. The result is a subquery with one
// column, ITEM, and duplicates removed: ["A","B","A"] gives two rows, in no promised order.
std::string list_items(Dialect d, std::string_view param) {
    if (d == Dialect::Sqlite)
        return "SELECT DISTINCT value AS ITEM FROM json_each(" + std::string(param) + ")";
    return "SELECT DISTINCT json_array_elements_text(CAST(" + std::string(param) +
           " AS json)) AS ITEM";
}

// SQLite goes through a Julian day number and back to ISO text; PostgreSQL adds an integer to a
// date, and the cast fixes the parameter's type. 2024-02-28 shifted by 2 gives 2024-03-01 in both;
// a negative count goes back.
std::string shifted_date(Dialect d, std::string_view column, std::string_view days_param) {
    if (d == Dialect::Sqlite)
        return "date(julianday(" + std::string(column) + ") + " + std::string(days_param) + ")";
    return "(" + std::string(column) + " + CAST(" + std::string(days_param) + " AS integer))";
}

} // namespace objv::server

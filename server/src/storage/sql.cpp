#include "storage/sql.hpp"

#include "storage/firebird_statement.hpp"

#include <fmt/format.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

namespace objv::server {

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
    if (auto* b = std::get_if<bool>(&v))
        return integer(std::move(name), *b ? 1 : 0);
    // A null of any type: bound as a null text, which both dialects cast to the column's type.
    add(std::move(name), Kind::Text).ind = soci::i_null;
    return *this;
}

bool Params::same_shape(const Params& other) const {
    if (entries_.size() != other.entries_.size())
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name != other.entries_[i].name ||
            entries_[i].kind != other.entries_[i].kind)
            return false;
    return true;
}

void Params::assign(const Params& other) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& from = other.entries_[i];
        Entry& to = entries_[i];
        to.text = from.text;
        to.real = from.real;
        to.integer = from.integer;
        to.ind = from.ind;
    }
}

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

bool is_concurrent_change(const soci::soci_error& e) {
    auto* f = dynamic_cast<const FirebirdError*>(&e);
    return f && f->concurrent_change();
}

Violation violation_of(const soci::soci_error& e) {
    if (auto* f = dynamic_cast<const FirebirdError*>(&e))
        return f->violation();
    // SQLite reports no category; its extended result code names the constraint.
    if (auto* s = dynamic_cast<const soci::sqlite3_soci_error*>(&e)) {
        if (s->result() == SQLITE_CONSTRAINT_FOREIGNKEY)
            return Violation::Parent;
        return (s->result() & 0xff) == SQLITE_CONSTRAINT ? Violation::Key : Violation::None;
    }
    if (auto* p = dynamic_cast<const soci::postgresql_soci_error*>(&e);
        p && p->sqlstate() == "23503")
        return Violation::Parent;
    return e.get_error_category() == soci::soci_error::constraint_violation ? Violation::Key
                                                                            : Violation::None;
}

std::string null_safe_equal(Dialect d, std::string_view lhs, std::string_view rhs) {
    return fmt::format("{} {} {}", lhs, d == Dialect::SQLite ? "IS" : "IS NOT DISTINCT FROM", rhs);
}

std::string list_items(Dialect d, std::string_view param) {
    if (d == Dialect::InterBase)
        return fmt::format("SELECT DISTINCT ITEM FROM OBJV_ITENS({})", param);
    if (d == Dialect::SQLite)
        return fmt::format("SELECT DISTINCT value AS ITEM FROM json_each({})", param);
    return fmt::format("SELECT DISTINCT json_array_elements_text(CAST({} AS json)) AS ITEM", param);
}

std::string round_cents(Dialect d, std::string_view expr) {
    // PostgreSQL rounds numerics only.
    if (d != Dialect::PostgreSQL)
        return fmt::format("ROUND({}, 2)", expr);
    return fmt::format("CAST(ROUND(CAST({} AS numeric), 2) AS double precision)", expr);
}

std::string shifted_date(Dialect d, std::string_view column, std::string_view days_param) {
    if (d == Dialect::SQLite)
        return fmt::format("date(julianday({}) + {})", column, days_param);
    return fmt::format("({} + CAST({} AS integer))", column, days_param);
}

std::string day_in_mask(Dialect d, std::string_view date_column, std::string_view mask_column) {
    // SQLite keeps dates as "YYYY-MM-DD" texts.
    if (d == Dialect::SQLite)
        return fmt::format("(({} >> (CAST(substr({}, 9, 2) AS INTEGER) - 1)) & 1) = 1", mask_column,
                           date_column);
    // Firebird spells the bit operators as functions.
    if (d == Dialect::InterBase)
        return fmt::format("BIN_AND(BIN_SHR({}, EXTRACT(DAY FROM {}) - 1), 1) = 1", mask_column,
                           date_column);
    return fmt::format("(({} >> (CAST(EXTRACT(DAY FROM {}) AS integer) - 1)) & 1) = 1", mask_column,
                       date_column);
}

std::string masks_meet(Dialect d, std::string_view a, std::string_view b) {
    if (d == Dialect::InterBase)
        return fmt::format("BIN_AND({}, {}) <> 0", a, b);
    return fmt::format("({} & {}) <> 0", a, b);
}

} // namespace objv::server

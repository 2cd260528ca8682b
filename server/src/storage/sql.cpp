/*
 * Builds the named values of a statement and sorts SOCI errors by asking the engines. The adders
 * append entries in call order and return the object for chaining. `bind` then gives SOCI the
 * addresses of those entries, and `assign` later refills the same entries, so a prepared statement
 * can run again with new values. `same_shape` is the test to make before `assign`.
 */
#include "storage/sql.hpp"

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

// An empty optional keeps kind Real and changes only the indicator, so 2.5 in one run and null in
// the next still have the same shape.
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
    // There is no boolean kind: true travels as 1 and false as 0.
    if (auto* b = std::get_if<bool>(&v))
        return integer(std::move(name), *b ? 1 : 0);
    // A null of any type: bound as a null text, which every engine casts to the column's type.
    add(std::move(name), Kind::Text).ind = soci::i_null;
    return *this;
}

// Order counts: A, B against B, A is a different shape. Values and nulls are not compared.
bool Params::same_shape(const Params& other) const {
    if (entries_.size() != other.entries_.size())
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name != other.entries_[i].name ||
            entries_[i].kind != other.entries_[i].kind)
            return false;
    return true;
}

// Names, kinds and the addresses SOCI holds stay as they are. The loop trusts `other` to have at
// least as many entries.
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

// SOCI keeps a pointer to the indicator too, so a later `assign` can turn a bound value into a
// null or back.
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
    for (const Engine* engine : engines())
        if (engine->is_concurrent_change(e))
            return true;
    return false;
}

// The first engine that recognises the error decides, even when its answer is None. If none does,
// SOCI's category cannot tell a key from a missing parent, so a constraint error counts as Key.
Violation violation_of(const soci::soci_error& e) {
    for (const Engine* engine : engines())
        if (auto v = engine->violation(e))
            return *v;
    return e.get_error_category() == soci::soci_error::constraint_violation ? Violation::Key
                                                                            : Violation::None;
}

} // namespace objv::server

// Running parameterised statements with SOCI: named values bound, rows read into data packets.
//
// Every value that comes from a call is bound through Params; SQL texts are constants of this
// server, chosen by the engine (engine.hpp) or by a flag, never built from input.
#pragma once

#include "objv/server/database.hpp"
#include "objv/wire/packet.hpp"
#include "storage/engine.hpp"

#include <soci/soci.h>

#include <deque>
#include <optional>
#include <string>

namespace objv::server {

// Named values for one statement. SOCI keeps pointers to bound values until the statement has
// run, so the values live here, in a container whose elements never move.
class Params {
public:
    Params& text(std::string name, std::string value);
    Params& real(std::string name, std::optional<double> value);
    Params& integer(std::string name, long long value);
    // Dates travel as "YYYY-MM-DD" texts: SQLite stores them so, PostgreSQL casts them to date.
    Params& date(std::string name, wire::Date value);
    // A cell of a change set: null, text, date, float or integer.
    Params& value(std::string name, const wire::Value& value);

    // Binds these values (by name) to a statement about to be prepared.
    void bind(soci::statement& st);
    // True when `other` has the same names and kinds, in the same order.
    bool same_shape(const Params& other) const;
    // Takes the values of `other` (of the same shape) into the bound storage.
    void assign(const Params& other);

    enum class Kind { Text, Real, Integer };
    struct Entry {
        std::string name;
        Kind kind = Kind::Text;
        std::string text;
        double real = 0;
        long long integer = 0;
        soci::indicator ind = soci::i_ok;
    };
    // In the order they were added, for binding without SOCI.
    const std::deque<Entry>& entries() const { return entries_; }
    // The value added at position `i`, to be changed in place: a statement run many times
    // with the same names then costs no new set of names each time.
    Entry& entry(std::size_t i) { return entries_[i]; }

private:
    Entry& add(std::string name, Kind kind);
    std::deque<Entry> entries_;
};

// Which rule of the schema refused a statement (engine.hpp), asked of every engine.
Violation violation_of(const soci::soci_error& e);

// True when the row a statement was to change or remove was changed or removed meanwhile by
// another transaction and its engine says so with an error, where the others find no row to
// change: the writers then answer as for a row that is gone.
bool is_concurrent_change(const soci::soci_error& e);

// True when the error is a primary-key, unique or foreign-key violation.
inline bool is_constraint_violation(const soci::soci_error& e) {
    return violation_of(e) != Violation::None;
}

} // namespace objv::server

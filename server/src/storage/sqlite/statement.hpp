// A statement prepared with SQLite's own API, for the SQLite connections of the pool.
//
// SOCI's per-row machinery (its into-elements, type conversions and post-fetch steps) costs more
// than SQLite's step for the few dozen rows of a call; reading columns straight from the
// statement gives the same values for a fraction of the instructions. SQLite understands the
// ":NAME" parameters of the query texts itself.
#pragma once

#include "storage/sql.hpp"

#include "objv/wire/packet.hpp"

#include <soci/sqlite3/soci-sqlite3.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace objv::server {

class SqliteStatement {
public:
    // Throws soci::sqlite3_soci_error when the text does not compile.
    SqliteStatement(sqlite_api::sqlite3* db, const std::string& query);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds every value by its name; a name the text does not use is an error. The texts are
    // not copied: `params` must outlive the run, up to reset().
    void bind(const Params& params);
    // Steps to the next row: true on a row, false at the end. Throws on failure with SQLite's
    // extended result code (constraint kinds stay apart).
    bool step();
    // The value of column `i` of the current row as a value of `type` (null stays null). Dates
    // come as "YYYY-MM-DD" texts; a time part, if any, is dropped.
    wire::Value value(int i, wire::FieldType type, const std::string& name) const;
    // Column `i` of the current row read in place, without making a value; valid until the
    // next step. Read with sqlite3_value_type, _text, _bytes and _double: SQLite calls such a
    // value unprotected because another thread could use the connection meanwhile, which its
    // multi-thread mode and the pool rule out, and reading it so skips the checks that each
    // sqlite3_column_* call repeats.
    sqlite_api::sqlite3_value* column(int i) const {
        return sqlite_api::sqlite3_column_value(st_, i);
    }
    static bool is_null(sqlite_api::sqlite3_value* v) {
        return sqlite_api::sqlite3_value_type(v) == SQLITE_NULL;
    }
    static std::string_view text(sqlite_api::sqlite3_value* v) {
        const auto* t = reinterpret_cast<const char*>(sqlite_api::sqlite3_value_text(v));
        return {t ? t : "", static_cast<std::size_t>(sqlite_api::sqlite3_value_bytes(v))};
    }
    static double real(sqlite_api::sqlite3_value* v) { return sqlite_api::sqlite3_value_double(v); }
    // Rows changed by the last run.
    long long changes() const;
    // Ends the run and drops the bound values, so that no read snapshot stays open.
    void reset() noexcept;

private:
    [[noreturn]] void fail(const char* what) const;

    sqlite_api::sqlite3* db_;
    sqlite_api::sqlite3_stmt* st_ = nullptr;
    // The name bound at each position last time, and its index in the statement.
    std::vector<std::pair<std::string, int>> indexes_;
};

} // namespace objv::server

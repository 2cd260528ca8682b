/*
 * Wraps one prepared SQLite statement for repeated runs. A run is `bind`, then `step` until it
 * returns false, with columns read after each true, then `reset`. The parameter indexes found by
 * the first `bind` are kept for the next runs. Failures reported by SQLite leave as exceptions
 * carrying its extended result code, which the engine uses to tell constraint kinds apart.
 */
#include "storage/sqlite/statement.hpp"

namespace objv::server {

using namespace sqlite_api;

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& query) : db_(db) {
    // The length includes the terminating zero, which spares SQLite a copy of the text. The
    // persistent flag tells it that the statement will be kept and reused.
    if (sqlite3_prepare_v3(db_, query.c_str(), static_cast<int>(query.size()) + 1,
                           SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the clean-up is done here;
        // finalizing a null statement does nothing.
        sqlite3_finalize(st_);
        st_ = nullptr;
        fail("não foi possível preparar o comando");
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(st_);
}

// Message and code are those of the connection's latest call, so this must come right after the
// call that failed.
void SqliteStatement::fail(const char* what) const {
    throw soci::sqlite3_soci_error(std::string(what) + ": " + sqlite3_errmsg(db_),
                                   sqlite3_extended_errcode(db_));
}

void SqliteStatement::bind(const Params& params) {
    std::string key;
    std::size_t at = 0;
    for (const Params::Entry& e : params.entries()) {
        // SQLite finds a name by walking the statement's list of names: a statement of a
        // thousand parameters would pay that walk for each. A statement is bound again and
        // again with the same names in the same order, so each position remembers its index.
        if (at == indexes_.size())
            indexes_.push_back({std::string(), 0});
        auto& [name, i] = indexes_[at++];
        // SQLite numbers parameters from 1, so 0 means not found yet. On a second run with the
        // same names this test is false and no lookup is made; a different name at this position
        // is looked up again.
        if (i == 0 || name != e.name) {
            key.assign(":").append(e.name);
            i = sqlite3_bind_parameter_index(st_, key.c_str());
            name = e.name;
        }
        if (i == 0)
            throw soci::sqlite3_soci_error("o comando não usa o parâmetro :" + e.name,
                                           SQLITE_RANGE);
        int rc = SQLITE_OK;
        // Null is tested before the kind, because a null of any type may arrive as an entry of
        // kind Text.
        if (e.ind == soci::i_null)
            rc = sqlite3_bind_null(st_, i);
        else if (e.kind == Params::Kind::Text)
            rc = sqlite3_bind_text(st_, i, e.text.data(), static_cast<int>(e.text.size()),
                                   SQLITE_STATIC);
        else if (e.kind == Params::Kind::Real)
            rc = sqlite3_bind_double(st_, i, e.real);
        else
            rc = sqlite3_bind_int64(st_, i, e.integer);
        if (rc != SQLITE_OK)
            fail("não foi possível ligar um parâmetro");
    }
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Everything but a row or the end lands here, a busy database or a broken constraint included.
    fail("erro no banco de dados");
}

wire::Value SqliteStatement::value(int i, wire::FieldType type, const std::string& name) const {
    // Tested before any read, because reading a column as text may convert it and make its type
    // unreliable.
    if (sqlite3_column_type(st_, i) == SQLITE_NULL)
        return std::monostate{};
    switch (type) {
    case wire::FieldType::String: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        // The byte count is asked for after the text, so it measures the UTF-8 form just produced;
        // zeros inside the text are kept.
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st_, i)));
    }
    case wire::FieldType::Date: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        const std::string_view s(text, static_cast<std::size_t>(sqlite3_column_bytes(st_, i)));
        // "2024-03-05 10:30:00" is cut to "2024-03-05" before parsing.
        if (auto d = wire::parse_iso_date(s.substr(0, 10)))
            return *d;
        throw soci::soci_error("coluna " + name + " com data inesperada no banco de dados");
    }
    case wire::FieldType::Float:
        return sqlite3_column_double(st_, i);
    case wire::FieldType::Integer:
        return static_cast<std::int64_t>(sqlite3_column_int64(st_, i));
    case wire::FieldType::Boolean:
        return sqlite3_column_int64(st_, i) != 0;
    }
    return std::monostate{};
}

// The count belongs to the connection, so read it before another write runs there. Statements
// other than insert, update or delete leave the earlier count in place.
long long SqliteStatement::changes() const {
    return sqlite3_changes64(db_);
}

void SqliteStatement::reset() noexcept {
    // This returns the error of the failed step again; it is ignored because `step` has already
    // thrown it.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

} // namespace objv::server

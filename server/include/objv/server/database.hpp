// Opening the objvenda database: the URL forms, the per-connection settings, the default file.
//
// A database is named by a URL: "sqlite:PATH" for the embedded file, a libpq URL
// "postgresql://USER@HOST:PORT/DBNAME" for the shared server, or a Firebird one,
// "firebird://USER:PASSWORD@HOST:PORT/PATH" (a Firebird server) or "firebird:PATH" (its
// embedded engine, one process at a time). Every session opened here is ready
// for the query texts the screens use: on SQLite it has WAL, a busy timeout, foreign keys and the
// function NVL; on PostgreSQL it returns upper-case column names and ISO dates (NVL and INSTR
// come from the schema step, see init_database in server.hpp).
#pragma once

#include "objv/wire/engine.hpp"

#include <soci/soci.h>

#include <memory>
#include <string>
#include <string_view>

namespace objv::server {

// The server stores on SQLite, PostgreSQL and Firebird.
using EngineKind = wire::EngineKind;

struct DatabaseUrl {
    EngineKind engine = EngineKind::SQLite;
    // the file path (SQLite), the libpq connection URL (PostgreSQL) or the whole URL (Firebird)
    std::string target;
};

// Splits a database URL. Throws std::invalid_argument, with a message for the user, on any other
// form.
DatabaseUrl parse_database_url(const std::string& url);

// "sqlite:$XDG_DATA_HOME/objvenda/objvenda.db", or under ~/.local/share when XDG_DATA_HOME is
// unset. Creates the folder, so that SQLite can create the file in it.
std::string default_database_url();

// For a database file opened by Firebird's embedded engine (a "firebird:PATH" URL), points
// FIREBIRD_LOCK at a folder of the person's own, mode 0700, unless it is set already; other URLs
// are left alone. Call it before any thread starts (it sets the environment).
void keep_firebird_locks_private(const std::string& url);

// The URL with any password replaced by "***", for log lines and messages.
std::string redact_database_url(const std::string& url);

// The libpq "key=value" form of a postgresql:// URL (user, password, host, port, dbname and
// query parameters, percent-decoded and quoted): SOCI passes its connection text through its own
// key=value parser, which mangles a URL.
std::string postgresql_conninfo(const std::string& url);

// When an SQLite commit waits for the disk. Normal (the default): in WAL mode the file cannot be
// corrupted, but a power cut may lose the last commits, since only checkpoints wait for the disk.
// Full: every commit waits until its log is on disk, so each acknowledged write survives a power
// cut, at the cost of one disk flush per commit (a group commit shares one among its writers).
enum class SqliteSync { Normal, Full };

// "normal" or "full"; throws std::invalid_argument, with a message for the operator, otherwise.
SqliteSync parse_sqlite_sync(std::string_view text);

// Opens `sql` on the database and applies the per-connection settings above (`sync` on SQLite
// only). Throws soci::soci_error when the database cannot be opened.
void open_session(soci::session& sql, const std::string& url, SqliteSync sync = SqliteSync::Normal);
std::unique_ptr<soci::session> open_session(const std::string& url,
                                            SqliteSync sync = SqliteSync::Normal);

// The engine of an open session.
EngineKind session_engine(soci::session& sql);

} // namespace objv::server

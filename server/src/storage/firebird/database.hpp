// Firebird databases: the URL forms, opening a session, creating a missing database.
//
// "firebird://USER:PASSWORD@HOST:PORT/PATH" names a database on a Firebird server (the path is
// the server's absolute path of the file); "firebird:PATH" (or "firebird:///PATH") opens the file
// with the embedded engine, which serves one process at a time. USER and PASSWORD may be left
// out: the client library then takes ISC_USER and ISC_PASSWORD from the environment.
#pragma once

#include <soci/soci.h>

#include <string>

namespace objv::server {

struct FirebirdTarget {
    std::string service; // "HOST/PORT:PATH", or the bare path for the embedded engine
    std::string user;
    std::string password;
    bool embedded = true; // a file opened by the embedded engine, in this process
};

// Throws std::invalid_argument, with a message for the user, for a malformed URL.
FirebirdTarget parse_firebird_url(const std::string& url);

// Opens `sql` on the database, creating the database first when the file does not exist (as
// SQLite does), with UTF-8 texts, and statements run through SOCI committed one by one (see
// firebird_autocommit). Throws soci::soci_error.
void open_firebird_session(soci::session& sql, const std::string& url);

// SOCI runs every statement of a Firebird session in one transaction it starts with Firebird's
// defaults (a snapshot, never committed unless asked): the session would not see what others
// commit, and others would not see what it writes. This ends the session's transaction (commits
// it) and starts one in its place that reads committed rows and commits after every statement.
// Call it again after committing or rolling back the session by hand.
void firebird_autocommit(soci::session& sql);

} // namespace objv::server

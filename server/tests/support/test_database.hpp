// A database of its own for each test, on any engine, removed afterwards.
//
// SQLite: a file in a fresh temporary folder. PostgreSQL: a new database on the cluster named
// by OBJV_TEST_PG (the test command starts one), dropped at the end, so that tests can run in
// parallel. Firebird: a new database file on the server named by OBJV_TEST_FB (the test command
// starts one too), created when first opened and dropped at the end. Without OBJV_TEST_PG or
// OBJV_TEST_FB those cases are skipped locally and fail under CI.
#pragma once

#include "objv/server/database.hpp"

#include <string>

namespace objv::server::testing {

class TestDatabase {
public:
    explicit TestDatabase(EngineKind engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Empty when the backend is not available; unavailable_reason() says why.
    const std::string& url() const { return url_; }
    bool available() const { return !url_.empty(); }
    const std::string& unavailable_reason() const { return reason_; }

private:
    EngineKind engine_;
    std::string url_;
    std::string reason_;
    std::string dir_;     // SQLite
    std::string admin_;   // PostgreSQL: the URL of the cluster's maintenance database
    std::string db_name_; // PostgreSQL
    bool firebird_ = false;
};

// "Sqlite", "Postgresql" or "Firebird", for test names.
std::string engine_name(EngineKind d);

// True under CI (CI=true), where a missing backend is a failure rather than a skip.
bool running_in_ci();

} // namespace objv::server::testing

/*
 * Creates a database for one test and removes it on destruction. The constructor records what it
 * made in dir_ or db_name_, and the destructor removes what those name, so an object without a
 * backend has nothing to undo. An empty url_ marks the backend as unavailable.
 */
#include "support/test_database.hpp"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace objv::server::testing {

namespace {

// The process id keeps parallel test processes apart, the counter keeps calls within one process
// apart, and the random part helps when a process id comes round again.
std::string unique_suffix() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
           std::to_string(rd() % 100000);
}

// postgresql://user@host:port/postgres -> postgresql://user@host:port/NAME
std::string with_database(const std::string& url, const std::string& name) {
    auto authority = url.find("://");
    // The search starts after "://", or its slashes would be taken for the start of the path.
    auto slash = url.find('/', authority == std::string::npos ? 0 : authority + 3);
    std::string base = slash == std::string::npos ? url : url.substr(0, slash);
    std::string query;
    // Connection options after "?" are carried over: ".../postgres?a=b" becomes ".../NAME?a=b".
    if (slash != std::string::npos)
        if (auto q = url.find('?', slash); q != std::string::npos)
            query = url.substr(q);
    return base + "/" + name + query;
}

} // namespace

std::string dialect_name(Dialect d) {
    return d == Dialect::SQLite ? "Sqlite" : "Postgresql";
}

bool running_in_ci() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

TestDatabase::TestDatabase(Dialect dialect) : dialect_(dialect) {
    if (dialect == Dialect::SQLite) {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("objv-server-test-" + unique_suffix());
        fs::create_directories(dir);
        dir_ = dir.string();
        url_ = "sqlite:" + (dir / "objvenda.db").string();
        return;
    }
    const char* pg = std::getenv("OBJV_TEST_PG");
    if (!pg || !*pg) {
        reason_ = "OBJV_TEST_PG is not set (bash scripts/test.sh sets it)";
        return;
    }
    admin_ = pg;
    // Only digits and underscores from our own counter: safe to name in DDL, which takes no
    // bound parameters.
    db_name_ = "objv_test_" + unique_suffix();
    auto admin = open_session(admin_);
    *admin << "CREATE DATABASE " + db_name_;
    url_ = with_database(admin_, db_name_);
}

TestDatabase::~TestDatabase() {
    try {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
        if (!db_name_.empty()) {
            // The drop runs from the maintenance database because PostgreSQL cannot drop the one a
            // session is connected to. FORCE ends other sessions still open on it, which would
            // otherwise block the drop.
            auto admin = open_session(admin_);
            *admin << "DROP DATABASE IF EXISTS " + db_name_ + " WITH (FORCE)";
        }
    } catch (const std::exception&) {
        // A leftover temporary database must not hide the test's own result.
    }
}

} // namespace objv::server::testing

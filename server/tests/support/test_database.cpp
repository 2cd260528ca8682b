/*
 * Gives a test a throwaway database on SQLite, PostgreSQL or Firebird and removes it on
 * destruction. The constructor either ends with a URL or, when the environment variable naming the
 * server is unset or empty, leaves the URL empty and records a reason. What it sets on the way
 * (the folder, the database name or the Firebird flag) tells the destructor which cleanup applies.
 */
#include "support/test_database.hpp"

#include "storage/firebird/database.hpp"

#include <ibase.h>

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace objv::server::testing {

namespace {

// The process id separates test programs running at once and the counter separates calls within
// one; the random part makes a clash with leftovers of an earlier process unlikely. A result looks
// like "4321_0_98765".
std::string unique_suffix() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
           std::to_string(rd() % 100000);
}

// postgresql://user@host:port/postgres -> postgresql://user@host:port/NAME
std::string with_database(const std::string& url, const std::string& name) {
    auto authority = url.find("://");
    auto slash = url.find('/', authority == std::string::npos ? 0 : authority + 3);
    std::string base = slash == std::string::npos ? url : url.substr(0, slash);
    std::string query;
    if (slash != std::string::npos)
        if (auto q = url.find('?', slash); q != std::string::npos)
            query = url.substr(q);
    return base + "/" + name + query;
}

// Drops the database if it was created; every other attachment must be gone.
void drop_firebird(const std::string& url) {
    const FirebirdTarget t = parse_firebird_url(url);
    // The parameter block is a version byte, then a tag, a length byte and the bytes of each
    // value: a user "ana" adds its tag, 3 and three letters.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    for (auto [tag, value] :
         {std::pair{isc_dpb_user_name, &t.user}, std::pair{isc_dpb_password, &t.password}}) {
        if (value->empty())
            continue;
        dpb += static_cast<char>(tag);
        dpb += static_cast<char>(value->size());
        dpb += *value;
    }
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, t.service.c_str(), &db, static_cast<short>(dpb.size()),
                            dpb.data()))
        return; // never created
    // A successful drop also ends the attachment, so only a failed one leaves a handle to detach.
    if (isc_drop_database(status, &db))
        isc_detach_database(status, &db);
}

} // namespace

std::string engine_name(EngineKind d) {
    switch (d) {
    case EngineKind::SQLite:
        return "Sqlite";
    case EngineKind::PostgreSQL:
        return "Postgresql";
    case EngineKind::Firebird:
        return "Firebird";
    }
    return "Other";
}

bool running_in_ci() {
    const char* ci = std::getenv("CI");
    // The null test comes first because a std::string cannot be built from a null pointer.
    return ci && std::string(ci) == "true";
}

TestDatabase::TestDatabase(EngineKind engine) : engine_(engine) {
    if (engine == EngineKind::SQLite) {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("objv-server-test-" + unique_suffix());
        fs::create_directories(dir);
        dir_ = dir.string();
        url_ = "sqlite:" + (dir / "objvenda.db").string();
        return;
    }
    if (engine == EngineKind::Firebird) {
        const char* fb = std::getenv("OBJV_TEST_FB");
        if (!fb || !*fb) {
            reason_ = "OBJV_TEST_FB is not set (bash scripts/test.sh sets it)";
            return;
        }
        // The server creates a missing database when it first opens it.
        url_ = std::string(fb) + "/objv_test_" + unique_suffix() + ".fdb";
        firebird_ = true;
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
    // Set only once the database exists; if creating it throws, construction fails and the
    // destructor does not run.
    url_ = with_database(admin_, db_name_);
}

TestDatabase::~TestDatabase() {
    // An exception leaving a destructor would end the whole test program.
    try {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
        if (firebird_)
            drop_firebird(url_);
        if (!db_name_.empty()) {
            // FORCE ends sessions still connected, which would otherwise make PostgreSQL refuse
            // the drop.
            auto admin = open_session(admin_);
            *admin << "DROP DATABASE IF EXISTS " + db_name_ + " WITH (FORCE)";
        }
    } catch (const std::exception&) {
        // A leftover temporary database must not hide the test's own result.
    }
}

} // namespace objv::server::testing

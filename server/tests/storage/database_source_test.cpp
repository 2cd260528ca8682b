// A database password kept out of the process list: read from a file into the URL the drivers
// get, whatever characters it holds, and a warning when it is on the command line.
#include "storage/database_source.hpp"
#include "storage/firebird/database.hpp"

#include "objv/server/database.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

using namespace objv::server;

namespace {

class PasswordFile {
public:
    explicit PasswordFile(const std::string& text) {
        char tmpl[] = "/tmp/objv-password-XXXXXX";
        const int fd = mkstemp(tmpl);
        ::close(fd);
        path_ = tmpl;
        std::ofstream(path_) << text;
    }
    ~PasswordFile() { std::remove(path_.c_str()); }
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Characters that end a part of a URL or a conninfo value if they are not escaped.
const std::string awkward = "p@ss w:rd/%2F?&'\\#";

TEST(DatabaseSource, PasswordFromAFileReachesTheDriverWhole) {
    const PasswordFile file(awkward + "\nsecond line ignored\n");
    EXPECT_NE(postgresql_conninfo(
                  with_password_from_file("postgresql://planner@db.local:5432/objv", file.path()))
                  .find("password='p@ss w:rd/%2F?&\\'\\\\#'"),
              std::string::npos);
    // Beside the options the URL has already.
    const std::string with_options = postgresql_conninfo(
        with_password_from_file("postgresql://planner@db.local/objv?sslmode=require", file.path()));
    EXPECT_NE(with_options.find("sslmode='require'"), std::string::npos) << with_options;
    EXPECT_NE(with_options.find("password='p@ss"), std::string::npos) << with_options;
    const FirebirdTarget fb = parse_firebird_url(
        with_password_from_file("firebird://SYSDBA@127.0.0.1:3050/var/objv.fdb", file.path()));
    EXPECT_EQ(fb.user, "SYSDBA");
    EXPECT_EQ(fb.password, awkward);
    EXPECT_EQ(fb.service, "127.0.0.1/3050:/var/objv.fdb");
}

TEST(DatabaseSource, PasswordFileIsRefusedWhereItCannotServe) {
    const PasswordFile file("secret\n");
    const PasswordFile empty("\n");
    const struct {
        std::string url;
        const std::string* path;
        const char* message_part;
    } cases[] = {
        {"postgresql://planner:other@db.local/objv", &file.path(), "já tem senha"},
        {"postgresql://planner@db.local/objv?password=other", &file.path(), "já tem senha"},
        {"sqlite:/tmp/x.db", &file.path(), "postgresql://"},
        {"firebird:/tmp/x.fdb", &file.path(), "postgresql://"},
        {"postgresql://planner@db.local/objv", &empty.path(), "não tem a senha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        try {
            with_password_from_file(c.url, *c.path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(with_password_from_file("postgresql://planner@db.local/objv", "/nonexistent/pw"),
                 std::runtime_error);
}

TEST(DatabaseSource, OnlyAPasswordOnTheCommandLineIsWarnedOf) {
    const struct {
        const char* given;
        bool warned;
    } cases[] = {
        {"postgresql://planner:secret@db.local/objv", true},
        {"postgresql://planner@db.local/objv?password=secret", true},
        {"firebird://SYSDBA:masterkey@127.0.0.1/x.fdb", true},
        {"postgresql://planner@db.local/objv", false},
        {"sqlite:/tmp/x.db", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const std::string w = password_on_command_line_warning(c.given);
        EXPECT_EQ(!w.empty(), c.warned) << w;
        EXPECT_EQ(w.find("secret"), std::string::npos);
    }
}

} // namespace

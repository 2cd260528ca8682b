// The files the server writes on a machine that other users share: readable by its own user
// only, never written through a link someone planted, and no spool left behind for good.
#include "support/server_fixture.hpp"

#include "files/private_files.hpp"
#include "storage/storage.hpp"
#include "files/target_stream.hpp"

#include "objv/server/target_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;
namespace fs = std::filesystem;

namespace {

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of the test's own, made the temporary folder of the process while it lives, under
// the usual umask of a desktop (files 0644 unless asked otherwise).
class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/objv-private-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        if (const char* t = std::getenv("TMPDIR"))
            old_tmpdir_ = t;
        ::setenv("TMPDIR", dir_.c_str(), 1);
        old_umask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(old_umask_);
        if (old_tmpdir_)
            ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }

    // A database of the usual chain with one target in March, in the test's folder.
    std::string chain_database(const std::string& name) {
        const std::string url = "sqlite:" + (dir_ / name).string();
        init_database(url, "");
        auto sql = open_session(url);
        insert_chain(*sql);
        *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                " VALUES ('0001', '12', '2026-03-02', 100)";
        return url;
    }

    static ExportRequest march(FileFormat format) {
        ExportRequest r;
        r.first = sheets::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(1)};
        r.last = sheets::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(31)};
        r.format = format;
        return r;
    }

    fs::path dir_;
    std::optional<std::string> old_tmpdir_;
    mode_t old_umask_ = 022;
};

TEST_F(PrivateFiles, DatabaseAndItsLogsAreTheOwnersOnlyOrTheGroupsByOption) {
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group readable" : "default");
        const fs::path db = dir_ / (group ? "group.db" : "own.db");
        ServerOptions o;
        o.db = "sqlite:" + db.string();
        o.database_group_readable = group;
        Server server(o);
        // The server keeps its connections open: the write-ahead log and its index are there.
        const unsigned expected = group ? 0640 : 0600;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path p = db.string() + suffix;
            ASSERT_TRUE(fs::exists(p)) << p;
            EXPECT_EQ(mode_of(p), expected) << p;
        }
    }
    // A database the operator made already keeps the mode given it.
    const fs::path shared = dir_ / "shared.db";
    std::ofstream(shared).close();
    fs::permissions(shared, fs::perms(0660));
    ServerOptions o;
    o.db = "sqlite:" + shared.string();
    Server server(o);
    EXPECT_EQ(mode_of(shared), 0660u);
}

TEST_F(PrivateFiles, ServerWorkbookSpoolIsTheOwnersOnlyAndGoesWithTheReply) {
    Storage storage(chain_database("t.db"), 1);
    ExportedFile file = xlsx_export_file(storage, march(FileFormat::Xlsx));
    std::vector<fs::path> spools;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind(export_spool_prefix, 0) == 0)
            spools.push_back(e.path());
    ASSERT_EQ(spools.size(), 1u);
    EXPECT_EQ(mode_of(spools[0]), 0600u);
    // Named with its server's process, so that a later start tells it from a live one's.
    EXPECT_EQ(spools[0].filename().string().rfind(
                  export_spool_prefix + std::to_string(::getpid()) + "-", 0),
              0u);
    file.stream = nullptr;
    EXPECT_FALSE(fs::exists(spools[0]));
}

TEST_F(PrivateFiles, ExportNeverWritesThroughAPlantedLink) {
    const std::string url = chain_database("t.db");
    for (const FileFormat format : {FileFormat::Csv, FileFormat::Xlsx}) {
        const bool csv = format == FileFormat::Csv;
        SCOPED_TRACE(csv ? "csv" : "xlsx");
        const fs::path victim = dir_ / (csv ? "victim.csv" : "victim.xlsx");
        const fs::path out = dir_ / (csv ? "out.csv" : "out.xlsx");
        std::ofstream(victim) << "someone else's";
        fs::create_symlink(victim, out.string() + ".parcial");
        export_targets(url, march(format), out.string());
        EXPECT_EQ(contents(victim), "someone else's");
        EXPECT_FALSE(fs::is_symlink(out));
        EXPECT_EQ(mode_of(out), 0600u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(out.string() + ".parcial")));
        if (csv) {
            EXPECT_NE(contents(out).find("0001;12;02/03/2026"), std::string::npos) << contents(out);
        }
    }
}

TEST_F(PrivateFiles, StartRemovesSpoolsOfServersNoLongerRunning) {
    const auto pid = std::to_string(::getpid());
    // Beyond the largest process number Linux hands out: no such process.
    const std::string gone = "4194305";
    struct Case {
        std::string name;
        bool old; // untouched for two hours
        bool kept;
    };
    const Case cases[] = {
        {std::string(export_spool_prefix) + gone + "-0a1b2c3d.xlsx", false, false},
        {std::string(export_spool_prefix) + gone + "-0a1b2c3d.xlsx.parcial", false, false},
        {std::string(import_spool_prefix) + gone + "-0a1b2c3d", false, false},
        {std::string(import_spool_prefix) + pid + "-0a1b2c3d", true, true},
        // Named as servers named them before: by age.
        {std::string(import_spool_prefix) + "Ab12Cd", true, false},
        {std::string(import_spool_prefix) + "Xy34Zw", false, true},
        {"objvenda-outro.txt", true, true},
    };
    for (const Case& c : cases) {
        std::ofstream(dir_ / c.name) << "x";
        if (c.old)
            fs::last_write_time(dir_ / c.name,
                                fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    ServerOptions o;
    o.db = chain_database("t.db");
    Server server(o);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir_ / c.name), c.kept) << c.name;
}

} // namespace

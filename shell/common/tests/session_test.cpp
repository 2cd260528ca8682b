/*
 * Runs the shell's Session against real database files and checks the process-wide state it sets
 * up and takes down: the database connection, the shell configuration and the module-loading hook.
 * The fixture gives a test its own folder, and most tests start from SessionOptions that point at
 * a SQLite file there. Because the state is global, tests read it through the host functions while
 * a Session is alive, and build a second Session only after the first is gone. Two tests also call
 * the in-process server through a TNetConnection, so the same database is seen from both sides.
 */
#include "objv/shell/session.hpp"

#include "objv/host/connection.hpp"
#include "objv/host/functions.hpp"
#include "objv/host/query.hpp"
#include "objv/toolkit/errors.hpp"
#include "objv/toolkit/form.hpp"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <stdlib.h>
#include <unistd.h>

namespace objv::shell {
namespace {

namespace fs = std::filesystem;

class ShellSession : public ::testing::Test {
protected:
    // The process id and the test name together keep parallel runs apart:
    // EmptySeedGivesTheSchemaOnly in process 4321 gets
    // objv-session-4321-EmptySeedGivesTheSchemaOnly.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("objv-session-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a run that was killed may have left this folder. A
        // database file left in it would count as existing and not be seeded.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Only the address is made here. The file must not exist yet, because seeding applies to a
        // new database.
        url_ = "sqlite:" + (dir_ / "objvenda.db").string();
    }
    // Runs after the test body has returned, so a Session local to the body has already been
    // destroyed when its files are deleted.
    void TearDown() override { fs::remove_all(dir_); }

    // No server address is given, so a Session built from these options starts the embedded
    // server. An empty seed asks for the schema without rows.
    SessionOptions options(const std::string& seed = "demo") const {
        SessionOptions o;
        o.config.database = url_;
        o.config.branch_code = "0001";
        o.seed_for_new_database = seed;
        o.server_threads = 2;
        return o;
    }

    // Needs a live Session, whose connection it borrows. The table name is joined into the SQL
    // text, so pass literals only. Starting at -1 keeps a result that was never filled in distinct
    // from an empty table's 0.
    static int count(const std::string& table) {
        int n = -1;
        host::dtmDBGeral().session() << "SELECT COUNT(*) FROM " + table, soci::into(n);
        return n;
    }

    fs::path dir_;
    std::string url_;
};

TEST_F(ShellSession, EmbeddedServerOverANewFileSeedsItOnceAndAnswersCalls) {
    {
        // The inner block ends this session before the checks on the cleared state and before the
        // second session opens the same file.
        Session session(options());
        EXPECT_TRUE(session.embedded());
        EXPECT_EQ(session.database_url(), url_);
        EXPECT_EQ(host::shell_config().server_host, "127.0.0.1");
        // The options name no port, so a value above zero has to come from starting the embedded
        // server.
        EXPECT_GT(host::shell_config().server_port, 0);
        EXPECT_EQ(host::shell_config().branch_code, "0001");
        // An ASSERT, because the counts below go through this connection.
        ASSERT_TRUE(host::dtmDBGeral().attached());
        EXPECT_GT(count("FILIAL"), 0);
        EXPECT_GT(count("LOJA"), 0);

        // The screens reach the embedded server by the address the shell reports.
        tk::Form form("frmTest", "TfrmTest");
        auto& net = form.add<host::TNetConnection>("netTest");
        net.ServerName = "Vnd06800.rdmObjtVenda";
        net.Host = host::WebURL();
        net.Port = host::WebPort();
        net.Open();
        ASSERT_TRUE(net.Connected()) << net.LastError();
        auto result = net.Server().call(
            "getObjVenda",
            {std::string("0001"), std::string("12"),
             wire::Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{1}},
             wire::Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{31}}});
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_TRUE(result.packet);
        EXPECT_FALSE(result.packet->rows.empty());

        // The emptied METAVNDLOJA and the missing stores of branch 0004 are what the second
        // session looks for below; a seed that ran again could bring them back.
        host::dtmDBGeral().session() << "DELETE FROM METAVNDPRODLOJA";
        host::dtmDBGeral().session() << "DELETE FROM METAVNDLOJA";
        host::dtmDBGeral().session() << "DELETE FROM VNDREALLOJA WHERE CDFILIAL = '0004'";
        host::dtmDBGeral().session() << "DELETE FROM LOJA WHERE CDFILIAL = '0004'";
    }
    EXPECT_FALSE(host::dtmDBGeral().attached());
    // The hook must be empty once the session is gone, or a later module load would call into a
    // destroyed object.
    EXPECT_FALSE(host::shell_services().load_module);

    // The second run finds the file and keeps what the person changed.
    Session again(options());
    EXPECT_EQ(count("METAVNDLOJA"), 0);
    int stores = -1;
    host::dtmDBGeral().session() << "SELECT COUNT(*) FROM LOJA WHERE CDFILIAL = '0004'",
        soci::into(stores);
    EXPECT_EQ(stores, 0);
}

// FIREBIRD_LOCK is cleared so that the session has to choose the lock folder itself, and
// XDG_RUNTIME_DIR steers that choice into the test's folder. Both must happen before the Session
// is built, since it starts the engine. The changes stay in the process environment after the
// test.
TEST_F(ShellSession, AFirebirdFileIsServedByTheEmbeddedEngineAndRunsTheInterBaseTexts) {
    ::unsetenv("FIREBIRD_LOCK");
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    // Without a seed, the rows inserted below are the only ones, which makes the exact counts
    // possible.
    SessionOptions o = options("");
    o.config.database = "firebird:" + (dir_ / "objvenda.fdb").string();
    Session session(o);
    EXPECT_TRUE(session.embedded());
    EXPECT_TRUE(fs::exists(dir_ / "objvenda.fdb"));
    EXPECT_EQ(host::dtmDBGeral().dialect(), host::Dialect::InterBase);
    EXPECT_EQ(host::shell_config().dialect, host::Dialect::InterBase);
    // The engine's locks in a folder of the person's own.
    const char* locks = std::getenv("FIREBIRD_LOCK");
    // Stops the test on null, because the next line builds a path from this pointer.
    ASSERT_NE(locks, nullptr);
    EXPECT_EQ(fs::path(locks), dir_ / "objvenda-firebird");
    EXPECT_EQ(fs::status(locks).permissions(), fs::perms::owner_all);

    // What the shell's session writes, the in-process server reads at once.
    auto& sql = host::dtmDBGeral().session();
    sql << "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Matriz Centro')";
    sql << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '12', 'Loja Doze')";
    sql << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '13', 'Loja Treze')";
    sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) "
           "VALUES ('0001', '12', '2026-03-02', 1725.5)";
    tk::Form form("frmTest", "TfrmTest");
    auto& net = form.add<host::TNetConnection>("netTest");
    net.ServerName = "Vnd06800.rdmObjtVenda";
    net.Host = host::WebURL();
    net.Port = host::WebPort();
    net.Open();
    ASSERT_TRUE(net.Connected()) << net.LastError();
    auto result = net.Server().call(
        "getObjVenda",
        {std::string("0001"), std::string("12"),
         wire::Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{1}},
         wire::Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{31}}});
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(result.packet);
    // The call asks for store 12 in March 2026, and the one target inserted is store 12's for 2
    // March, so one row comes back.
    EXPECT_EQ(result.packet->rows.size(), 1u);

    // A query's InterBase text, with its parameter null (every store) and set, and a name
    // used twice.
    auto& q = form.add<host::TADOIBQuery>("qryLojaTeste");
    // A null P_CDLOJA makes NVLSTR fall back to the column itself, so the condition becomes CDLOJA
    // = CDLOJA and both stores, 12 and 13, match. With "13" only one does. P_CDFILIAL stands twice
    // in the text but is set once, so the one value has to reach both places.
    q.SQL_IB = "SELECT CDLOJA FROM LOJA, PARAM(:P_CDLOJA) P_CDLOJA WHERE CDFILIAL = :P_CDFILIAL "
               "AND CDLOJA = NVLSTR(P_CDLOJA.PARAM, CDLOJA) AND CDFILIAL = NVLSTR(:P_CDFILIAL, "
               "'0001') ORDER BY CDLOJA";
    q.ParamByName("P_CDFILIAL") = "0001";
    for (const auto& [store, rows] :
         {std::pair<std::optional<std::string>, std::size_t>{std::nullopt, 2}, {"13", 1}}) {
        SCOPED_TRACE(store.value_or("null"));
        if (store)
            q.ParamByName("P_CDLOJA") = *store;
        else
            q.ParamByName("P_CDLOJA").Clear();
        // The query object is reused, so it is closed before each new value is run. On the first
        // pass it has not been opened yet, and Close must accept that.
        q.Close();
        q.Open();
        EXPECT_EQ(q.Query().record_count(), static_cast<int>(rows));
    }
    // Firebird types a parameter by the column it is compared with: a longer value is refused
    // by name before the database's truncation error.
    q.ParamByName("P_CDFILIAL") = "00012";
    q.Close();
    try {
        q.Open();
        ADD_FAILURE() << "a branch code of five characters was sent";
    } catch (const tk::Error& e) {
        EXPECT_STREQ(e.what(), "O valor do parâmetro P_CDFILIAL da consulta qryLojaTeste tem mais "
                               "de 4 caracteres.");
    }
}

TEST_F(ShellSession, WithoutADatabaseTheFileInTheDataFolderIsCreatedWithTheDemoData) {
    ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    // Starts from plain defaults instead of options(), which would name a database. The PRODUTO
    // count below therefore also checks the default seed.
    SessionOptions o;
    o.server_threads = 2;
    Session session(o);
    const fs::path file = dir_ / "objvenda" / "objvenda.db";
    EXPECT_EQ(session.database_url(), "sqlite:" + file.string());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(session.embedded());
    EXPECT_GT(count("PRODUTO"), 0);
}

TEST_F(ShellSession, EmptySeedGivesTheSchemaOnly) {
    Session session(options(""));
    // Zero also shows that the table exists, since counting a missing table would make the query
    // fail.
    EXPECT_EQ(count("FILIAL"), 0);
    EXPECT_EQ(count("METAVNDLOJA"), 0);
}

TEST_F(ShellSession, ConfiguredServerIsUsedAndNoneIsStarted) {
    // The database must exist with its schema when another process serves it.
    { Session embedded(options("")); }
    // The options name a server that the test does not run, so building the Session must not
    // depend on getting an answer from it. The database is still opened directly, as the last
    // check shows.
    SessionOptions o = options();
    o.config.server_host = "10.1.2.3";
    o.config.server_port = 8081;
    Session session(o);
    EXPECT_FALSE(session.embedded());
    EXPECT_EQ(host::WebURL(), "10.1.2.3");
    EXPECT_EQ(host::WebPort(), 8081);
    EXPECT_TRUE(host::dtmDBGeral().attached());
}

TEST_F(ShellSession, MissingModuleIsAnErrorNamingIt) {
    Session session(options(""));
    try {
        session.load("Vnd06899");
        FAIL() << "loaded";
    } catch (const tk::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Vnd06899"), std::string::npos) << e.what();
    }
    // The screens' print button asks the shell through LoadBPL.
    try {
        // This call takes no Session, so it can find the live one only through process-wide state.
        // The error must name the module on this route too.
        host::LoadBPL("Vnd06899");
        FAIL() << "loaded";
    } catch (const tk::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Vnd06899"), std::string::npos) << e.what();
    }
}

TEST_F(ShellSession, LoadsTheModuleFromTheGivenFolderOnce) {
    SessionOptions o = options("");
    // OBJV_MODULE_DIR is a macro that the build has to define as the folder holding the built
    // module.
    o.module_path = {OBJV_MODULE_DIR};
    Session session(o);
    auto& first = session.load(main_module_name);
    auto& second = session.load(main_module_name);
    // Compares addresses, not contents: the second load has to hand back the very same module
    // object.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.name(), main_module_name);
}

// A constructor that throws gets no destructor call, so Session has to undo its own partial setup.
// The three cases fail for different reasons: an unknown scheme, a file that cannot be opened, and
// a dialect that does not fit the database.
TEST_F(ShellSession, BadDatabaseLeavesNothingSetUp) {
    SessionOptions o;
    o.config.database = "oracle://somewhere";
    EXPECT_THROW(Session{o}, std::exception);
    EXPECT_FALSE(host::dtmDBGeral().attached());

    // SQLite creates a missing file but not a missing folder, so opening this one fails.
    o.config.database = "sqlite:" + (dir_ / "no-such-folder" / "x.db").string();
    EXPECT_THROW(Session{o}, std::exception);
    EXPECT_FALSE(host::dtmDBGeral().attached());
    EXPECT_FALSE(host::shell_services().load_module);

    // The SQL Server texts do not run on SQLite.
    o.config.database = url_;
    o.config.dialect = host::Dialect::MSSQL;
    EXPECT_THROW(Session{o}, std::invalid_argument);
    EXPECT_FALSE(host::dtmDBGeral().attached());
    // The dialect has to be refused before the database is opened, because opening it would have
    // created the file.
    EXPECT_FALSE(fs::exists(dir_ / "objvenda.db"));
}

} // namespace
} // namespace objv::shell

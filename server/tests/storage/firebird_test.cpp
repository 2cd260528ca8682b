// What is Firebird's own: its URLs, the rewriting of the server's texts, and the helper objects
// the InterBase-dialect texts call, on a real Firebird database.
#include "support/test_database.hpp"

#include "methods/lists.hpp"
#include "storage/connection.hpp"
#include "storage/firebird/database.hpp"
#include "storage/firebird/statement.hpp"
#include "storage/sql.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <unistd.h>

using namespace objv::server;
using namespace objv::server::testing;

TEST(FirebirdUrls, NameAServerDatabaseOrAnEmbeddedFile) {
    struct Case {
        const char *url, *service, *user, *password;
    };
    const Case cases[] = {
        {"firebird://SYSDBA:s3nha@127.0.0.1:3051/var/lib/objv/metas.fdb",
         "127.0.0.1/3051:/var/lib/objv/metas.fdb", "SYSDBA", "s3nha"},
        {"firebird://ana:p%40ss%20x@db.local/srv/m.fdb", "db.local:/srv/m.fdb", "ana", "p@ss x"},
        {"firebird://db/srv/m.fdb", "db:/srv/m.fdb", "", ""},
        {"firebird:/home/ana/objvenda.fdb", "/home/ana/objvenda.fdb", "SYSDBA", ""},
        {"firebird:///home/ana/objvenda.fdb", "/home/ana/objvenda.fdb", "SYSDBA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const FirebirdTarget t = parse_firebird_url(c.url);
        EXPECT_EQ(t.service, c.service);
        EXPECT_EQ(t.user, c.user);
        EXPECT_EQ(t.password, c.password);
        EXPECT_EQ(parse_database_url(c.url).engine, EngineKind::Firebird);
    }
    for (const char* bad : {"firebird:", "firebird://db", "firebird://db:30x0/m.fdb"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_database_url(bad), std::invalid_argument);
    }
    EXPECT_EQ(redact_database_url("firebird://SYSDBA:s3nha@127.0.0.1:3051/m.fdb"),
              "firebird://SYSDBA:***@127.0.0.1:3051/m.fdb");
}

// Only a file of the embedded engine needs a lock folder; the person's own FIREBIRD_LOCK wins,
// else one folder of theirs, that nobody else may read.
TEST(FirebirdLocks, AnEmbeddedFileGetsAPrivateLockFolderUnlessOneIsSet) {
    namespace fs = std::filesystem;
    const fs::path runtime =
        fs::temp_directory_path() / ("objv-fb-locks-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    const char* old_lock = std::getenv("FIREBIRD_LOCK");
    const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved_lock = old_lock ? old_lock : "",
                      saved_runtime = old_runtime ? old_runtime : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path dir = runtime / "objvenda-firebird";
    struct Case {
        const char* url;
        const char* lock_before; // nullptr: unset
        std::string lock_after;  // "": unset
    };
    const Case cases[] = {
        {"firebird:/srv/m.fdb", nullptr, dir.string()},
        {"firebird:///srv/m.fdb", "/home/ana/locks", "/home/ana/locks"},
        {"firebird://SYSDBA:x@127.0.0.1:3051/srv/m.fdb", nullptr, ""},
        {"sqlite:/srv/m.db", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        fs::remove_all(dir);
        if (c.lock_before)
            ::setenv("FIREBIRD_LOCK", c.lock_before, 1);
        else
            ::unsetenv("FIREBIRD_LOCK");
        keep_firebird_locks_private(c.url);
        const char* now = std::getenv("FIREBIRD_LOCK");
        EXPECT_EQ(now ? std::string(now) : "", c.lock_after);
        EXPECT_EQ(fs::exists(dir), c.lock_after == dir.string());
        if (fs::exists(dir)) {
            EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
        }
    }
    fs::remove_all(runtime);
    for (const auto& [name, value] :
         {std::pair{"FIREBIRD_LOCK", saved_lock}, std::pair{"XDG_RUNTIME_DIR", saved_runtime}})
        value.empty() ? ::unsetenv(name) : ::setenv(name, value.c_str(), 1);
}

TEST(FirebirdTexts, NamesBecomeTypedPlaceholdersInTheOrderTheyOccur) {
    Params p;
    p.text("F", "0001").integer("N", 3).real("V", 1.5).text("LONG", std::string(2000, 'x'));
    struct Case {
        const char *query, *text;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        // A name used twice is bound twice; every value carries its own type.
        {"SELECT 1 FROM T WHERE A = :F OR B = :F AND C > :N",
         "SELECT 1 FROM T WHERE A = CAST(? AS VARCHAR(64) CHARACTER SET UTF8) OR B = CAST(? AS "
         "VARCHAR(64) CHARACTER SET UTF8) AND C > CAST(? AS BIGINT)",
         {0, 0, 1}},
        // Quoted texts and names are left alone, colons included.
        {"SELECT ':F', \"A:F\" FROM T WHERE X = 'it''s :N' AND V = :V",
         "SELECT ':F', \"A:F\" FROM T WHERE X = 'it''s :N' AND V = CAST(? AS DOUBLE PRECISION)",
         {2}},
        // A long text gets a longer cast.
        {"SELECT 1 FROM T WHERE A = :LONG",
         "SELECT 1 FROM T WHERE A = CAST(? AS VARCHAR(8191) CHARACTER SET UTF8)",
         {3}},
        {"SELECT A FROM T ORDER BY A LIMIT 1", "SELECT A FROM T ORDER BY A ROWS 1", {}},
        // Many rows of VALUES become one SELECT each; one row stays as it is.
        {"INSERT INTO T (A, B) VALUES (:F, 1), (:N, 2)",
         "INSERT INTO T (A, B) SELECT CAST(? AS VARCHAR(64) CHARACTER SET UTF8), 1 FROM "
         "RDB$DATABASE UNION ALL SELECT CAST(? AS BIGINT), 2 FROM RDB$DATABASE",
         {0, 1}},
        {"INSERT INTO T (A) VALUES ((1))", "INSERT INTO T (A) VALUES ((1))", {}},
        // A common table expression before a change is inlined where the change uses it, with
        // or without an alias; before a SELECT it stays.
        {"WITH D AS (SELECT A FROM L WHERE B = :F) INSERT INTO T (A) SELECT X.A FROM D X"
         " WHERE NOT EXISTS (SELECT 1 FROM D WHERE D.A = :F)",
         "INSERT INTO T (A) SELECT X.A FROM (SELECT A FROM L WHERE B = CAST(? AS VARCHAR(64) "
         "CHARACTER SET UTF8)) X WHERE NOT EXISTS (SELECT 1 FROM (SELECT A FROM L WHERE B = "
         "CAST(? AS VARCHAR(64) CHARACTER SET UTF8)) D WHERE D.A = CAST(? AS VARCHAR(64) "
         "CHARACTER SET UTF8))",
         {0, 0, 0}},
        {"WITH D AS (SELECT A FROM L) SELECT COUNT(*) FROM D",
         "WITH D AS (SELECT A FROM L) SELECT COUNT(*) FROM D",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const FirebirdText t = firebird_text(c.query, p);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.order, c.order);
    }
    EXPECT_THROW(firebird_text("SELECT :MISSING FROM T", p), soci::soci_error);
}

namespace {

class FirebirdDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!db_.available()) {
            if (running_in_ci())
                FAIL() << db_.unavailable_reason();
            GTEST_SKIP() << db_.unavailable_reason();
        }
        init_database(db_.url(), "");
        sql_ = open_session(db_.url());
        c_ = std::make_unique<Connection>(*sql_, engine_of(EngineKind::Firebird));
    }

    // The first column of every row, as texts ("(null)" for a null).
    std::vector<std::string> column(const std::string& query, const Params& p) {
        std::vector<std::string> out;
        for (const auto& row :
             c_->fetch_packet(query, p, {{"V", objv::wire::FieldType::String, 0}}).rows)
            out.push_back(objv::wire::is_null(row[0]) ? "(null)" : std::get<std::string>(row[0]));
        return out;
    }

    TestDatabase db_{EngineKind::Firebird};
    std::unique_ptr<soci::session> sql_;
    std::unique_ptr<Connection> c_;
};

using V = std::vector<std::string>;

Params text_or_null(const char* name, const char* value) {
    Params p;
    if (value)
        p.text(name, value);
    else
        p.value(name, std::monostate{});
    return p;
}

} // namespace

// The InterBase-dialect texts join PARAM(:P) to compare with a value that may be null, and
// call NVLSTR and INSTR; a null must behave as in the other dialects' texts.
TEST_F(FirebirdDatabase, TheHelperObjectsOfTheInterBaseTextsTreatNullsAsTheOtherDialects) {
    EXPECT_EQ(column("SELECT P.PARAM FROM PARAM(:P) P", text_or_null("P", "0002")), V{"0002"});
    EXPECT_EQ(column("SELECT P.PARAM FROM PARAM(:P) P", text_or_null("P", nullptr)), V{"(null)"});
    EXPECT_EQ(column("SELECT NVLSTR(:P, 'outro') FROM RDB$DATABASE", text_or_null("P", nullptr)),
              V{"outro"});
    EXPECT_EQ(column("SELECT NVLSTR(:P, 'outro') FROM RDB$DATABASE", text_or_null("P", "um")),
              V{"um"});
    struct Case {
        const char *haystack, *needle, *position;
    };
    const Case cases[] = {{"0001;0003", "0003", "6"},
                          {"0001;0003", "0002", "0"},
                          {"0001", "0001", "1"},
                          {nullptr, "0001", "(null)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        Params p = text_or_null("H", c.haystack);
        p.text("N", c.needle);
        EXPECT_EQ(column("SELECT CAST(INSTR(:H, :N) AS VARCHAR(10)) FROM RDB$DATABASE", p),
                  V{c.position});
    }
}

// The server's lists reach Firebird joined by ";" (elements never hold one: lists are split on
// it) and come back element by element, whole, quotes and all.
TEST_F(FirebirdDatabase, AListParameterSplitsIntoItsWholeElements) {
    const std::vector<std::string> items = {"000112", "00011", "0001' OR '1' = '1", "São Paulo",
                                            "a\"b"};
    Params p;
    p.text("L", engine_of(EngineKind::Firebird).list_param(items));
    std::vector<std::string> got = column(
        "SELECT ITEM FROM (" + engine_of(EngineKind::Firebird).list_items(":L") + ") X ORDER BY 1",
        p);
    std::vector<std::string> want = items;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // Thousands of store keys: longer than any VARCHAR, read by the procedure piece by piece.
    // Elements of 1 to 100 characters cross the pieces' edges; one over 100 is left out.
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(std::string(static_cast<std::size_t>(i % 100), 'x') + std::to_string(i));
    many.push_back(std::string(4000, 'y')); // cut when carried, still too long
    Params q;
    q.text("L", engine_of(EngineKind::Firebird).list_param(many));
    ASSERT_GT(engine_of(EngineKind::Firebird).list_param(many).size(), 100000u);
    std::vector<std::string> got_many =
        column("SELECT ITEM FROM (" + engine_of(EngineKind::Firebird).list_items(":L") + ") X", q);
    many.pop_back();
    many.erase(std::remove_if(many.begin(), many.end(),
                              [](const std::string& s) { return s.size() > 100; }),
               many.end());
    std::sort(many.begin(), many.end());
    std::sort(got_many.begin(), got_many.end());
    EXPECT_EQ(got_many, many);
}

// Outside BEGIN … COMMIT each statement commits by itself; inside, a rollback undoes them all.
TEST_F(FirebirdDatabase, StatementsCommitAloneOrWithTheirTransaction) {
    auto other = open_session(db_.url());
    Connection o(*other, engine_of(EngineKind::Firebird));
    const std::string count = "SELECT COUNT(*) FROM FILIAL";
    c_->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (:F, :N)",
                Params().text("F", "0001").text("N", "Um"));
    EXPECT_EQ(o.fetch_count(count, Params()), 1);
    {
        WriteTransaction tx(*c_);
        c_->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (:F, :N)",
                    Params().text("F", "0002").text("N", "Dois"));
        EXPECT_EQ(c_->fetch_count(count, Params()), 2);
        EXPECT_EQ(o.fetch_count(count, Params()), 1);
    }
    EXPECT_EQ(o.fetch_count(count, Params()), 1);
    // The session the shells and tests use commits each statement too.
    *sql_ << "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0003', 'Três')";
    EXPECT_EQ(o.fetch_count(count, Params()), 2);
    // A second row with the same key is the schema's refusal, told apart from other errors.
    try {
        c_->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'x')", Params());
        ADD_FAILURE() << "a duplicate key was accepted";
    } catch (const soci::soci_error& e) {
        EXPECT_EQ(violation_of(e), Violation::Key) << e.what();
    }
    try {
        c_->execute("INSERT INTO LOJA (CDFILIAL, CDLOJA) VALUES ('9999', '1')", Params());
        ADD_FAILURE() << "a store without its branch was accepted";
    } catch (const soci::soci_error& e) {
        EXPECT_EQ(violation_of(e), Violation::Parent) << e.what();
    }
}

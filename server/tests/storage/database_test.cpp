// Database URLs, the schema step, the seeds, and the screens' own query texts on every engine.
#include "support/test_database.hpp"

#include "admin/seed.hpp"
#include "methods/lists.hpp"
#include "storage/schema.hpp"
#include "storage/storage.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace objv::server;
using namespace objv::server::testing;

TEST(DatabaseUrls, AreSplitByDialectAndOtherFormsRefused) {
    struct Case {
        const char* url;
        bool ok;
        EngineKind engine;
        const char* target;
    };
    const Case cases[] = {
        {"sqlite:/var/lib/objvenda/objvenda.db", true, EngineKind::SQLite,
         "/var/lib/objvenda/objvenda.db"},
        {"sqlite:relativo.db", true, EngineKind::SQLite, "relativo.db"},
        {"postgresql://objv@127.0.0.1:5432/objvenda", true, EngineKind::PostgreSQL,
         "postgresql://objv@127.0.0.1:5432/objvenda"},
        {"postgres://objv@db/objvenda", true, EngineKind::PostgreSQL,
         "postgres://objv@db/objvenda"},
        {"sqlite:", false, EngineKind::SQLite, ""},
        {"sqlite:db=other.db", false, EngineKind::SQLite, ""},
        {"mysql://objv@db/objvenda", false, EngineKind::SQLite, ""},
        {"/tmp/objvenda.db", false, EngineKind::SQLite, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        if (!c.ok) {
            EXPECT_THROW(parse_database_url(c.url), std::invalid_argument);
            continue;
        }
        const DatabaseUrl u = parse_database_url(c.url);
        EXPECT_EQ(u.engine, c.engine);
        EXPECT_EQ(u.target, c.target);
    }
}

TEST(DatabaseUrls, PostgresqlUrlsBecomeQuotedConnectionTexts) {
    struct Case {
        const char *url, *conninfo;
    };
    const Case cases[] = {
        {"postgresql://objv@127.0.0.1:5432/postgres",
         "host='127.0.0.1' port='5432' user='objv' dbname='postgres'"},
        {"postgresql://ana:p%40ss'w@db.local/metas?sslmode=require&connect_timeout=5",
         "host='db.local' user='ana' password='p@ss\\'w' dbname='metas' sslmode='require' "
         "connect_timeout='5'"},
        {"postgres://[::1]:6543/x", "host='::1' port='6543' dbname='x'"},
        {"postgresql:///objvenda", "dbname='objvenda'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(postgresql_conninfo(c.url), c.conninfo);
    }
    // An option name cannot carry a second option into the text.
    EXPECT_THROW(postgresql_conninfo("postgresql://db/x?sslmode%3D'disable'%20host=evil"),
                 std::invalid_argument);
}

TEST(DatabaseUrls, PasswordsNeverReachTheLog) {
    struct Case {
        const char *url, *shown;
    };
    const Case cases[] = {
        {"postgresql://objv:segredo@db:5432/objvenda", "postgresql://objv:***@db:5432/objvenda"},
        {"postgresql://objv@db/objvenda?password=segredo&sslmode=require",
         "postgresql://objv@db/objvenda?password=***&sslmode=require"},
        {"postgresql://objv@db/objvenda", "postgresql://objv@db/objvenda"},
        {"sqlite:/tmp/a:b.db", "sqlite:/tmp/a:b.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(redact_database_url(c.url), c.shown);
    }
}

TEST(DatabaseUrls, TheDefaultFileLivesInTheUserDataFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("objv-xdg-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const std::string url = default_database_url();
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(url, "sqlite:" + (dir / "objvenda" / "objvenda.db").string());
    EXPECT_TRUE(fs::is_directory(dir / "objvenda"));
    fs::remove_all(dir);
}

// Every pooled SQLite connection, and the one the writes go through, waits for the disk as the
// server was told, the default included; only the two known words are accepted.
TEST(SqliteSync, EveryPooledConnectionGetsTheChosenSetting) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("objv-sync-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string url = "sqlite:" + (dir / "objvenda.db").string();
    constexpr std::size_t connections = 3;
    struct Case {
        const char* text;
        int pragma; // PRAGMA synchronous: 1 NORMAL, 2 FULL
    };
    for (const Case c : {Case{nullptr, 1}, Case{"normal", 1}, Case{"full", 2}}) {
        SCOPED_TRACE(c.text ? c.text : "default");
        auto storage = c.text
                           ? std::make_unique<Storage>(url, connections, parse_sqlite_sync(c.text))
                           : std::make_unique<Storage>(url, connections);
        // Leases nested inside each other hold every connection of the pool at once.
        std::vector<int> seen;
        std::function<void()> lease_next = [&] {
            storage->with_connection([&](Connection& conn) {
                int value = -1;
                conn.sql() << "PRAGMA synchronous", soci::into(value);
                seen.push_back(value);
                if (seen.size() < connections)
                    lease_next();
            });
        };
        lease_next();
        // And the connection the writes go through.
        storage->write(
            [&](Connection& conn) {
                int value = -1;
                conn.sql() << "PRAGMA synchronous", soci::into(value);
                seen.push_back(value);
            },
            Storage::Statements::Many);
        EXPECT_EQ(seen, std::vector<int>(connections + 1, c.pragma));
    }
    for (const char* bad : {"", "FULL", "off", "extra", "normal "}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_sqlite_sync(bad), std::invalid_argument);
    }
    fs::remove_all(dir);
}

TEST(Seeds, OnlyTheKnownFormsAreAccepted) {
    struct Case {
        const char* seed;
        bool ok;
        int stores, products;
    };
    const Case cases[] = {
        {"", true, 0, 0},
        {"demo", true, 0, 0},
        {"scale:stores=10000,products=500", true, 10000, 500},
        {"scale:products=5,stores=7", true, 7, 5},
        {"scale:stores=10", false, 0, 0},
        {"scale:stores=0,products=1", false, 0, 0},
        {"scale:stores=x,products=1", false, 0, 0},
        {"scale:lojas=1,products=1", false, 0, 0},
        {"Demo", false, 0, 0},
        {"big", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        if (!c.ok) {
            EXPECT_THROW(parse_seed(c.seed), std::invalid_argument);
            continue;
        }
        const SeedPlan p = parse_seed(c.seed);
        EXPECT_EQ(p.stores, c.stores);
        EXPECT_EQ(p.products, c.products);
    }
}

TEST(SelectionLists, SplitOnSemicolonsIntoWholeTrimmedElements) {
    struct Case {
        const char* list;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"", {}},
        {"0001", {"0001"}},
        {"000112;00011", {"000112", "00011"}},
        {" 0001 ; 0002;", {"0001", "0002"}},
        {";;", {}},
        {"0001;;0002", {"0001", "0002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(split_list(c.list), c.items);
    }
    EXPECT_EQ(list_as_json("000112; 00011"), R"(["000112","00011"])");
}

namespace {

class Database : public ::testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override {
        db_ = std::make_unique<TestDatabase>(GetParam());
        if (!db_->available()) {
            if (running_in_ci())
                FAIL() << db_->unavailable_reason();
            GTEST_SKIP() << db_->unavailable_reason();
        }
    }
    void TearDown() override { db_.reset(); }

    long long count(soci::session& sql, const std::string& query) {
        long long n = 0;
        sql << query, soci::into(n);
        return n;
    }

    std::unique_ptr<TestDatabase> db_;
};

// Runs a query with texts bound by name (absent means null) and returns the first column.
std::vector<std::string> first_column(soci::session& sql, const std::string& query,
                                      std::vector<std::pair<std::string, const char*>> params) {
    std::vector<std::string> values(params.size());
    std::vector<soci::indicator> inds(params.size());
    soci::statement st(sql);
    soci::row r;
    st.exchange(soci::into(r));
    for (std::size_t i = 0; i < params.size(); ++i) {
        values[i] = params[i].second ? params[i].second : "";
        inds[i] = params[i].second ? soci::i_ok : soci::i_null;
        st.exchange(soci::use(values[i], inds[i], params[i].first));
    }
    st.alloc();
    st.prepare(query);
    st.define_and_bind();
    st.execute(false);
    std::vector<std::string> out;
    while (st.fetch())
        out.push_back(r.get<std::string>(0));
    return out;
}

} // namespace

TEST_P(Database, TheSchemaStepIsIdempotentAndVersioned) {
    init_database(db_->url(), "");
    init_database(db_->url(), "");
    auto sql = open_session(db_->url());
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM OBJV_SCHEMA_VERSION"), 1);
    EXPECT_EQ(count(*sql, "SELECT MAX(VERSION) FROM OBJV_SCHEMA_VERSION"), schema_version_current);
    for (const char* table :
         {"FILIAL", "LOJA", "PRODUTO", "METAVNDLOJA", "METAVNDPRODLOJA", "USUARIO", "USUARIOFILIAL",
          "SESSAOUSUARIO", "AUDITMETAVND", "LOTETRANSF", "LOTETRANSFLOJA", "LOTETRANSFDIA",
          "LOTEMETA", "LOTEMETAMES", "LOTEMETAANT"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(*sql, std::string("SELECT COUNT(*) FROM ") + table), 0);
    }
    // A database of an earlier version gains the new tables and the new version number.
    *sql << "UPDATE OBJV_SCHEMA_VERSION SET VERSION = 2";
    *sql << "DROP TABLE LOTEMETAANT";
    *sql << "DROP TABLE LOTEMETAMES";
    *sql << "DROP TABLE LOTEMETA";
    init_database(db_->url(), "");
    EXPECT_EQ(count(*sql, "SELECT MAX(VERSION) FROM OBJV_SCHEMA_VERSION"), schema_version_current);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM LOTEMETAMES"), 0);
}

TEST_P(Database, AServerWithoutInitRefusesADatabaseWithoutTheSchema) {
    ServerOptions o;
    o.db = db_->url();
    o.init = false;
    try {
        Server s(o);
        ADD_FAILURE() << "the server started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("--init"), std::string::npos) << e.what();
    }
}

TEST_P(Database, TargetsNeedAStoreAndAProduct) {
    init_database(db_->url(), "");
    auto sql = open_session(db_->url());
    // The server checks first; the keys hold even for a writer that does not.
    EXPECT_THROW((*sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                          " VALUES ('0001', '1', '2026-03-01', 1)"),
                 soci::soci_error);
    EXPECT_THROW((*sql << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('9999', '1', 'x')"),
                 soci::soci_error);
}

TEST_P(Database, TheFunctionsOfTheLookupTextsAnswerAsOnEveryEngine) {
    // The screens' lookup texts lean on NVL, INSTR and || (the module's lookup tests run those
    // texts themselves); the schema step makes the functions exist where the engine lacks them.
    // Firebird runs the screens' InterBase texts, which need none of them.
    if (GetParam() == EngineKind::Firebird)
        GTEST_SKIP() << "Firebird runs the InterBase texts of the screens";
    init_database(db_->url(), "demo");
    auto sql = open_session(db_->url());
    using P = std::vector<std::pair<std::string, const char*>>;
    using V = std::vector<std::string>;
    const std::string any_branch =
        "SELECT F.CDFILIAL FROM FILIAL F WHERE F.CDFILIAL = NVL(:B, F.CDFILIAL) ORDER BY 1";
    EXPECT_EQ(first_column(*sql, any_branch, P{{"B", nullptr}}),
              (V{"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(first_column(*sql, any_branch, P{{"B", "0002"}}), V{"0002"});
    const std::string listed_branches = "SELECT F.CDFILIAL FROM FILIAL F"
                                        " WHERE INSTR(:LIST, F.CDFILIAL) > 0 OR :ALL = 'T'"
                                        " ORDER BY 1";
    EXPECT_EQ(first_column(*sql, listed_branches, P{{"LIST", "0001;0003"}, {"ALL", nullptr}}),
              (V{"0001", "0003"}));
    EXPECT_EQ(first_column(*sql, listed_branches, P{{"LIST", nullptr}, {"ALL", "T"}}).size(), 4u);
    // A list matched by position in a text also finds "00011" in "000112": the server's own
    // element matching is what keeps a transfer to store 12 off store 1.
    EXPECT_EQ(first_column(*sql,
                           "SELECT L.CDFILIAL || L.CDLOJA FROM LOJA L"
                           " WHERE INSTR(:LIST, L.CDFILIAL || L.CDLOJA) > 0 ORDER BY 1",
                           P{{"LIST", "000112"}}),
              (V{"00011", "000112"}));
}

TEST_P(Database, TheDemoSeedIsABelievableChainAppliedOnlyToAnEmptyDatabase) {
    init_database(db_->url(), "demo");
    auto sql = open_session(db_->url());
    const std::string length = GetParam() == EngineKind::Firebird ? "CHAR_LENGTH" : "LENGTH";
    EXPECT_GE(count(*sql, "SELECT COUNT(*) FROM FILIAL"), 3);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM FILIAL WHERE " + length + "(CDFILIAL) <> 4"), 0);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM (SELECT CDFILIAL FROM LOJA GROUP BY CDFILIAL"
                          " HAVING COUNT(*) <> 12) X"),
              0);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM LOJA WHERE CDFILIAL = '0001'"
                          " AND CDLOJA IN ('1', '12')"),
              2);
    EXPECT_GE(count(*sql, "SELECT COUNT(*) FROM PRODUTO"), 200);
    EXPECT_EQ(count(*sql, "SELECT COUNT(DISTINCT CDNVPRODUTO) FROM PRODUTO"), 3);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM PRODUTO WHERE " + length + "(CDARVPROD) > 10"), 0);
    const long long targets = count(*sql, "SELECT COUNT(*) FROM METAVNDLOJA");
    EXPECT_GT(targets, 0);
    EXPECT_GT(count(*sql, "SELECT COUNT(*) FROM METAVNDPRODLOJA"), 0);
    // Two years of sales for every store, closed on the holidays, with December's peak.
    const long long stores = count(*sql, "SELECT COUNT(*) FROM LOJA");
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM (SELECT CDFILIAL, CDLOJA FROM VNDREALLOJA"
                          " GROUP BY CDFILIAL, CDLOJA HAVING COUNT(*) BETWEEN 700 AND 730) X"),
              stores);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM VNDREALLOJA WHERE DTVNDREAL IN"
                          " ('2024-12-25', '2025-01-01', '2025-12-25', '2026-01-01')"),
              0);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM LOJA L WHERE"
                          " (SELECT SUM(VRVNDREAL) FROM VNDREALLOJA V WHERE V.CDFILIAL = L.CDFILIAL"
                          " AND V.CDLOJA = L.CDLOJA AND V.DTVNDREAL BETWEEN '2025-12-01' AND"
                          " '2025-12-31') > 1.2 * (SELECT SUM(VRVNDREAL) FROM VNDREALLOJA V"
                          " WHERE V.CDFILIAL = L.CDFILIAL AND V.CDLOJA = L.CDLOJA"
                          " AND V.DTVNDREAL BETWEEN '2025-10-01' AND '2025-10-31')"),
              stores);

    // A target the user deleted does not come back with the next start.
    *sql << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ = '2026-03-01'";
    const long long left = count(*sql, "SELECT COUNT(*) FROM METAVNDLOJA");
    ASSERT_LT(left, targets);
    init_database(db_->url(), "demo");
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM METAVNDLOJA"), left);
}

TEST_P(Database, TheScaleSeedHasTheAskedSizes) {
    init_database(db_->url(), "scale:stores=2500,products=300");
    auto sql = open_session(db_->url());
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM LOJA"), 2500);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM FILIAL"), 3);
    EXPECT_EQ(count(*sql, "SELECT COUNT(*) FROM PRODUTO"), 300);
}

INSTANTIATE_TEST_SUITE_P(Backends, Database,
                         ::testing::Values(EngineKind::SQLite, EngineKind::PostgreSQL,
                                           EngineKind::Firebird),
                         [](const auto& info) { return engine_name(info.param); });

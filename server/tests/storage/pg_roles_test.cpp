// The PostgreSQL roles of a multi-user setup (scripts/pg-roles.sh): the shells' role reads the
// lookup tables only; the server's role runs the server but cannot rewrite the audit trail.
#include "support/rpc_client.hpp"
#include "support/test_database.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;

namespace {

// The URL with another user name.
std::string as_user(const std::string& url, const std::string& user) {
    const auto start = url.find("://") + 3;
    return url.substr(0, start) + user + url.substr(url.find('@', start));
}

// True only for an error that says "permission denied"; a statement that runs, or fails for
// another reason, gives false. No transaction is open here, so one failed statement does not block
// the next on the same session.
bool refused(soci::session& sql, const std::string& statement) {
    try {
        sql << statement;
        return false;
    } catch (const soci::soci_error& e) {
        return std::string(e.what()).find("permission denied") != std::string::npos;
    }
}

} // namespace

TEST(PostgresqlRoles, TheShellsRoleReadsOnlyTheLookupTables) {
    TestDatabase db(EngineKind::PostgreSQL);
    if (!db.available()) {
        if (running_in_ci())
            FAIL() << db.unavailable_reason();
        GTEST_SKIP() << db.unavailable_reason();
    }
    // The counts below need rows in the three lookup tables, and nothing else in this test inserts
    // them.
    init_database(db.url(), "demo");
    const std::string script =
        std::string("bash ") + OBJV_PG_ROLES_SCRIPT + " '" + db.url() + "' >/dev/null";
    ASSERT_EQ(std::system(script.c_str()), 0);
    ASSERT_EQ(std::system(script.c_str()), 0) << "running it again must work too";

    auto shell = open_session(as_user(db.url(), "objvenda_leitura"));
    long long n = 0;
    for (const char* table : {"FILIAL", "LOJA", "PRODUTO"}) {
        SCOPED_TRACE(table);
        *shell << "SELECT COUNT(*) FROM " << table, soci::into(n);
        EXPECT_GT(n, 0);
    }
    // Each statement has to be valid apart from its rights: PostgreSQL reports an unknown table or
    // column with another message, and refused() would then return false.
    const char* refused_to_shells[] = {
        "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
        " VALUES ('0001', '1', '2026-06-01', 1)",
        "UPDATE METAVNDLOJA SET VRMETAVNDLOJ = 0",
        "DELETE FROM METAVNDPRODLOJA",
        "UPDATE LOJA SET NMLOJA = 'x'",
        "SELECT COUNT(*) FROM METAVNDLOJA",
        "SELECT COUNT(*) FROM USUARIO",
        "SELECT COUNT(*) FROM SESSAOUSUARIO",
        "CREATE TABLE X (A integer)",
    };
    for (const char* statement : refused_to_shells)
        EXPECT_TRUE(refused(*shell, statement)) << statement;

    // Every table the schema has, whichever version added it, is the server's to write.
    auto owner = open_session(db.url());
    // SOCI fills the vector in one fetch and shrinks it to the rows found, so its starting size of
    // 200 is also the most tables this check can see.
    std::vector<std::string> tables(200);
    *owner << "SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"
              " AND tablename <> 'objv_schema_version' ORDER BY tablename",
        soci::into(tables);
    // Without this, an empty or short list would let the loop below pass having checked little.
    ASSERT_GT(tables.size(), 20u);
    for (const std::string& table : tables) {
        // The CASE turns PostgreSQL's boolean into an integer that fits the int bound here.
        int writes = 0;
        *owner << "SELECT CASE WHEN has_table_privilege('objvenda_servidor', :T, 'INSERT')"
                  " THEN 1 ELSE 0 END",
            soci::use(table, "T"), soci::into(writes);
        EXPECT_EQ(writes, 1) << "the server cannot write " << table;
    }

    // The server runs as its role: a write goes through, audit row included.
    ServerOptions o;
    o.db = as_user(db.url(), "objvenda_servidor");
    // The schema already exists, and this role may not create tables, as the last check shows.
    o.init = false;
    Server server(o);
    RpcClient client(server.host(), server.port());
    // An insert has no old row, hence the empty braces; the new row's values follow the order of
    // the fields above.
    const wire::ChangeSet insert{
        {{"CDFILIAL", wire::FieldType::String, 4},
         {"CDLOJA", wire::FieldType::String, 10},
         {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
         {"VRMETAVNDLOJ", wire::FieldType::Float, 0}},
        {{wire::Change::Op::Insert, {}, {"0001", "1", *wire::parse_iso_date("2026-06-01"), 5.0}}}};
    const wire::RpcResponse r = client.call("SetObjVenda", {wire::to_json(insert)});
    EXPECT_TRUE(r.ok()) << r.error->message;
    auto writer = open_session(o.db);
    *writer << "SELECT COUNT(*) FROM AUDITMETAVND", soci::into(n);
    EXPECT_EQ(n, 1);
    // The count just above read this table on the same session, so the refusal concerns the
    // deletion and not access as a whole.
    EXPECT_TRUE(refused(*writer, "DELETE FROM AUDITMETAVND"));
    EXPECT_TRUE(refused(*writer, "CREATE TABLE X (A integer)"));
}

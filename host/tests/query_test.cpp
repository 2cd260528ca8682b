// The multi-dialect query on a real database: the screens' own texts, parameters always bound
// (a cleared one as null, a quote never reaching the SQL), rows read as texts.
#include "objv/host/process_scope.hpp"
#include "objv/host/query.hpp"
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/toolkit/errors.hpp"
#include "objv/toolkit/form.hpp"
#include "support/exec_sql.hpp"
#include "support/test_database.hpp"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace objv::host {
namespace {

namespace srv = objv::server;
using testing::exec_sql;

// Texts of the tests' own, of the shapes the screens use (a null parameter that stands for any
// value, a list matched by position in a text, a concatenated key); the screens' own texts run in
// the module's lookup tests.
const char* const filial_sql =
    "SELECT F.CDFILIAL, F.NMFILIAL FROM FILIAL F WHERE F.CDFILIAL = NVL(:P_CDFILIAL, F.CDFILIAL)"
    " ORDER BY F.CDFILIAL";
// A null store lists all stores of the branch, since NVL turns the test into L.CDLOJA = L.CDLOJA.
// A null branch matches nothing, because a comparison with null is not true.
const char* const loja_sql = "SELECT L.CDLOJA, L.NMLOJA FROM LOJA L WHERE L.CDFILIAL = :P_CDFILIAL"
                             " AND L.CDLOJA = NVL(:P_CDLOJA, L.CDLOJA) ORDER BY L.CDLOJA";
// Each filter is skipped when its flag is 'T'. Otherwise INSTR looks for the row's code inside the
// list given: branch 0001 and store 02 make 000102, found in "000102;000207" at position 1.
const char* const loja_destino_sql =
    "SELECT L.CDFILIAL || L.CDLOJA AS CODIGO, L.NMLOJA FROM LOJA L"
    " WHERE (:P_TCDFILIAL = 'T' OR INSTR(:P_CDFILIAL, L.CDFILIAL) > 0)"
    " AND (:P_TCODIGO = 'T' OR INSTR(:P_CODIGO, L.CDFILIAL || L.CDLOJA) > 0)"
    " ORDER BY L.CDFILIAL, L.CDLOJA";

// Runs each test on every engine named at the INSTANTIATE line, with three branches and three
// stores. Branch 0003 has no store. The preparation is in SetUp because FAIL and GTEST_SKIP cannot
// be used in a constructor.
class Query : public ::testing::TestWithParam<srv::EngineKind> {
protected:
    void SetUp() override {
        // A developer without the database gets a skip; in CI its absence is a failure, so that
        // the tests cannot drop out unnoticed.
        if (!db.available()) {
            if (srv::testing::running_in_ci())
                FAIL() << db.unavailable_reason();
            GTEST_SKIP() << db.unavailable_reason();
        }
        srv::init_database(db.url(), "");
        auto session = srv::open_session(db.url());
        auto& sql = *session;
        exec_sql(sql, "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Centro')");
        exec_sql(sql, "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0002', 'Norte')");
        exec_sql(sql, "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0003', 'Sul')");
        exec_sql(
            sql,
            "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '01', 'Loja Centro')");
        exec_sql(sql,
                 "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '02', 'Loja Praça')");
        exec_sql(sql,
                 "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0002', '07', 'Loja Norte')");
        // No dialect is chosen, so the engine's own one applies: SQLite on SQLite and PostgreSQL
        // on PostgreSQL. The session is handed over here and later reached through sql().
        scope.attach_database(std::move(session), dialect_on_engine(std::nullopt, GetParam()));
        qryFilial.SQL = qryFilial.SQL_ORACLE = filial_sql;
        qryFilial.Query().add_field("CDFILIAL", wire::FieldType::String, 4);
        qryFilial.Query().add_field("NMFILIAL", wire::FieldType::String, 30);
        qryLoja.SQL = qryLoja.SQL_ORACLE = loja_sql;
        qryLoja.Query().add_field("CDLOJA", wire::FieldType::String, 10);
        qryLoja.Query().add_field("NMLOJA", wire::FieldType::String, 50);
    }

    // The session the queries themselves use, so what a test inserts here is visible to them.
    soci::session& sql() { return dtmDBGeral().session(); }

    // Column `field` of every row, in order.
    static std::vector<std::string> column(TADOIBQuery& q, const std::string& field) {
        std::vector<std::string> out;
        auto& rs = q.Query();
        // Goes back to the first row, so several columns can be read one after another from the
        // same open query.
        for (rs.first(); !rs.eof(); rs.next())
            out.push_back(rs.field(field).as_string());
        return out;
    }
    // Closes first so that the text runs again with the parameters as they now stand; rows already
    // read would not show a new value.
    static std::vector<std::string> reopen(TADOIBQuery& q, const std::string& field) {
        q.Close();
        q.Open();
        return column(q, field);
    }

    // Destruction runs from the last member to the first: the form with its queries, then the
    // scope with the shared session, then the database.
    srv::testing::TestDatabase db{GetParam()};
    ProcessScope scope; // the shared database, detached before the test's database goes
    tk::Form form{"frmTeste", "TfrmTeste"};
    TADOIBQuery& qryFilial = form.add<TADOIBQuery>("qryFilial");
    TADOIBQuery& qryLoja = form.add<TADOIBQuery>("qryLoja");
};

using Rows = std::vector<std::string>;

TEST_P(Query, BranchTextListsAllWithANullParameterAndOneWithACode) {
    // Null makes the condition F.CDFILIAL = F.CDFILIAL, which holds for all three branches.
    qryFilial.ParamByName("P_CDFILIAL").Clear();
    EXPECT_EQ(reopen(qryFilial, "CDFILIAL"), (Rows{"0001", "0002", "0003"}));
    EXPECT_EQ(column(qryFilial, "NMFILIAL"), (Rows{"Centro", "Norte", "Sul"}));

    qryFilial.ParamByName("P_CDFILIAL") = "0002";
    EXPECT_EQ(reopen(qryFilial, "NMFILIAL"), Rows{"Norte"});
    EXPECT_FALSE(qryFilial.IsEmpty());

    // An unknown code is not an error: the query opens with no rows.
    qryFilial.ParamByName("P_CDFILIAL") = "0009";
    EXPECT_EQ(reopen(qryFilial, "CDFILIAL"), Rows{});
    EXPECT_TRUE(qryFilial.IsEmpty());

    qryFilial.ParamByName("P_CDFILIAL").Clear(); // cleared after a value: null again
    EXPECT_EQ(reopen(qryFilial, "CDFILIAL").size(), 3u);
}

TEST_P(Query, StoreTextFindsStoresOfTheBranchOnly) {
    qryLoja.ParamByName("P_CDFILIAL") = "0001";
    qryLoja.ParamByName("P_CDLOJA").Clear();
    EXPECT_EQ(reopen(qryLoja, "CDLOJA"), (Rows{"01", "02"}));
    EXPECT_EQ(column(qryLoja, "NMLOJA"), (Rows{"Loja Centro", "Loja Praça"}));

    // The branch stays 0001 from above, since reopening keeps the parameters already given.
    qryLoja.ParamByName("P_CDLOJA") = "02";
    EXPECT_EQ(reopen(qryLoja, "NMLOJA"), Rows{"Loja Praça"});

    qryLoja.ParamByName("P_CDLOJA") = "07"; // a store of another branch
    EXPECT_EQ(reopen(qryLoja, "CDLOJA"), Rows{});

    // A never-set parameter is null too: no branch, no store.
    TADOIBQuery& fresh = form.add<TADOIBQuery>("qryLojaNova");
    // Nothing is given to ParamByName on this query, so both markers go to the database as null.
    fresh.SQL = loja_sql;
    fresh.Open();
    EXPECT_TRUE(fresh.IsEmpty());
}

TEST_P(Query, AQuoteInAValueCannotChangeTheStatement) {
    // Pasted into the text, these would widen the condition, end the statement early or break its
    // syntax. Bound as values, they are merely codes that no row has.
    const char* values[] = {"0001' OR '1'='1", "x'); DELETE FROM LOJA; --", "'", "0001'--"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        qryFilial.ParamByName("P_CDFILIAL") = v;
        EXPECT_EQ(reopen(qryFilial, "CDFILIAL"), Rows{});
        qryLoja.ParamByName("P_CDFILIAL") = "0001";
        qryLoja.ParamByName("P_CDLOJA") = v;
        EXPECT_EQ(reopen(qryLoja, "CDLOJA"), Rows{});
    }
    // Three is the number of stores inserted in SetUp, so the DELETE among the values did not run.
    TADOIBQuery& count = form.add<TADOIBQuery>("qryContaLojas");
    count.SQL = "SELECT COUNT(*) AS TOTAL FROM LOJA";
    count.Open();
    EXPECT_EQ(count.Query().field("TOTAL").as_string(), "3");

    // A stored quote is found by its own text.
    exec_sql(sql(), "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('O''BR', 'D''Ávila')");
    qryFilial.ParamByName("P_CDFILIAL") = "O'BR";
    EXPECT_EQ(reopen(qryFilial, "NMFILIAL"), Rows{"D'Ávila"});
}

TEST_P(Query, EveryUseOfANameGetsItsValueAndExpressionsComeAsText) {
    TADOIBQuery& q = form.add<TADOIBQuery>("qryDuasVezes");
    // With 0002 in both places only 0002 passes. Were the second use left null, 0003 would come
    // too; were the first, 0001 would.
    q.SQL = "SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL >= NVL(:P_COD,CDFILIAL) AND CDFILIAL <= "
            "NVL(:P_COD,CDFILIAL) ORDER BY CDFILIAL";
    q.ParamByName("P_COD") = "0002";
    EXPECT_EQ(reopen(q, "CDFILIAL"), Rows{"0002"});

    TADOIBQuery& destino = form.add<TADOIBQuery>("qryLojaDestino");
    destino.SQL = loja_destino_sql;
    // The 'T' lets any branch through. P_TCODIGO is not set, so it is null and its test is not
    // true, which leaves the list in P_CODIGO to decide: 000101 is not in it.
    destino.ParamByName("P_TCDFILIAL") = "T";
    destino.ParamByName("P_CODIGO") = "000102;000207";
    EXPECT_EQ(reopen(destino, "CODIGO"), (Rows{"000102", "000207"}));
    EXPECT_EQ(column(destino, "NMLOJA"), (Rows{"Loja Praça", "Loja Norte"}));
    // The roles are swapped: all store codes pass, whatever P_CODIGO still holds, and the branch
    // list decides. Only store 07 belongs to 0002.
    destino.ParamByName("P_TCODIGO") = "T";
    destino.ParamByName("P_TCDFILIAL").Clear();
    destino.ParamByName("P_CDFILIAL") = "0002";
    EXPECT_EQ(reopen(destino, "CODIGO"), Rows{"000207"});

    TADOIBQuery& count = form.add<TADOIBQuery>("qryConta");
    count.SQL = "SELECT COUNT(*) AS TOTAL, MAX(CDFILIAL) AS MAIOR FROM LOJA";
    count.Open();
    ASSERT_EQ(count.Query().fields().size(), 2u); // no declared fields: the columns, as texts
    // PostgreSQL folds an unquoted alias to lower case, so this also checks that the name reaches
    // the caller in capitals on both engines.
    EXPECT_EQ(count.Query().fields()[0]->name(), "TOTAL");
    // The count is a number in the database but is read as a text when no field was declared for
    // it.
    EXPECT_EQ(count.Query().field("TOTAL").type(), wire::FieldType::String);
    EXPECT_EQ(count.Query().field("TOTAL").as_string(), "3");
    EXPECT_EQ(count.Query().field("MAIOR").as_string(), "0002");
}

TEST_P(Query, DeclaredFieldsKeepTheirOrderAndFixedWidthTextsLoseTheirPadding) {
    // PostgreSQL pads a char(6) value with blanks, so 'AB' comes back as six characters there;
    // SQLite stores it as given. The check on CD below expects "AB" from both.
    exec_sql(sql(), "CREATE TABLE CODIGO_FIXO (CD char(6), NM varchar(20))");
    exec_sql(sql(), "INSERT INTO CODIGO_FIXO (CD, NM) VALUES ('AB', 'primeiro')");
    TADOIBQuery& q = form.add<TADOIBQuery>("qryFixo");
    q.SQL = "SELECT CD, NM FROM CODIGO_FIXO";
    // Declared in the opposite order to the SELECT, so the check on fields()[0] tells the declared
    // order from the order of the columns.
    q.Query().add_field("NM", wire::FieldType::String, 20).set_display_label("Nome");
    q.Query().add_field("CD", wire::FieldType::String, 6);
    q.Open();
    ASSERT_EQ(q.Query().fields().size(), 2u);
    EXPECT_EQ(q.Query().fields()[0]->name(), "NM");
    EXPECT_EQ(q.Query().fields()[0]->display_label(), "Nome");
    EXPECT_EQ(q.Query().field("CD").as_string(), "AB");
    EXPECT_EQ(q.Query().field("NM").as_string(), "primeiro");
}

TEST_P(Query, ADatabaseErrorIsAClearErrorAndLeavesTheQueryClosed) {
    TADOIBQuery& q = form.add<TADOIBQuery>("qryQuebrada");
    q.SQL = "SELECT CDFILIAL FROM TABELA_INEXISTENTE WHERE CDFILIAL = :P_CDFILIAL";
    q.ParamByName("P_CDFILIAL") = "0001";
    try {
        q.Open();
        FAIL() << "the table does not exist";
    } catch (const tk::Error& e) {
        std::string text = e.what();
        // Only the start is compared, because what follows is the engine's own message and differs
        // between the two.
        EXPECT_EQ(text.rfind("Erro ao consultar o banco de dados (qryQuebrada): ", 0), 0u) << text;
        // PostgreSQL messages can span several lines; the text given to the person must fit on
        // one.
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
    // A failed Open must not leave the query looking open with no rows.
    EXPECT_FALSE(q.Active());
}

// The lambda puts the engine's name into the test names, so a failure shows which database it came
// from.
INSTANTIATE_TEST_SUITE_P(Dialects, Query,
                         ::testing::Values(srv::EngineKind::SQLite, srv::EngineKind::PostgreSQL),
                         [](const auto& info) { return srv::testing::engine_name(info.param); });

// For tests about choosing texts and finding markers, which do not depend on the engine. SQLite is
// used without an availability check, so a constructor is enough.
class QueryOnSqlite : public ::testing::Test {
protected:
    QueryOnSqlite() {
        srv::init_database(db.url(), "");
        scope.attach_database(srv::open_session(db.url()), Dialect::SQLite);
    }
    srv::testing::TestDatabase db{srv::EngineKind::SQLite};
    ProcessScope scope;
    tk::Form form{"frmTeste", "TfrmTeste"};
};

TEST_F(QueryOnSqlite, TheConfiguredDialectChoosesTheText) {
    auto& q = form.add<TADOIBQuery>("qryDialeto");
    q.SQL = "SELECT 'padrão' AS ORIGEM";
    q.SQL_ORACLE = "SELECT 'oracle' AS ORIGEM";
    q.SQL_MSSQL = "SELECT 'mssql' AS ORIGEM";
    q.SQL_IB = "SELECT 'interbase' AS ORIGEM";
    struct Case {
        Dialect dialect;
        const char* origin;
    };
    // SQLite and PostgreSQL share the plain SQL text; the other three dialects have a text of
    // their own.
    const Case cases[] = {{Dialect::SQLite, "padrão"},
                          {Dialect::PostgreSQL, "padrão"},
                          {Dialect::Oracle, "oracle"},
                          {Dialect::MSSQL, "mssql"},
                          {Dialect::InterBase, "interbase"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(dialect_name(c.dialect)));
        // The database is SQLite in every round and only the dialect attached with it changes,
        // which works because the four texts are plain SELECTs of a constant. attach takes the
        // session over, so each round opens a new one.
        auto session = srv::open_session(db.url());
        dtmDBGeral().attach(std::move(session), c.dialect);
        q.Close();
        q.Open();
        EXPECT_EQ(q.Query().field("ORIGEM").as_string(), c.origin);
    }
}

TEST_F(QueryOnSqlite, ParametersAreTheTextsMarkersOutsideQuotesAndComments) {
    auto& q = form.add<TADOIBQuery>("qryMarcas");
    // The line break ends the "--" comment, so the marker on the next line counts. This text is
    // only searched for markers and not run.
    q.SQL = "SELECT ':NAO_E' AS A, \":TAMPOUCO\" AS B FROM FILIAL -- :COMENTARIO\n"
            "WHERE CDFILIAL = :P_CDFILIAL /* :OUTRO */";
    q.SQL_IB = "SELECT CDFILIAL FROM FILIAL,PARAM(:P_IB) P_IB";
    EXPECT_NO_THROW(q.ParamByName("P_CDFILIAL"));
    // Markers of SQL_IB are reached through GetIBParams, a separate set from the one ParamByName
    // reads.
    EXPECT_NO_THROW(q.GetIBParams().ParamByName("P_IB"));
    // The first four appear in the text but inside quotes or comments; P_LOJA appears nowhere. All
    // must fail alike, with the name in the error.
    for (const char* absent : {"NAO_E", "TAMPOUCO", "COMENTARIO", "OUTRO", "P_LOJA"}) {
        SCOPED_TRACE(absent);
        try {
            q.ParamByName(absent);
            ADD_FAILURE() << "not a parameter of the texts";
        } catch (const tk::Error& e) {
            EXPECT_NE(std::string(e.what()).find(absent), std::string::npos) << e.what();
        }
    }
    // Texts given after the first look still declare their parameters, keeping given values.
    q.ParamByName("P_CDFILIAL") = "0001";
    // Changing a text makes its new marker available. The value given to P_CDFILIAL just before
    // must survive that, as the last check shows.
    q.SQL_ORACLE = "SELECT 1 FROM FILIAL WHERE CDFILIAL = :P_NOVO";
    EXPECT_NO_THROW(q.ParamByName("P_NOVO"));
    EXPECT_EQ(q.ParamByName("P_CDFILIAL").value(), std::optional<std::string>("0001"));
}

TEST_F(QueryOnSqlite, WithoutADatabaseOrATextOpeningFailsClearly) {
    auto& q = form.add<TADOIBQuery>("qrySemTexto");
    // Only the Oracle text is given while the dialect is SQLite: another dialect's text must not
    // be run in place of the missing one.
    q.SQL_ORACLE = "SELECT 1";
    try {
        q.Open();
        FAIL() << "no text for SQLite";
    } catch (const tk::Error& e) {
        EXPECT_STREQ(e.what(),
                     "A consulta qrySemTexto não tem texto para o banco de dados sqlite.");
    }
    dtmDBGeral().detach();
    // Now there is a text to run, so the missing database is the one reason left to fail.
    q.SQL = "SELECT 1";
    try {
        q.Open();
        FAIL() << "no database";
    } catch (const tk::Error& e) {
        EXPECT_STREQ(e.what(), "Não há conexão com o banco de dados.");
    }
}

} // namespace
} // namespace objv::host

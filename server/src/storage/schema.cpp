#include "storage/schema.hpp"

#include "storage/schema_texts.hpp"
#include "storage/sql.hpp"

#include <stdexcept>
#include <string>

namespace objv::server {

namespace {

// Types are written so that every engine reads them: SQLite gives "varchar" text affinity,
// "double precision" real affinity and keeps dates as "YYYY-MM-DD" texts in "date" columns.
constexpr const char* tables[] = {
    "CREATE TABLE IF NOT EXISTS FILIAL ("
    " CDFILIAL varchar(4) NOT NULL PRIMARY KEY,"
    " NMFILIAL varchar(30))",

    "CREATE TABLE IF NOT EXISTS LOJA ("
    " CDFILIAL varchar(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " CDLOJA varchar(10) NOT NULL,"
    " NMLOJA varchar(50),"
    " PRIMARY KEY (CDFILIAL, CDLOJA))",

    "CREATE TABLE IF NOT EXISTS PRODUTO ("
    " CDPRODUTO varchar(10) NOT NULL PRIMARY KEY,"
    " CDARVPROD varchar(20),"
    " NMPRODUTO varchar(50),"
    " CDNVPRODUTO varchar(1))",

    "CREATE TABLE IF NOT EXISTS METAVNDLOJA ("
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTMETAVNDLOJ date NOT NULL,"
    " VRMETAVNDLOJ double precision,"
    " PRIMARY KEY (CDFILIAL, CDLOJA, DTMETAVNDLOJ),"
    " FOREIGN KEY (CDFILIAL, CDLOJA) REFERENCES LOJA (CDFILIAL, CDLOJA))",

    "CREATE TABLE IF NOT EXISTS METAVNDPRODLOJA ("
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTMETAVNDLOJ date NOT NULL,"
    " CDPRODUTO varchar(10) NOT NULL REFERENCES PRODUTO (CDPRODUTO),"
    " QTOBJPRODVENDA double precision,"
    " PRIMARY KEY (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO),"
    " FOREIGN KEY (CDFILIAL, CDLOJA) REFERENCES LOJA (CDFILIAL, CDLOJA))",

    // Users of a server with sign-in: the role, the Argon2id hash of the password, and whether
    // the user may still sign in ('S') or was disabled ('N').
    "CREATE TABLE IF NOT EXISTS USUARIO ("
    " CDUSUARIO varchar(30) NOT NULL PRIMARY KEY,"
    " CDPERFIL varchar(13) NOT NULL,"
    " DSHASHSENHA varchar(128) NOT NULL,"
    " IDATIVO varchar(1) NOT NULL)",

    "CREATE TABLE IF NOT EXISTS USUARIOFILIAL ("
    " CDUSUARIO varchar(30) NOT NULL REFERENCES USUARIO (CDUSUARIO),"
    " CDFILIAL varchar(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " PRIMARY KEY (CDUSUARIO, CDFILIAL))",

    // Sessions by the digest of their token (the token itself is never stored); times are
    // seconds since 1970 UTC, so that every server reads them alike. NRLIMITEOCIO is the idle
    // limit in seconds of the server that opened the session (null: opened before version 4).
    "CREATE TABLE IF NOT EXISTS SESSAOUSUARIO ("
    " CDSESSAO varchar(64) NOT NULL PRIMARY KEY,"
    " CDUSUARIO varchar(30) NOT NULL REFERENCES USUARIO (CDUSUARIO),"
    " NRCRIACAO bigint NOT NULL,"
    " NRULTACESSO bigint NOT NULL,"
    " NRLIMITEOCIO bigint)",

    // A transfer as a batch: its origin and periods, the destination stores and the origin
    // days as written (shifted, with their values). The rows written are every store times
    // every day, so keeping the batch costs a store and a day list, not a copy of the rows.
    "CREATE TABLE IF NOT EXISTS LOTETRANSF ("
    " NRLOTE varchar(32) NOT NULL PRIMARY KEY,"
    " DTLOTE varchar(19) NOT NULL,"
    " CDUSUARIO varchar(30),"
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTINIORIG date NOT NULL,"
    " DTFIMORIG date NOT NULL,"
    " DTINIDEST date NOT NULL,"
    " DTFIMDEST date NOT NULL,"
    " QTREGISTROS bigint NOT NULL,"
    " DTDESFEITO varchar(19))",

    "CREATE TABLE IF NOT EXISTS LOTETRANSFLOJA ("
    " NRLOTE varchar(32) NOT NULL REFERENCES LOTETRANSF (NRLOTE),"
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " PRIMARY KEY (NRLOTE, CDFILIAL, CDLOJA))",

    "CREATE TABLE IF NOT EXISTS LOTETRANSFDIA ("
    " NRLOTE varchar(32) NOT NULL REFERENCES LOTETRANSF (NRLOTE),"
    " DTMETAVNDLOJ date NOT NULL,"
    " VRMETAVNDLOJ double precision,"
    " PRIMARY KEY (NRLOTE, DTMETAVNDLOJ))",

    // A plan or an import as a batch: the store-months it wrote to (each with the days of the
    // month it may have written, bit d-1 for day d) and what those days held before it. Undoing
    // it puts back exactly that (QTREGISTROS rows written, QTMANTIDOS left as they were), so
    // keeping it costs a store list and the rows it replaced, not a copy of the rows it wrote.
    // NRAUDIT is the batch's own audit row: whatever has a higher one came later.
    "CREATE TABLE IF NOT EXISTS LOTEMETA ("
    " NRLOTE varchar(32) NOT NULL PRIMARY KEY,"
    " DTLOTE varchar(19) NOT NULL,"
    " CDUSUARIO varchar(30),"
    " NMMETODO varchar(40) NOT NULL,"
    " QTREGISTROS bigint NOT NULL,"
    " QTMANTIDOS bigint NOT NULL,"
    " NRAUDIT bigint NOT NULL,"
    " DTDESFEITO varchar(19))",

    "CREATE TABLE IF NOT EXISTS LOTEMETAMES ("
    " NRLOTE varchar(32) NOT NULL REFERENCES LOTEMETA (NRLOTE),"
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTINICIO date NOT NULL,"
    " DTFIM date NOT NULL,"
    " NRDIAS bigint NOT NULL,"
    " PRIMARY KEY (NRLOTE, CDFILIAL, CDLOJA, DTINICIO))",

    "CREATE TABLE IF NOT EXISTS LOTEMETAANT ("
    " NRLOTE varchar(32) NOT NULL REFERENCES LOTEMETA (NRLOTE),"
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTMETAVNDLOJ date NOT NULL,"
    " VRMETAVNDLOJ double precision,"
    " PRIMARY KEY (NRLOTE, CDFILIAL, CDLOJA, DTMETAVNDLOJ))",

    // What a store actually sold on a day (value and number of sales receipts), as the point
    // of sale or the ERP last sent it: a day sent again replaces the row. NRCARGA names the
    // load that wrote it.
    "CREATE TABLE IF NOT EXISTS VNDREALLOJA ("
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTVNDREAL date NOT NULL,"
    " VRVNDREAL double precision NOT NULL,"
    " QTCUPOM bigint,"
    " NRCARGA varchar(32),"
    " PRIMARY KEY (CDFILIAL, CDLOJA, DTVNDREAL),"
    " FOREIGN KEY (CDFILIAL, CDLOJA) REFERENCES LOJA (CDFILIAL, CDLOJA))",

    // The quantity of a product a store sold in a month so far (DTVNDREAL is the month's first
    // day, as DTMETAVNDLOJ of the product targets): a new figure replaces the old one.
    "CREATE TABLE IF NOT EXISTS VNDREALPRODLOJA ("
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTVNDREAL date NOT NULL,"
    " CDPRODUTO varchar(10) NOT NULL REFERENCES PRODUTO (CDPRODUTO),"
    " QTVNDREAL double precision NOT NULL,"
    " NRCARGA varchar(32),"
    " PRIMARY KEY (CDFILIAL, CDLOJA, DTVNDREAL, CDPRODUTO),"
    " FOREIGN KEY (CDFILIAL, CDLOJA) REFERENCES LOJA (CDFILIAL, CDLOJA))",

    // Each load of actual sales: who, when, from where (the method, route or command and the
    // file's name) and how many store-days and product-months it wrote.
    "CREATE TABLE IF NOT EXISTS CARGAVNDREAL ("
    " NRCARGA varchar(32) NOT NULL PRIMARY KEY,"
    " DTCARGA varchar(19) NOT NULL,"
    " CDUSUARIO varchar(30),"
    " NMORIGEM varchar(40) NOT NULL,"
    " DSARQUIVO varchar(260),"
    " QTDIAS bigint NOT NULL,"
    " QTPRODUTOS bigint NOT NULL)",

    // Regions group branches for planning top-down (FILIAL is kept as it is); a branch is in
    // at most one region, so that a chain's total shared out by region counts each once.
    "CREATE TABLE IF NOT EXISTS REGIAO ("
    " CDREGIAO varchar(10) NOT NULL PRIMARY KEY,"
    " NMREGIAO varchar(50) NOT NULL)",

    "CREATE TABLE IF NOT EXISTS REGIAOFILIAL ("
    " CDFILIAL varchar(4) NOT NULL PRIMARY KEY REFERENCES FILIAL (CDFILIAL),"
    " CDREGIAO varchar(10) NOT NULL REFERENCES REGIAO (CDREGIAO))",

    // Events that move a branch's or a store's sales over a date range (local holidays,
    // closings, promotions, paydays): PCEFEITO per cent, -100 = closed. CDLOJA null: every store
    // of the branch. The planning methods and the forecast apply them; events on one day multiply.
    "CREATE TABLE IF NOT EXISTS EVENTOVND ("
    " CDEVENTO varchar(32) NOT NULL PRIMARY KEY,"
    " CDFILIAL varchar(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " CDLOJA varchar(10),"
    " DTINICIO date NOT NULL,"
    " DTFIM date NOT NULL,"
    " PCEFEITO double precision NOT NULL,"
    " DSEVENTO varchar(60) NOT NULL)",

    // A branch's month once approved: "A" (approved, its targets locked) or "E" (reopened), who
    // approved it and when, and when its original plan was kept. A month without a row was
    // never approved. DTFIMMES, its last day, spares every lock check date arithmetic.
    "CREATE TABLE IF NOT EXISTS APROVMES ("
    " CDFILIAL varchar(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " DTMES date NOT NULL,"
    " DTFIMMES date NOT NULL,"
    " CDSITUACAO varchar(1) NOT NULL,"
    " CDUSUARIO varchar(30),"
    " DTAPROVACAO varchar(19),"
    " DTORIGINAL varchar(19),"
    " PRIMARY KEY (CDFILIAL, DTMES))",

    // Each approval and reopening of a branch's month, numbered within the month, with the
    // reason given for a reopening.
    "CREATE TABLE IF NOT EXISTS APROVMESHIST ("
    " CDFILIAL varchar(4) NOT NULL,"
    " DTMES date NOT NULL,"
    " NREVENTO bigint NOT NULL,"
    " DTEVENTO varchar(19) NOT NULL,"
    " CDUSUARIO varchar(30),"
    " CDOPERACAO varchar(1) NOT NULL,"
    " DSMOTIVO varchar(200),"
    " PRIMARY KEY (CDFILIAL, DTMES, NREVENTO))",

    // The original plan: the daily and product targets of a month as they were when it was
    // approved, kept after a reopening.
    "CREATE TABLE IF NOT EXISTS METAVNDLOJAORIG ("
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTMETAVNDLOJ date NOT NULL,"
    " VRMETAVNDLOJ double precision,"
    " PRIMARY KEY (CDFILIAL, CDLOJA, DTMETAVNDLOJ))",

    "CREATE TABLE IF NOT EXISTS METAVNDPRODLOJAORIG ("
    " CDFILIAL varchar(4) NOT NULL,"
    " CDLOJA varchar(10) NOT NULL,"
    " DTMETAVNDLOJ date NOT NULL,"
    " CDPRODUTO varchar(10) NOT NULL,"
    " QTOBJPRODVENDA double precision,"
    " PRIMARY KEY (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO))",
};

// Columns added to tables of an older schema (CREATE TABLE IF NOT EXISTS leaves those as they
// were). "ALTER TABLE T ADD C type" reads alike on every engine.
constexpr AddedColumn added_columns[] = {
    {"SESSAOUSUARIO", "NRLIMITEOCIO", "bigint"},
};

// The audit trail: one row per stored change, numbered in the order of the changes. A
// transfer is one row naming its batch (origin branch and store, first origin day).
constexpr const char* audit_columns = " DTAUDIT varchar(19) NOT NULL,"
                                      " CDUSUARIO varchar(30),"
                                      " NMMETODO varchar(40) NOT NULL,"
                                      " CDOPERACAO varchar(1) NOT NULL,"
                                      " CDFILIAL varchar(4),"
                                      " CDLOJA varchar(10),"
                                      " DTMETAVNDLOJ date,"
                                      " CDPRODUTO varchar(10),"
                                      " VRANTERIOR double precision,"
                                      " VRNOVO double precision,"
                                      " NRLOTE varchar(32))";

constexpr const char* audit_indexes[] = {
    "CREATE INDEX IF NOT EXISTS AUDITMETAVND_LOJA ON AUDITMETAVND (CDFILIAL, CDLOJA, DTMETAVNDLOJ)",
    // The rows that name a batch, found from the batch; the rows of single changes (most of
    // them) are left out, so that writing one costs nothing here.
    ("CREATE INDEX IF NOT EXISTS AUDITMETAVND_LOTE ON AUDITMETAVND (NRLOTE)"
     " WHERE NRLOTE IS NOT NULL"),
    // A store's history finds the plans and imports that wrote to it.
    "CREATE INDEX IF NOT EXISTS LOTEMETAMES_LOJA ON LOTEMETAMES (CDFILIAL, CDLOJA, DTINICIO)",
};

constexpr const char* version_table =
    "CREATE TABLE IF NOT EXISTS OBJV_SCHEMA_VERSION (VERSION integer NOT NULL)";

} // namespace

void create_schema(Connection& c) {
    c.engine().create_schema(c, SchemaTexts{tables, added_columns, audit_columns, audit_indexes,
                                            schema_version_current});
}

void store_schema_version(Connection& c, int version) {
    c.sql() << version_table;
    const int stored =
        static_cast<int>(c.fetch_count("SELECT MAX(VERSION) FROM OBJV_SCHEMA_VERSION", Params()));
    if (stored > version)
        throw std::runtime_error("O banco de dados está na versão " + std::to_string(stored) +
                                 " do esquema; este servidor conhece a versão " +
                                 std::to_string(version));
    if (stored == 0)
        c.execute("INSERT INTO OBJV_SCHEMA_VERSION (VERSION) VALUES (:V)",
                  Params().integer("V", version));
    else if (stored < version)
        c.execute("UPDATE OBJV_SCHEMA_VERSION SET VERSION = :V", Params().integer("V", version));
}

int schema_version(Connection& c) {
    try {
        return static_cast<int>(
            c.fetch_count("SELECT MAX(VERSION) FROM OBJV_SCHEMA_VERSION", Params()));
    } catch (const soci::soci_error&) {
        return 0; // no version table: the schema was never created
    }
}

void require_schema(Connection& c) {
    int version = schema_version(c);
    if (version == schema_version_current)
        return;
    if (version == 0)
        throw std::runtime_error("O banco de dados não tem as tabelas do objvenda; "
                                 "crie-as com objvenda-server --init");
    throw std::runtime_error("O banco de dados está na versão " + std::to_string(version) +
                             " do esquema; este servidor conhece a versão " +
                             std::to_string(schema_version_current));
}

} // namespace objv::server

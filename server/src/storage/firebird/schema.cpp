#include "storage/firebird/schema.hpp"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace objv::server {

namespace {

constexpr std::string_view create_prefix = "CREATE TABLE IF NOT EXISTS ";

// The helper objects of the InterBase-dialect query texts. Texts are UTF-8 and up to 8191
// characters, Firebird's longest UTF-8 VARCHAR: lists of codes fit.
//  PARAM(:P): a selectable procedure of one row whose column PARAM is the value, null or not;
//    the texts join it to compare a column with a value that may be null.
//  NVLSTR(a, b): a unless null, else b.
//  INSTR(a, b): where b starts inside a (1 for the first character), 0 when it does not occur,
//    null when either is null, as the other dialects' INSTR.
//  OBJV_ITENS(:LISTA): one row per element of a list of codes joined by ";" (the server's
//    own list parameter, of any length); an element longer than 100 characters matches no code
//    and is left out.
constexpr const char* helpers[] = {
    "CREATE OR ALTER PROCEDURE PARAM (P VARCHAR(8191)) RETURNS (PARAM VARCHAR(8191)) AS"
    " BEGIN PARAM = P; SUSPEND; END",

    "CREATE OR ALTER FUNCTION NVLSTR (A VARCHAR(8191), B VARCHAR(8191)) RETURNS VARCHAR(8191) AS"
    " BEGIN RETURN COALESCE(A, B); END",

    "CREATE OR ALTER FUNCTION INSTR (A VARCHAR(8191), B VARCHAR(8191)) RETURNS INTEGER AS"
    " BEGIN RETURN POSITION(B IN A); END",

    // The list is a text BLOB, so that it has no length limit (the server binds a long one as a
    // BLOB, a short one converts). It is read in pieces of 4,000 characters; the part of an
    // element a piece cuts off is carried into the next one, cut to 101 characters so that an
    // element too long stays too long.
    "CREATE OR ALTER PROCEDURE OBJV_ITENS (LISTA BLOB SUB_TYPE TEXT CHARACTER SET UTF8)"
    " RETURNS (ITEM VARCHAR(100)) AS"
    " DECLARE P INTEGER = 1; DECLARE N INTEGER; DECLARE T VARCHAR(4101) = '';"
    " DECLARE I INTEGER; DECLARE J INTEGER; DECLARE M INTEGER;"
    " BEGIN"
    "  IF (LISTA IS NULL) THEN EXIT;"
    "  N = CHAR_LENGTH(LISTA);"
    "  WHILE (P <= N) DO BEGIN"
    "   T = T || SUBSTRING(LISTA FROM P FOR 4000);"
    "   P = P + 4000;"
    "   M = CHAR_LENGTH(T);"
    "   I = 1;"
    "   WHILE (I <= M) DO BEGIN"
    "    J = POSITION(';', T, I);"
    "    IF (J = 0 AND P <= N) THEN LEAVE;"
    "    IF (J = 0) THEN J = M + 1;"
    "    IF (J > I AND J - I <= 100) THEN BEGIN"
    "     ITEM = SUBSTRING(T FROM I FOR J - I); SUSPEND;"
    "    END"
    "    I = J + 1;"
    "   END"
    "   T = CASE WHEN I <= M THEN SUBSTRING(T FROM I FOR 101) ELSE '' END;"
    "  END"
    " END",
};

struct Index {
    const char* name;
    const char* text;
};

// The product search reads a prefix of the tree code as one range of this index; UTF-8's
// default collation compares by code point, as the other backends are made to.
constexpr Index indexes[] = {
    {"AUDITMETAVND_LOJA",
     "CREATE INDEX AUDITMETAVND_LOJA ON AUDITMETAVND (CDFILIAL, CDLOJA, DTMETAVNDLOJ)"},
    {"AUDITMETAVND_LOTE", "CREATE INDEX AUDITMETAVND_LOTE ON AUDITMETAVND (NRLOTE)"},
    {"LOTEMETAMES_LOJA",
     "CREATE INDEX LOTEMETAMES_LOJA ON LOTEMETAMES (CDFILIAL, CDLOJA, DTINICIO)"},
    {"PRODUTO_ARVORE", "CREATE INDEX PRODUTO_ARVORE ON PRODUTO (CDARVPROD, CDPRODUTO)"},
    {"PRODUTO_NIVEL", "CREATE INDEX PRODUTO_NIVEL ON PRODUTO (CDNVPRODUTO)"},
};

// One row that transfers and plans update first: it makes them wait for each other (see
// lock_daily_targets).
constexpr const char* lock_table = "CREATE TABLE OBJV_TRAVA (CDTRAVA integer NOT NULL PRIMARY KEY,"
                                   " NRTRAVA bigint NOT NULL)";

bool exists(soci::session& sql, const char* catalogue, const char* column,
            const std::string& name) {
    int n = 0;
    sql << std::string("SELECT COUNT(*) FROM ") + catalogue + " WHERE " + column +
               " = CAST(:N AS VARCHAR(63))",
        soci::use(name, "N"), soci::into(n);
    return n > 0;
}

bool has_column(soci::session& sql, const AddedColumn& a) {
    int n = 0;
    const std::string table = a.table, column = a.column;
    sql << "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = CAST(:T AS"
           " VARCHAR(63)) AND RDB$FIELD_NAME = CAST(:C AS VARCHAR(63))",
        soci::use(table, "T"), soci::use(column, "C"), soci::into(n);
    return n > 0;
}

void run_once(soci::session& sql, std::span<const char* const> tables,
              std::span<const AddedColumn> added, const char* audit_columns, int version) {
    // Tables first, committed: Firebird makes new tables usable only once their creation is.
    for (const char* text : tables) {
        std::string_view t(text);
        if (t.substr(0, create_prefix.size()) != create_prefix)
            throw std::logic_error("texto de tabela inesperado");
        t.remove_prefix(create_prefix.size());
        const std::string name(t.substr(0, t.find(' ')));
        if (!exists(sql, "RDB$RELATIONS", "RDB$RELATION_NAME", name))
            sql << "CREATE TABLE " + std::string(t);
    }
    for (const AddedColumn& a : added)
        if (!has_column(sql, a))
            sql << std::string("ALTER TABLE ") + a.table + " ADD " + a.column + " " + a.type;
    if (!exists(sql, "RDB$RELATIONS", "RDB$RELATION_NAME", "AUDITMETAVND"))
        sql << std::string("CREATE TABLE AUDITMETAVND (NRAUDIT bigint GENERATED BY DEFAULT AS "
                           "IDENTITY PRIMARY KEY,") +
                   audit_columns;
    if (!exists(sql, "RDB$RELATIONS", "RDB$RELATION_NAME", "OBJV_TRAVA"))
        sql << lock_table;
    if (!exists(sql, "RDB$RELATIONS", "RDB$RELATION_NAME", "OBJV_SCHEMA_VERSION"))
        sql << "CREATE TABLE OBJV_SCHEMA_VERSION (VERSION integer NOT NULL)";
    sql.commit();

    for (const Index& i : indexes)
        if (!exists(sql, "RDB$INDICES", "RDB$INDEX_NAME", i.name))
            sql << i.text;
    for (const char* text : helpers)
        sql << text;
    sql.commit();

    int locks = 0;
    sql << "SELECT COUNT(*) FROM OBJV_TRAVA", soci::into(locks);
    if (locks == 0)
        sql << "INSERT INTO OBJV_TRAVA (CDTRAVA, NRTRAVA) VALUES (1, 0)";
    int stored = 0;
    soci::indicator ind = soci::i_ok;
    sql << "SELECT MAX(VERSION) FROM OBJV_SCHEMA_VERSION", soci::into(stored, ind);
    if (ind == soci::i_null)
        stored = 0;
    if (stored > version)
        throw std::runtime_error("O banco de dados está na versão " + std::to_string(stored) +
                                 " do esquema; este servidor conhece a versão " +
                                 std::to_string(version));
    if (stored == 0)
        sql << "INSERT INTO OBJV_SCHEMA_VERSION (VERSION) VALUES (:V)", soci::use(version, "V");
    else if (stored < version)
        sql << "UPDATE OBJV_SCHEMA_VERSION SET VERSION = :V", soci::use(version, "V");
    sql.commit();
}

} // namespace

void create_firebird_schema(Connection& c, std::span<const char* const> tables,
                            std::span<const AddedColumn> added, const char* audit_columns,
                            int version) {
    soci::session& sql = c.sql();
    // Whatever the connection had open ends first: the catalogue is read afresh.
    sql.commit();
    for (int attempt = 0;; ++attempt) {
        try {
            run_once(sql, tables, added, audit_columns, version);
            return;
        } catch (const soci::soci_error&) {
            sql.rollback();
            // Another process created the same object meanwhile ("unsuccessful metadata
            // update"); the next round finds it in the catalogue.
            if (attempt == 4)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * (attempt + 1)));
        }
    }
}

} // namespace objv::server

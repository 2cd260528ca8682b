// PostgreSQL: the shared server of many application servers, writers side by side.
#include "storage/connection.hpp"
#include "storage/soci_statements.hpp"
#include "storage/standard_sql.hpp"

#include <fmt/format.h>
#include <soci/postgresql/soci-postgresql.h>

namespace objv::server {

namespace {

void prepare_postgresql(soci::session& sql) {
    sql.uppercase_column_names(true);
    // SOCI parses dates in ISO form; a cluster set to another DateStyle would break them.
    sql << "SET datestyle TO 'ISO, YMD'";
    sql << "SET client_encoding TO 'UTF8'";
}

// The screens' default and Oracle query texts call NVL and INSTR; their SQL Server texts call
// ISNULL and CHARINDEX (the text sought first) and join texts with "+". These signatures accept
// every argument type those texts pass; anyelement or (text, text) versions of NVL do not. The
// "+" of two texts is textcat, null when either is, as on SQL Server; CREATE OPERATOR has no
// OR REPLACE form, hence the test of the catalogue.
constexpr const char* lookup_functions[] = {
    "CREATE OR REPLACE FUNCTION NVL(anycompatible, anycompatible) RETURNS anycompatible"
    " LANGUAGE sql IMMUTABLE AS 'SELECT COALESCE($1, $2)'",
    "CREATE OR REPLACE FUNCTION INSTR(text, text) RETURNS integer"
    " LANGUAGE sql IMMUTABLE STRICT AS 'SELECT strpos($1, $2)'",
    "CREATE OR REPLACE FUNCTION ISNULL(anycompatible, anycompatible) RETURNS anycompatible"
    " LANGUAGE sql IMMUTABLE AS 'SELECT COALESCE($1, $2)'",
    "CREATE OR REPLACE FUNCTION CHARINDEX(text, text) RETURNS integer"
    " LANGUAGE sql IMMUTABLE STRICT AS 'SELECT strpos($2, $1)'",
    "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '+'"
    " AND oprleft = 'text'::regtype AND oprright = 'text'::regtype) THEN"
    " CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = textcat); END IF; END$$",
};

// Any constant shared by every objvenda process: it only serialises their schema steps.
constexpr long long schema_lock_key = 6800;

class PostgresqlEngine final : public StandardSql {
public:
    std::string_view name() const override { return "postgresql"; }
    EngineKind kind() const override { return EngineKind::PostgreSQL; }

    // A query parameter of the URL, which libpq reads (postgresql_conninfo).
    std::string url_with_password(const std::string& url,
                                  const std::string& password) const override {
        const char joint = url.find('?') == std::string::npos ? '?' : '&';
        return url + joint + "password=" + password;
    }
    std::string_view soci_backend() const override { return "postgresql"; }
    void open_session(soci::session& sql, const DatabaseUrl& url, SqliteSync) const override {
        sql.open(soci::postgresql, postgresql_conninfo(url.target));
        prepare_postgresql(sql);
    }
    // A pooled session's statements keep their generic plan: every text of the server is a
    // constant with its values bound, whose best plan (a key or range lookup) does not depend
    // on the values, while a custom plan is a planning on every execution, whose cost grows
    // with the table (the planner probes the index for the range's ends). The shells' own
    // sessions keep the default: their texts search with patterns, which a generic plan would
    // serve worse.
    void set_up_pooled(soci::session& sql) const override {
        sql << "SET plan_cache_mode = force_generic_plan";
    }
    std::unique_ptr<EngineStatements> statements(soci::session& sql) const override {
        return std::make_unique<SociStatements>(sql);
    }
    // A mode that excludes every writer of the table, itself included, and no reader (see
    // lock_daily_targets in connection.hpp).
    void lock_daily_targets(Connection& c) const override {
        c.sql() << "LOCK TABLE METAVNDLOJA IN SHARE ROW EXCLUSIVE MODE";
    }
    void share_approval_lock(Connection& c) const override {
        c.command("LOCK TABLE APROVMES IN ROW SHARE MODE");
    }
    void take_approval_lock(Connection& c) const override {
        c.command("LOCK TABLE APROVMES IN EXCLUSIVE MODE");
    }

    std::optional<Violation> violation(const soci::soci_error& e) const override {
        // A key violation has SOCI's category (see violation_of); a missing parent its state.
        auto* p = dynamic_cast<const soci::postgresql_soci_error*>(&e);
        if (p && p->sqlstate() == "23503")
            return Violation::Parent;
        return std::nullopt;
    }

    std::string list_items(std::string_view param) const override {
        return fmt::format("SELECT DISTINCT json_array_elements_text(CAST({} AS json)) AS ITEM",
                           param);
    }
    // PostgreSQL rounds numerics only.
    std::string round_cents(std::string_view expr) const override {
        return fmt::format("CAST(ROUND(CAST({} AS numeric), 2) AS double precision)", expr);
    }
    std::string weekday(std::string_view expr) const override {
        return fmt::format("CAST(EXTRACT(DOW FROM {}) AS integer)", expr);
    }
    std::string by_code_point(std::string_view column) const override {
        return fmt::format("{} COLLATE \"C\"", column);
    }
    // The planner has the table's statistics and needs no hint.
    std::string off_its_index(std::string_view column) const override {
        return std::string(column);
    }
    // A data-modifying WITH runs whether or not the statement reads it.
    std::optional<std::string> with_insert(const std::string& insert,
                                           const std::string& audit) const override {
        return fmt::format("WITH R AS ({}) {}", insert, audit);
    }

protected:
    // The functions the screens' lookup texts call, created once by the schema step of one
    // process at a time: concurrent CREATE OR REPLACE FUNCTION fails with "tuple concurrently
    // updated".
    void before_tables(Connection& c) const override {
        c.fetch_count("SELECT COUNT(*) FROM (SELECT pg_advisory_xact_lock(:KEY)) L",
                      Params().integer("KEY", schema_lock_key));
        for (const char* text : lookup_functions)
            c.sql() << text;
    }
    // The codes compare by code point ("C"), as on SQLite, whatever the database's collation:
    // a prefix is then exactly one range. The index holds every column the search returns or
    // tests.
    const char* product_tree_index() const override {
        return "CREATE INDEX IF NOT EXISTS PRODUTO_ARVORE ON PRODUTO (CDARVPROD COLLATE \"C\","
               " CDPRODUTO COLLATE \"C\") INCLUDE (NMPRODUTO, CDNVPRODUTO)";
    }
};

} // namespace

const Engine& postgresql_engine() {
    static const PostgresqlEngine engine;
    return engine;
}

} // namespace objv::server

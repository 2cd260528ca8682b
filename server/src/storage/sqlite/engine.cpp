// SQLite: the embedded file, one writer at a time, dates kept as "YYYY-MM-DD" texts.
#include "files/private_files.hpp"
#include "storage/connection.hpp"
#include "storage/sqlite/connection.hpp"
#include "storage/standard_sql.hpp"

#include <fmt/format.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <mutex>

namespace objv::server {

namespace {

// NVL(a, b): the Oracle-style fallback the screens' query texts use; SQLite has no such
// function, so each connection gets one.
extern "C" void nvl_function(sqlite_api::sqlite3_context* ctx, int /*argc*/,
                             sqlite_api::sqlite3_value** argv) {
    using namespace sqlite_api;
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// SQLite counts every allocation under one global mutex unless told not to; with a pool of
// connections on many threads that mutex is the bottleneck. Each connection is also used by one
// thread at a time (a pool lease, or a shell's own thread), so the per-connection mutex that
// serialised mode takes around every call, column reads included, guards nothing: multi-thread
// mode drops it. Both can only be set before SQLite is first used in the process, so later
// attempts fail harmlessly and leave SQLite in its safe default.
void configure_sqlite_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite_api::sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite_api::sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

void prepare_sqlite(soci::session& sql, SqliteSync sync) {
    // dynamic_cast cannot be used: the backend type has no exported typeinfo.
    auto* backend = static_cast<soci::sqlite3_session_backend*>(sql.get_backend());
    int rc = sqlite_api::sqlite3_create_function_v2(backend->conn_, "NVL", 2,
                                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                    &nvl_function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw soci::soci_error("não foi possível registrar a função NVL no SQLite");
    // The busy timeout comes first so that the WAL switch waits for other connections.
    sql << "PRAGMA busy_timeout = 10000";
    std::string mode;
    sql << "PRAGMA journal_mode = WAL", soci::into(mode);
    // In WAL mode NORMAL cannot corrupt the file; it only lets a power cut lose the last commits.
    sql << (sync == SqliteSync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    // Off by default in SQLite; the schema relies on them to keep targets tied to stores.
    sql << "PRAGMA foreign_keys = ON";
}

class SqliteEngine final : public StandardSql {
public:
    std::string_view name() const override { return "sqlite"; }
    EngineKind kind() const override { return EngineKind::SQLite; }

    std::string_view soci_backend() const override { return "sqlite3"; }
    void open_session(soci::session& sql, const DatabaseUrl& url, SqliteSync sync) const override {
        configure_sqlite_once();
        // Before SQLite would create it 0644, and its -wal and -shm with it.
        create_sqlite_file("sqlite:" + url.target);
        sql.open(soci::sqlite3, url.target);
        prepare_sqlite(sql, sync);
    }
    void set_up_pooled(soci::session&) const override {}
    std::unique_ptr<EngineStatements> statements(soci::session& sql) const override {
        return std::make_unique<SqliteConnection>(sql);
    }
    bool one_writer_at_a_time() const override { return true; }
    // The write lock at BEGIN: a transaction that reads first and upgrades later can fail at
    // once with SQLITE_BUSY instead of waiting.
    const std::string& begin_write() const override {
        static const std::string begin = "BEGIN IMMEDIATE";
        return begin;
    }
    // The write transaction holds the database's write lock from its BEGIN already.
    void lock_daily_targets(Connection&) const override {}
    void share_approval_lock(Connection&) const override {}
    void take_approval_lock(Connection&) const override {}

    std::optional<Violation> violation(const soci::soci_error& e) const override {
        // SQLite reports no category; its extended result code names the constraint.
        auto* s = dynamic_cast<const soci::sqlite3_soci_error*>(&e);
        if (!s)
            return std::nullopt;
        if (s->result() == SQLITE_CONSTRAINT_FOREIGNKEY)
            return Violation::Parent;
        return (s->result() & 0xff) == SQLITE_CONSTRAINT ? Violation::Key : Violation::None;
    }

    std::string null_safe_equal(std::string_view lhs, std::string_view rhs) const override {
        return fmt::format("{} IS {}", lhs, rhs);
    }
    std::string list_items(std::string_view param) const override {
        return fmt::format("SELECT DISTINCT value AS ITEM FROM json_each({})", param);
    }
    // The texts are the dates already.
    std::string date_items(std::string_view param) const override {
        return fmt::format("SELECT ITEM FROM ({}) X", list_items(param));
    }
    std::string shifted_date(std::string_view column, std::string_view days_param) const override {
        return fmt::format("date(julianday({}) + {})", column, days_param);
    }
    std::string day_in_mask(std::string_view date_column,
                            std::string_view mask_column) const override {
        return fmt::format("(({} >> (CAST(substr({}, 9, 2) AS INTEGER) - 1)) & 1) = 1", mask_column,
                           date_column);
    }
    std::string weekday(std::string_view expr) const override {
        return fmt::format("CAST(strftime('%w', {}) AS integer)", expr);
    }
    bool texts_compare_by_bytes() const override { return true; }

protected:
    // The tables keyed by codes are stored in their primary key's order (WITHOUT ROWID): a
    // month of one store is then one range of one tree instead of an index range plus a table
    // lookup per row.
    std::string table_text(const char* create_table) const override {
        return std::string(create_table) + " WITHOUT ROWID";
    }
    bool has_column(Connection& c, const AddedColumn& a) const override {
        return c.fetch_count("SELECT COUNT(*) FROM pragma_table_info(:T) WHERE upper(name) = :C",
                             Params().text("T", a.table).text("C", a.column)) > 0;
    }
    // The index holds every column the search returns or tests.
    const char* product_tree_index() const override {
        return "CREATE INDEX IF NOT EXISTS PRODUTO_ARVORE ON PRODUTO"
               " (CDARVPROD, CDPRODUTO, NMPRODUTO, CDNVPRODUTO)";
    }
    const char* audit_key() const override { return "INTEGER PRIMARY KEY,"; }
};

} // namespace

const Engine& sqlite_engine() {
    static const SqliteEngine engine;
    return engine;
}

} // namespace objv::server

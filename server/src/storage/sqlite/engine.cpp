// SQLite: the embedded file, one writer at a time, dates kept as "YYYY-MM-DD" texts.
#include "storage/connection.hpp"
#include "storage/sqlite/connection.hpp"
#include "storage/standard_sql.hpp"

#include <fmt/format.h>
#include <soci/sqlite3/soci-sqlite3.h>

namespace objv::server {

namespace {

class SqliteEngine final : public StandardSql {
public:
    std::string_view name() const override { return "sqlite"; }
    EngineKind kind() const override { return EngineKind::SQLite; }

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
};

} // namespace

const Engine& sqlite_engine() {
    static const SqliteEngine engine;
    return engine;
}

} // namespace objv::server

// PostgreSQL: the shared server of many application servers, writers side by side.
#include "storage/connection.hpp"
#include "storage/soci_statements.hpp"
#include "storage/standard_sql.hpp"

#include <fmt/format.h>
#include <soci/postgresql/soci-postgresql.h>

namespace objv::server {

namespace {

class PostgresqlEngine final : public StandardSql {
public:
    std::string_view name() const override { return "postgresql"; }
    EngineKind kind() const override { return EngineKind::PostgreSQL; }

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
};

} // namespace

const Engine& postgresql_engine() {
    static const PostgresqlEngine engine;
    return engine;
}

} // namespace objv::server

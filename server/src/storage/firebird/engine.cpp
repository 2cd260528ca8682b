// Firebird 3: a Firebird server, or its embedded engine on a file; the InterBase line of SQL.
#include "storage/connection.hpp"
#include "storage/firebird/connection.hpp"
#include "storage/firebird/database.hpp"
#include "storage/firebird/schema.hpp"
#include "storage/standard_sql.hpp"

#include <fmt/format.h>

namespace objv::server {

namespace {

class FirebirdEngine final : public StandardSql {
public:
    std::string_view name() const override { return "firebird"; }
    EngineKind kind() const override { return EngineKind::Firebird; }

    // After the user, which ends at the authority's last "@", as the Firebird URL is read; the
    // embedded engine's "firebird:PATH" has no user to take one.
    std::string url_with_password(const std::string& url,
                                  const std::string& password) const override {
        const std::string::size_type scheme = url.find("://");
        const std::string::size_type path =
            scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
        const std::string::size_type at =
            scheme == std::string::npos ? std::string::npos : url.rfind('@', path);
        if (at != std::string::npos && at < scheme + 3)
            throw std::runtime_error("--db-password-file: falta o usuário na URL do Firebird");
        if (at == std::string::npos)
            return StandardSql::url_with_password(url, password);
        return url.substr(0, at) + ":" + password + url.substr(at);
    }
    std::string_view soci_backend() const override { return "firebird"; }
    void open_session(soci::session& sql, const DatabaseUrl& url, SqliteSync) const override {
        open_firebird_session(sql, url.target);
    }
    // The transaction open_session starts for statements through SOCI would stay open, idle,
    // for the connection's life: the pool's statements run in transactions of their own
    // (connection.hpp), and the few that go through SOCI (the schema step, the seeds) commit
    // by themselves.
    void set_up_pooled(soci::session& sql) const override { sql.commit(); }
    std::unique_ptr<EngineStatements> statements(soci::session& sql) const override {
        return std::make_unique<FirebirdConnection>(sql);
    }
    // The pool's statements run in transactions of their own (connection.hpp).
    bool soci_shares_transactions() const override { return false; }
    void create_schema(Connection& c, const SchemaTexts& s) const override {
        create_firebird_schema(c, s.tables, s.added_columns, s.audit_columns, s.version);
    }
    const char* product_tree_index() const override { return nullptr; }
    // No table lock: the writers of sets update one row of a table of their own first, and
    // wait for each other there.
    void lock_daily_targets(Connection& c) const override {
        c.execute("UPDATE OBJV_TRAVA SET NRTRAVA = NRTRAVA + 1 WHERE CDTRAVA = 1", Params());
    }
    // Approving waits on the transfers' and plans' lock row; single writes take no share.
    void share_approval_lock(Connection&) const override {}
    void take_approval_lock(Connection& c) const override { lock_daily_targets(c); }

    std::optional<Violation> violation(const soci::soci_error& e) const override {
        if (auto* f = dynamic_cast<const FirebirdError*>(&e))
            return f->violation();
        return std::nullopt;
    }
    bool is_concurrent_change(const soci::soci_error& e) const override {
        auto* f = dynamic_cast<const FirebirdError*>(&e);
        return f && f->concurrent_change();
    }

    // The selectable procedure of the schema step (schema.cpp) splits the codes joined by ";".
    std::string list_items(std::string_view param) const override {
        return fmt::format("SELECT DISTINCT ITEM FROM OBJV_ITENS({})", param);
    }
    std::string list_param(const std::vector<std::string>& items) const override {
        std::string out;
        for (const std::string& item : items)
            (out += out.empty() ? "" : ";") += item;
        return out;
    }
    // The bit operators are functions.
    std::string day_in_mask(std::string_view date_column,
                            std::string_view mask_column) const override {
        return fmt::format("BIN_AND(BIN_SHR({}, EXTRACT(DAY FROM {}) - 1), 1) = 1", mask_column,
                           date_column);
    }
    std::string masks_meet(std::string_view a, std::string_view b) const override {
        return fmt::format("BIN_AND({}, {}) <> 0", a, b);
    }
    std::string weekday(std::string_view expr) const override {
        return fmt::format("CAST(EXTRACT(WEEKDAY FROM {}) AS integer)", expr);
    }
    std::string substring(std::string_view expr, int from, int count) const override {
        if (count == 0)
            return fmt::format("SUBSTRING({} FROM {})", expr, from);
        return fmt::format("SUBSTRING({} FROM {} FOR {})", expr, from, count);
    }
    // No rows of values compare: "(A > :K0 OR (A = :K0 AND B > :K1))".
    std::string keys_after(const std::string& keys) const override {
        const std::vector<std::string> names = column_names(keys);
        std::string out = fmt::format("{} > :K{}", names.back(), names.size() - 1);
        for (std::size_t k = names.size() - 1; k-- > 0;)
            out = fmt::format("({} > :K{} OR ({} = :K{} AND {}))", names[k], k, names[k], k, out);
        return out;
    }
    // Its MERGE deletes the rows of a join as the IN of a row of values does elsewhere.
    std::string delete_rows_in(std::string_view table, std::string_view columns,
                               const std::string& rows) const override {
        return fmt::format("MERGE INTO {} T USING ({}) S ON {} WHEN MATCHED THEN DELETE", table,
                           rows, matched(column_names(columns), "T"));
    }
    // A statement is planned once, when it is prepared: a join planned while the table was
    // small reads the whole table ever after; asked row by row, it is a key lookup.
    std::string count_matching(std::string_view outer, std::string_view inner,
                               std::string_view match) const override {
        return fmt::format("SELECT COUNT(*) FROM {} WHERE EXISTS (SELECT 1 FROM {} WHERE {})",
                           outer, inner, match);
    }
    // UPDATE OR INSERT matches the primary key and writes the row again, which
    // keeps it as it was when the values are the same (a seed's are).
    std::string insert_missing(std::string_view insert) const override {
        return fmt::format("UPDATE OR {}", insert);
    }
    // No ON CONFLICT: a MERGE of the rows as a derived table does the same.
    std::string upsert_rows(std::string_view table, const std::vector<UpsertColumn>& columns,
                            std::size_t rows) const override {
        std::string text = fmt::format("MERGE INTO {} M USING (", table);
        for (std::size_t i = 0; i < rows; ++i) {
            text += i == 0 ? "SELECT " : " UNION ALL SELECT ";
            for (std::size_t c = 0; c < columns.size(); ++c)
                text += fmt::format("{}:{}{} AS {}", c == 0 ? "" : ", ", columns[c].param, i,
                                    columns[c].name);
            text += " FROM RDB$DATABASE";
        }
        std::vector<std::string> keys;
        std::string sets, names, values;
        for (const UpsertColumn& c : columns) {
            if (c.key)
                keys.emplace_back(c.name);
            else
                sets += fmt::format("{}{} = S.{}", sets.empty() ? "" : ", ", c.name, c.name);
            (names += names.empty() ? "" : ", ") += c.name;
            values += fmt::format("{}S.{}", values.empty() ? "" : ", ", c.name);
        }
        return text + fmt::format(") S ON {} WHEN MATCHED THEN UPDATE SET {} WHEN NOT MATCHED"
                                  " THEN INSERT ({}) VALUES ({})",
                                  matched(keys, "M"), sets, names, values);
    }

private:
    // "T.A = S.A AND T.B = S.B …" for the target's alias T.
    static std::string matched(const std::vector<std::string>& names, std::string_view target) {
        std::string out;
        for (const std::string& n : names)
            out += fmt::format("{}{}.{} = S.{}", out.empty() ? "" : " AND ", target, n, n);
        return out;
    }
};

} // namespace

const Engine& firebird_engine() {
    static const FirebirdEngine engine;
    return engine;
}

} // namespace objv::server

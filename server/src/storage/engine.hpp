// The database engines the server stores on, behind one interface.
//
// Each engine (storage/sqlite/, storage/postgresql/, storage/firebird/) has the same parts: the
// set-up of its sessions, the statements of a connection, the SQL fragments and behaviours that
// differ (weekday, upsert, list parameters, row comparisons), how it locks and which of its
// errors are constraint violations or conflicts. They are registered in storage/engines.cpp;
// code above the storage asks the engine of its connection and never names one.
#pragma once

#include "objv/server/database.hpp"
#include "objv/wire/packet.hpp"
#include "storage/row_view.hpp"
#include "storage/schema_texts.hpp"

#include <soci/soci.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

class Connection;
class Params;

// Which rule of the schema refused a statement: a key that is already taken (primary key or
// unique), a missing parent row (foreign key), or none (any other error).
enum class Violation { None, Key, Parent };

// The statements of one connection on its engine: each prepared once and kept (see
// connection.hpp for what each entry point does).
class EngineStatements {
public:
    virtual ~EngineStatements() = default;
    virtual wire::DataPacket fetch_packet(const std::string& query, const Params& params,
                                          const std::vector<wire::FieldDef>& fields) = 0;
    virtual void for_each_row(const std::string& query, const Params& params,
                              const std::vector<wire::FieldDef>& fields,
                              const std::function<void(const wire::Row&)>& fn) = 0;
    virtual void scan(const std::string& query, const Params& params,
                      const std::vector<wire::FieldDef>& fields,
                      const std::function<void(const RowView&)>& fn) = 0;
    virtual long long execute(const std::string& query, const Params& params) = 0;
    virtual long long fetch_count(const std::string& query, const Params& params) = 0;
    virtual void command(const std::string& text) = 0;
    // Drops every prepared statement (and what is open on it), as after the session reopened.
    virtual void forget_statements() = 0;
};

// One column of an upsert: its name, the prefix of its parameters (":F0", ":F1", … for "F")
// and whether it is part of the key the rows are matched on.
struct UpsertColumn {
    std::string_view name;
    std::string_view param;
    bool key = false;
};

class Engine {
public:
    virtual ~Engine() = default;

    // "sqlite", "postgresql", "firebird": for log lines and messages.
    virtual std::string_view name() const = 0;
    // Which engine this is, as its database URLs name it (database.hpp).
    virtual EngineKind kind() const = 0;

    // The URL `url` of this engine with `password` (percent-encoded) as its password, for
    // --db-password-file. Throws std::runtime_error, with a message for the operator, where the
    // URL can take none.
    virtual std::string url_with_password(const std::string& url,
                                          const std::string& password) const = 0;

    // Sessions and transactions.

    // The name of SOCI's backend for the engine's sessions.
    virtual std::string_view soci_backend() const = 0;
    // Opens `sql` on the database of `url` and applies the settings every session needs (see
    // open_session in database.hpp). Throws soci::soci_error when it cannot be opened.
    virtual void open_session(soci::session& sql, const DatabaseUrl& url,
                              SqliteSync sync) const = 0;

    // Settings of a session of the server's pool, after open_session.
    virtual void set_up_pooled(soci::session& sql) const = 0;
    // The statements of a connection on `sql`.
    virtual std::unique_ptr<EngineStatements> statements(soci::session& sql) const = 0;
    // True when the engine writes one transaction at a time (SQLite): writers of this process
    // then queue for it, share a group commit and leave the WAL to a checkpointer.
    virtual bool one_writer_at_a_time() const = 0;
    // The text that starts a writing transaction.
    virtual const std::string& begin_write() const = 0;
    // True when the statements run through the SOCI session (`Connection::sql()`) are in the
    // transaction a WriteTransaction opens; false where the connection's statements run in
    // transactions of their own (Firebird's), apart from SOCI's.
    virtual bool soci_shares_transactions() const = 0;
    // The schema step (schema.cpp): creates what is missing of `schema`, all or nothing.
    virtual void create_schema(Connection& c, const SchemaTexts& schema) const = 0;
    // See lock_daily_targets in connection.hpp.
    virtual void lock_daily_targets(Connection& c) const = 0;
    // A writer of targets holds this share of the approvals until it commits; approving takes
    // the whole lock, which waits for the writers past their check and holds back the ones
    // after it until the approval commits (see approval/month_lock.hpp).
    virtual void share_approval_lock(Connection& c) const = 0;
    virtual void take_approval_lock(Connection& c) const = 0;

    // Errors. Each engine knows its own errors only: std::nullopt for another engine's.
    virtual std::optional<Violation> violation(const soci::soci_error& e) const = 0;
    // True when the row a statement was to change or remove was changed or removed meanwhile by
    // another transaction and the engine says so with an error, where the others find no row.
    virtual bool is_concurrent_change(const soci::soci_error& e) const = 0;

    // SQL fragments. Arguments are constant column and parameter names of the server.

    // "lhs = rhs", also true when both are null.
    virtual std::string null_safe_equal(std::string_view lhs, std::string_view rhs) const = 0;
    // A subquery of one column ITEM, one row per element of the list bound as `param`, encoded
    // by list_param.
    virtual std::string list_items(std::string_view param) const = 0;
    // The elements as the one value list_items reads, so that they are compared whole and never
    // pasted into SQL (lists.hpp splits the screens' lists on ";", which no element holds).
    virtual std::string list_param(const std::vector<std::string>& items) const = 0;
    // A subquery of the dates of a list of "YYYY-MM-DD" texts bound as `param` (list_param).
    virtual std::string date_items(std::string_view param) const = 0;
    // `expr` rounded to cents (halves away from zero), as a double precision value.
    virtual std::string round_cents(std::string_view expr) const = 0;
    // The date in `column` moved by the whole number of days bound as `days_param`.
    virtual std::string shifted_date(std::string_view column,
                                     std::string_view days_param) const = 0;
    // True when the day of the month of the date in `date_column` is one of the days of the
    // integer `mask_column` (bit d-1 for day d).
    virtual std::string day_in_mask(std::string_view date_column,
                                    std::string_view mask_column) const = 0;
    // True when the two day masks share a day.
    virtual std::string masks_meet(std::string_view a, std::string_view b) const = 0;
    // The weekday of the date `expr` as an integer, 0 for Sunday.
    virtual std::string weekday(std::string_view expr) const = 0;
    // The characters of the text `expr` from position `from` (1 the first), `count` of them
    // or, with 0, to its end.
    virtual std::string substring(std::string_view expr, int from, int count) const = 0;
    // The text column `column` as it sorts and compares by code point (for an index range).
    virtual std::string by_code_point(std::string_view column) const = 0;
    // The column `column` in a condition that the planner is not to answer from its index.
    virtual std::string off_its_index(std::string_view column) const = 0;
    // "KEYS > (:K0, :K1, …)" for `keys` ("A, B, …"), the values bound as K0, K1, ….
    virtual std::string keys_after(const std::string& keys) const = 0;
    // A statement that removes the rows of `table` whose `columns` ("A, B, …", unqualified)
    // are a row of the subquery `rows`, which selects the same columns.
    virtual std::string delete_rows_in(std::string_view table, std::string_view columns,
                                       const std::string& rows) const = 0;
    // A count, above zero when a row of `inner` (a table and its alias) matches a row of
    // `outer` by the condition `match`. A planner that plans a statement once, when it is
    // prepared, may keep reading a whole table for a join planned while it was small: there
    // the engine asks row by row (EXISTS), a key lookup whatever the table holds.
    virtual std::string count_matching(std::string_view outer, std::string_view inner,
                                       std::string_view match) const = 0;
    // The INSERT `insert` that leaves a row whose key is stored already as it is.
    virtual std::string insert_missing(std::string_view insert) const = 0;
    // An INSERT of `rows` rows of `columns` into `table` that replaces the other columns of a
    // row whose key is stored already.
    virtual std::string upsert_rows(std::string_view table,
                                    const std::vector<UpsertColumn>& columns,
                                    std::size_t rows) const = 0;
    // The insert `insert` and the audit statement `audit` (which reads nothing of it) as one
    // statement, where the engine can run a data-modifying WITH; std::nullopt otherwise.
    virtual std::optional<std::string> with_insert(const std::string& insert,
                                                   const std::string& audit) const = 0;
    // True when equal texts are equal byte for byte (no trailing blanks ignored, no collation):
    // a text read back equals the one bound.
    virtual bool texts_compare_by_bytes() const = 0;
};

// The engine of a database URL (see database.hpp). Throws std::invalid_argument as
// parse_database_url does.
const Engine& engine_of_url(const std::string& url);
// The engine whose URLs are of `dialect`.
const Engine& engine_of(EngineKind dialect);
// Every registered engine, in the order they are registered.
const std::vector<const Engine*>& engines();

} // namespace objv::server

#include "storage/firebird/connection.hpp"

#include <soci/firebird/soci-firebird.h>

#include <chrono>

namespace objv::server {

namespace {

// As connection.cpp: the texts are constants, only a mistake makes the cache grow.
constexpr std::size_t max_statements = 128;

constexpr auto replan_after = std::chrono::seconds(60);

soci::firebird_session_backend& backend(soci::session& sql) {
    // dynamic_cast cannot be used: the backend type has no exported typeinfo.
    return *static_cast<soci::firebird_session_backend*>(sql.get_backend());
}

// Read committed, newest committed version of a row, waiting for rows being written (up to a
// minute, then the statement fails rather than hang a worker).
constexpr char write_tpb[] = {isc_tpb_version3,
                              isc_tpb_write,
                              isc_tpb_read_committed,
                              isc_tpb_rec_version,
                              isc_tpb_wait,
                              isc_tpb_lock_timeout,
                              1,
                              60};
// A read alone: a read-only snapshot. Firebird 3's read committed decides each row as the scan
// reaches it, so one statement running while another transaction commits would count part of
// that transaction's rows; a snapshot sees every row committed before it started and none
// after, as one statement does on SQLite and PostgreSQL.
constexpr char read_tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};

} // namespace

FirebirdConnection::FirebirdConnection(soci::session& sql) : sql_(sql) {}

FirebirdConnection::~FirebirdConnection() {
    forget_statements();
}

isc_db_handle* FirebirdConnection::db() {
    return &backend(sql_).dbhp_;
}

isc_tr_handle* FirebirdConnection::tr() {
    return &tr_;
}

void FirebirdConnection::start(bool read_only) {
    ISC_STATUS_ARRAY status{};
    const char* tpb = read_only ? read_tpb : write_tpb;
    const auto len = static_cast<short>(read_only ? sizeof read_tpb : sizeof write_tpb);
    if (isc_start_transaction(status, tr(), 1, db(), len, tpb))
        throw_firebird(status, "Firebird");
}

void FirebirdConnection::finish(bool commit) {
    if (*tr() == 0)
        return;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc =
        commit ? isc_commit_transaction(status, tr()) : isc_rollback_transaction(status, tr());
    if (rc) {
        // A transaction that can neither commit nor roll back is gone with its connection.
        *tr() = 0;
        throw_firebird(status, "Firebird");
    }
}

template <typename Fn> decltype(auto) FirebirdConnection::in_transaction(bool writes, Fn&& fn) {
    if (explicit_)
        return fn();
    start(!writes);
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            finish(true);
        } else {
            auto result = fn();
            finish(true);
            return result;
        }
    } catch (...) {
        try {
            finish(false);
        } catch (const soci::soci_error&) {
            // The first failure is the one to report.
        }
        throw;
    }
}

FirebirdStatement& FirebirdConnection::prepared(const std::string& query, const Params& params,
                                                const std::vector<wire::FieldDef>& fields) {
    // The sizes of the texts shape the statement too: one prepared text per size.
    std::string key = query;
    (key += '\0') += firebird_shape(params);
    const auto now = std::chrono::steady_clock::now();
    auto it = statements_.find(key);
    // Firebird plans a statement when it is prepared, from the sizes of the tables then: a
    // statement prepared again now and then follows the tables as they grow (preparing costs
    // about as much as one small query).
    if (it != statements_.end() && it->second.statement->fits(params, fields) &&
        now - it->second.prepared < replan_after)
        return *it->second.statement;
    if (statements_.size() >= max_statements)
        statements_.clear();
    auto st = std::make_unique<FirebirdStatement>(db(), tr(), query, params, fields);
    FirebirdStatement& ref = *st;
    statements_[key] = Prepared{std::move(st), now};
    return ref;
}

void FirebirdConnection::query(const std::string& query, const Params& params,
                               const std::vector<wire::FieldDef>& fields,
                               const std::function<void(FirebirdStatement&)>& row) {
    in_transaction(false, [&] {
        FirebirdStatement& st = prepared(query, params, fields);
        try {
            st.execute(tr(), params);
            while (st.fetch())
                row(st);
        } catch (...) {
            st.close();
            throw;
        }
    });
}

long long FirebirdConnection::execute(const std::string& query, const Params& params) {
    static const std::vector<wire::FieldDef> none;
    return in_transaction(true, [&] {
        FirebirdStatement& st = prepared(query, params, none);
        // A row that another transaction changed and committed while this statement waited for
        // it is a conflict to Firebird, which undoes the statement (and only it). Run again,
        // the statement reads the row as now committed, as PostgreSQL's rereading does: a
        // change of a stale row then changes nothing.
        for (int attempt = 0;; ++attempt) {
            try {
                st.execute(tr(), params);
                break;
            } catch (const FirebirdError& e) {
                if (!e.has(isc_update_conflict) || attempt == 20)
                    throw;
            }
        }
        while (st.fetch()) {
        }
        return st.changes();
    });
}

void FirebirdConnection::command(const std::string& text) {
    if (text == "BEGIN" || text == "BEGIN IMMEDIATE") {
        if (explicit_)
            throw soci::soci_error("transação já aberta");
        start(false);
        explicit_ = true;
        return;
    }
    if (text == "COMMIT" || text == "ROLLBACK") {
        explicit_ = false;
        finish(text == "COMMIT");
        return;
    }
    execute(text, Params());
}

void FirebirdConnection::forget_statements() {
    statements_.clear();
    explicit_ = false;
    if (tr_ != 0) {
        ISC_STATUS_ARRAY status{};
        if (isc_rollback_transaction(status, &tr_))
            tr_ = 0; // gone with its connection
    }
}

namespace {

// A row already read into values (Firebird's statements hand over values).
class ValueRow final : public RowView {
public:
    explicit ValueRow(const wire::Row& row) : row_(row) {}
    bool null(std::size_t c) const override { return wire::is_null(row_[c]); }
    std::string_view text(std::size_t c) const override { return std::get<std::string>(row_[c]); }
    wire::Date date(std::size_t c) const override { return std::get<wire::Date>(row_[c]); }
    double number(std::size_t c) const override {
        if (const auto* i = std::get_if<std::int64_t>(&row_[c]))
            return static_cast<double>(*i);
        return std::get<double>(row_[c]);
    }

private:
    const wire::Row& row_;
};

const std::vector<wire::FieldDef> count_field = {{"N", wire::FieldType::Integer, 0}};

} // namespace

wire::DataPacket FirebirdConnection::fetch_packet(const std::string& text, const Params& params,
                                                  const std::vector<wire::FieldDef>& fields) {
    wire::DataPacket packet{fields, {}};
    query(text, params, fields, [&](FirebirdStatement& st) {
        wire::Row row;
        row.reserve(fields.size());
        for (std::size_t c = 0; c < fields.size(); ++c)
            row.push_back(st.value(c, fields[c].name));
        packet.rows.push_back(std::move(row));
    });
    return packet;
}

void FirebirdConnection::scan(const std::string& text, const Params& params,
                              const std::vector<wire::FieldDef>& fields,
                              const std::function<void(const RowView&)>& fn) {
    wire::Row values(fields.size());
    const ValueRow row(values);
    query(text, params, fields, [&](FirebirdStatement& st) {
        for (std::size_t c = 0; c < fields.size(); ++c)
            values[c] = st.value(c, fields[c].name);
        fn(row);
    });
}

void FirebirdConnection::for_each_row(const std::string& text, const Params& params,
                                      const std::vector<wire::FieldDef>& fields,
                                      const std::function<void(const wire::Row&)>& fn) {
    wire::Row row(fields.size());
    query(text, params, fields, [&](FirebirdStatement& st) {
        for (std::size_t c = 0; c < fields.size(); ++c)
            row[c] = st.value(c, fields[c].name);
        fn(row);
    });
}

long long FirebirdConnection::fetch_count(const std::string& text, const Params& params) {
    long long n = 0;
    bool first = true;
    query(text, params, count_field, [&](FirebirdStatement& st) {
        if (first) {
            const wire::Value v = st.value(0, "N");
            if (auto* i = std::get_if<std::int64_t>(&v))
                n = *i;
        }
        first = false;
    });
    return n;
}

} // namespace objv::server

#include "storage/connection.hpp"

#include "storage/firebird_connection.hpp"
#include "storage/sqlite_statement.hpp"

namespace objv::server {

namespace {

// Beyond this many texts the cache is emptied: the texts are constants, so only a mistake could
// make it grow without bound.
constexpr std::size_t max_statements = 128;

// One result column, read row by row into a value of the field's C++ type (SOCI's bulk fetch
// costs more than it saves for the few dozen rows of a call). Dates come as texts: both backends
// hand them over as "YYYY-MM-DD", and SOCI's own date conversion goes through mktime, which
// serialises threads on the time-zone lock.
struct Column {
    wire::FieldType type = wire::FieldType::String;
    std::string text;
    double real = 0;
    long long integer = 0;
    soci::indicator ind = soci::i_ok;

    void bind(soci::statement& st) {
        switch (type) {
        case wire::FieldType::String:
        case wire::FieldType::Date:
            st.exchange(soci::into(text, ind));
            break;
        case wire::FieldType::Float:
            st.exchange(soci::into(real, ind));
            break;
        case wire::FieldType::Integer:
        case wire::FieldType::Boolean:
            st.exchange(soci::into(integer, ind));
            break;
        }
    }

    // Into `out`, reusing the text it holds when it is already a text.
    void fill(wire::Value& out, const std::string& name) const {
        if (ind != soci::i_null && type == wire::FieldType::String) {
            if (auto* s = std::get_if<std::string>(&out)) {
                s->assign(text);
                return;
            }
        }
        out = value(name);
    }

    wire::Value value(const std::string& name) const {
        if (ind == soci::i_null)
            return std::monostate{};
        switch (type) {
        case wire::FieldType::String:
            return text;
        case wire::FieldType::Date:
            // A time part, if any, is not ours to keep.
            if (auto d = wire::parse_iso_date(std::string_view(text).substr(0, 10)))
                return *d;
            throw soci::soci_error("coluna " + name + " com data inesperada no banco de dados");
        case wire::FieldType::Float:
            return real;
        case wire::FieldType::Integer:
            return static_cast<std::int64_t>(integer);
        case wire::FieldType::Boolean:
            return integer != 0;
        }
        return std::monostate{};
    }
};

const std::vector<wire::FieldDef> no_fields;
const std::vector<wire::FieldDef> count_field = {{"N", wire::FieldType::Integer, 0}};

} // namespace

// A statement prepared once, with the storage its values and results are bound to. SOCI keeps
// pointers into `params_` and `columns_`, so neither is resized after construction.
class PreparedStatement {
public:
    PreparedStatement(soci::session& sql, const std::string& query, const Params& params,
                      const std::vector<wire::FieldDef>& fields)
        : st_(sql), params_(params), columns_(fields.size()) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            columns_[i].type = fields[i].type;
            columns_[i].bind(st_);
        }
        params_.bind(st_);
        st_.alloc();
        st_.prepare(query);
        st_.define_and_bind();
    }

    bool fits(const Params& params, const std::vector<wire::FieldDef>& fields) const {
        if (!params_.same_shape(params) || fields.size() != columns_.size())
            return false;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].type != columns_[i].type)
                return false;
        return true;
    }

    void set(const Params& params) { params_.assign(params); }
    soci::statement& statement() { return st_; }
    const std::vector<Column>& columns() const { return columns_; }

private:
    soci::statement st_;
    Params params_;
    std::vector<Column> columns_;
};

Connection::Connection(soci::session& sql, Dialect dialect, std::mutex* writers)
    : sql_(sql), dialect_(dialect), writers_(writers) {
    if (dialect == Dialect::InterBase)
        firebird_ = std::make_unique<FirebirdConnection>(sql);
}

Connection::~Connection() = default;

void Connection::forget_statements() {
    if (firebird_)
        firebird_->forget_statements();
    statements_.clear();
    native_statements_.clear();
}

// The native handle of the session, fetched on each use: a reopened session has a new one.
namespace {
sqlite_api::sqlite3* native_handle(soci::session& sql) {
    // dynamic_cast cannot be used: the backend type has no exported typeinfo.
    return static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
}
} // namespace

// As run(), on SQLite's own statements: bound, run by `fn`, and always reset afterwards, while
// `params`, whose texts the statement reads in place, is still there.
template <typename Fn>
decltype(auto) Connection::run_native(const std::string& query, const Params& params, Fn&& fn) {
    auto it = native_statements_.find(query);
    if (it == native_statements_.end()) {
        if (native_statements_.size() >= max_statements)
            native_statements_.clear();
        it = native_statements_
                 .emplace(query, std::make_unique<SqliteStatement>(native_handle(sql_), query))
                 .first;
    }
    SqliteStatement& st = *it->second;
    struct Reset {
        SqliteStatement& st;
        ~Reset() { st.reset(); }
    } reset{st};
    st.bind(params);
    return fn(st);
}

PreparedStatement& Connection::prepared(const std::string& query, const Params& params,
                                        const std::vector<wire::FieldDef>& fields) {
    auto it = statements_.find(query);
    if (it != statements_.end() && it->second->fits(params, fields)) {
        it->second->set(params);
        return *it->second;
    }
    if (statements_.size() >= max_statements)
        statements_.clear();
    auto st = std::make_unique<PreparedStatement>(sql_, query, params, fields);
    PreparedStatement& ref = *st;
    statements_[query] = std::move(st);
    return ref;
}

// Runs `fn` on the prepared statement; a statement that failed is dropped, so that nothing of a
// failed run (a half-read result, an aborted step) is left for the next call.
template <typename Fn>
decltype(auto) Connection::run(const std::string& query, const Params& params,
                               const std::vector<wire::FieldDef>& fields, Fn&& fn) {
    PreparedStatement& ps = prepared(query, params, fields);
    try {
        return fn(ps);
    } catch (...) {
        statements_.erase(query);
        throw;
    }
}

wire::DataPacket Connection::fetch_packet(const std::string& query, const Params& params,
                                          const std::vector<wire::FieldDef>& fields) {
    if (firebird_) {
        wire::DataPacket packet{fields, {}};
        firebird_->query(query, params, fields, [&](FirebirdStatement& st) {
            wire::Row row;
            row.reserve(fields.size());
            for (std::size_t c = 0; c < fields.size(); ++c)
                row.push_back(st.value(c, fields[c].name));
            packet.rows.push_back(std::move(row));
        });
        return packet;
    }
    if (dialect_ == Dialect::SQLite)
        return run_native(query, params, [&](SqliteStatement& st) {
            wire::DataPacket packet{fields, {}};
            const int n = static_cast<int>(fields.size());
            while (st.step()) {
                wire::Row row;
                row.reserve(fields.size());
                for (int c = 0; c < n; ++c)
                    row.push_back(st.value(c, fields[static_cast<std::size_t>(c)].type,
                                           fields[static_cast<std::size_t>(c)].name));
                packet.rows.push_back(std::move(row));
            }
            return packet;
        });
    return run(query, params, fields, [&](PreparedStatement& ps) {
        wire::DataPacket packet{fields, {}};
        soci::statement& st = ps.statement();
        st.execute(false);
        // Read to the end: a statement left on a row would keep its read snapshot open.
        while (st.fetch()) {
            wire::Row row;
            row.reserve(fields.size());
            for (std::size_t c = 0; c < fields.size(); ++c)
                row.push_back(ps.columns()[c].value(fields[c].name));
            packet.rows.push_back(std::move(row));
        }
        return packet;
    });
}

namespace {

wire::Date date_of(std::string_view text, const wire::FieldDef& field) {
    // A time part, if any, is not ours to keep.
    if (auto d = wire::parse_iso_date(text.substr(0, 10)))
        return *d;
    throw soci::soci_error("coluna " + field.name + " com data inesperada no banco de dados");
}

class NativeRow final : public RowView {
public:
    NativeRow(const SqliteStatement& st, const std::vector<wire::FieldDef>& fields)
        : st_(st), fields_(fields), values_(fields.size()) {}
    // Takes the current row's columns, once per row.
    void load() {
        for (std::size_t c = 0; c < values_.size(); ++c)
            values_[c] = st_.column(static_cast<int>(c));
    }
    bool null(std::size_t c) const override { return SqliteStatement::is_null(values_[c]); }
    std::string_view text(std::size_t c) const override {
        return SqliteStatement::text(values_[c]);
    }
    wire::Date date(std::size_t c) const override { return date_of(text(c), fields_[c]); }
    double number(std::size_t c) const override { return SqliteStatement::real(values_[c]); }

private:
    const SqliteStatement& st_;
    const std::vector<wire::FieldDef>& fields_;
    std::vector<sqlite_api::sqlite3_value*> values_;
};

class BoundRow final : public RowView {
public:
    BoundRow(const std::vector<Column>& columns, const std::vector<wire::FieldDef>& fields)
        : columns_(columns), fields_(fields) {}
    bool null(std::size_t c) const override { return columns_[c].ind == soci::i_null; }
    std::string_view text(std::size_t c) const override { return columns_[c].text; }
    wire::Date date(std::size_t c) const override { return date_of(text(c), fields_[c]); }
    double number(std::size_t c) const override { return columns_[c].real; }

private:
    const std::vector<Column>& columns_;
    const std::vector<wire::FieldDef>& fields_;
};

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

} // namespace

void Connection::scan(const std::string& query, const Params& params,
                      const std::vector<wire::FieldDef>& fields,
                      const std::function<void(const RowView&)>& fn) {
    if (firebird_) {
        wire::Row values(fields.size());
        const ValueRow row(values);
        firebird_->query(query, params, fields, [&](FirebirdStatement& st) {
            for (std::size_t c = 0; c < fields.size(); ++c)
                values[c] = st.value(c, fields[c].name);
            fn(row);
        });
        return;
    }
    if (dialect_ == Dialect::SQLite)
        return run_native(query, params, [&](SqliteStatement& st) {
            NativeRow row(st, fields);
            while (st.step()) {
                row.load();
                fn(row);
            }
        });
    run(query, params, fields, [&](PreparedStatement& ps) {
        soci::statement& st = ps.statement();
        st.execute(false);
        const BoundRow row(ps.columns(), fields);
        // Read to the end: a statement left on a row would keep its read snapshot open.
        while (st.fetch())
            fn(row);
    });
}

void Connection::for_each_row(const std::string& query, const Params& params,
                              const std::vector<wire::FieldDef>& fields,
                              const std::function<void(const wire::Row&)>& fn) {
    if (firebird_) {
        wire::Row row(fields.size());
        firebird_->query(query, params, fields, [&](FirebirdStatement& st) {
            for (std::size_t c = 0; c < fields.size(); ++c)
                row[c] = st.value(c, fields[c].name);
            fn(row);
        });
        return;
    }
    run(query, params, fields, [&](PreparedStatement& ps) {
        soci::statement& st = ps.statement();
        st.execute(false);
        wire::Row row(fields.size());
        while (st.fetch()) {
            for (std::size_t c = 0; c < fields.size(); ++c)
                ps.columns()[c].fill(row[c], fields[c].name);
            fn(row);
        }
    });
}

long long Connection::execute(const std::string& query, const Params& params) {
    if (firebird_)
        return firebird_->execute(query, params);
    if (dialect_ == Dialect::SQLite)
        return run_native(query, params, [](SqliteStatement& st) {
            while (st.step()) {
            }
            return st.changes();
        });
    return run(query, params, no_fields, [](PreparedStatement& ps) {
        ps.statement().execute(true);
        return ps.statement().get_affected_rows();
    });
}

long long Connection::fetch_count(const std::string& query, const Params& params) {
    if (firebird_) {
        long long n = 0;
        bool first = true;
        firebird_->query(query, params, count_field, [&](FirebirdStatement& st) {
            if (first) {
                const wire::Value v = st.value(0, "N");
                if (auto* i = std::get_if<std::int64_t>(&v))
                    n = *i;
            }
            first = false;
        });
        return n;
    }
    if (dialect_ == Dialect::SQLite)
        return run_native(query, params, [](SqliteStatement& st) {
            long long n = 0;
            if (st.step()) {
                const wire::Value v = st.value(0, wire::FieldType::Integer, "N");
                if (auto* i = std::get_if<std::int64_t>(&v))
                    n = *i;
                while (st.step()) {
                }
            }
            return n;
        });
    return run(query, params, count_field, [](PreparedStatement& ps) {
        soci::statement& st = ps.statement();
        st.execute(false);
        long long n = 0;
        bool first = true;
        while (st.fetch()) {
            if (first && ps.columns()[0].ind != soci::i_null)
                n = ps.columns()[0].integer;
            first = false;
        }
        return n;
    });
}

void Connection::command(const std::string& text) {
    if (firebird_) {
        firebird_->command(text);
        return;
    }
    static const Params none;
    execute(text, none);
}

WriteTransaction::WriteTransaction(Connection& c) : c_(c) {
    if (c.writers())
        turn_ = std::unique_lock<std::mutex>(*c.writers());
    static const std::string sqlite_begin = "BEGIN IMMEDIATE", begin = "BEGIN";
    c.command(c.dialect() == Dialect::SQLite ? sqlite_begin : begin);
}

WriteTransaction::~WriteTransaction() {
    if (!open_)
        return;
    try {
        static const std::string rollback = "ROLLBACK";
        c_.command(rollback);
    } catch (const soci::soci_error&) {
        // The connection is gone or the transaction already ended; nothing is left to undo.
    }
}

void WriteTransaction::commit() {
    static const std::string commit = "COMMIT";
    c_.command(commit);
    open_ = false;
}

namespace {
// One name serves every savepoint: they are never nested.
const std::string savepoint_take = "SAVEPOINT objv_change";
const std::string savepoint_release = "RELEASE SAVEPOINT objv_change";
const std::string savepoint_back = "ROLLBACK TO SAVEPOINT objv_change";
} // namespace

Savepoint::Savepoint(Connection& c) : c_(c) {
    c_.command(savepoint_take);
}

Savepoint::~Savepoint() {
    if (!open_)
        return;
    try {
        roll_back();
    } catch (const soci::soci_error&) {
        // The transaction is lost as a whole; its owner finds out when it commits.
    }
}

void Savepoint::release() {
    c_.command(savepoint_release);
    open_ = false;
}

void Savepoint::roll_back() {
    open_ = false;
    c_.command(savepoint_back);
    c_.command(savepoint_release);
}

void lock_daily_targets(Connection& c) {
    if (c.dialect() == Dialect::PostgreSQL)
        c.sql() << "LOCK TABLE METAVNDLOJA IN SHARE ROW EXCLUSIVE MODE";
    else if (c.dialect() == Dialect::InterBase)
        c.execute("UPDATE OBJV_TRAVA SET NRTRAVA = NRTRAVA + 1 WHERE CDTRAVA = 1", Params());
}

} // namespace objv::server

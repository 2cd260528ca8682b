#include "connection.hpp"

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
    : sql_(sql), dialect_(dialect), writers_(writers) {}

Connection::~Connection() = default;

void Connection::forget_statements() {
    statements_.clear();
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

long long Connection::execute(const std::string& query, const Params& params) {
    return run(query, params, no_fields, [](PreparedStatement& ps) {
        ps.statement().execute(true);
        return ps.statement().get_affected_rows();
    });
}

long long Connection::fetch_count(const std::string& query, const Params& params) {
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

WriteTransaction::WriteTransaction(Connection& c) : sql_(c.sql()) {
    if (c.writers())
        turn_ = std::unique_lock<std::mutex>(*c.writers());
    sql_ << (c.dialect() == Dialect::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
}

WriteTransaction::~WriteTransaction() {
    if (!open_)
        return;
    try {
        sql_ << "ROLLBACK";
    } catch (const soci::soci_error&) {
        // The connection is gone or the transaction already ended; nothing is left to undo.
    }
}

void WriteTransaction::commit() {
    sql_ << "COMMIT";
    open_ = false;
}

} // namespace objv::server

/*
 * Runs a connection's queries on SQLite statements cached by their text. Each entry point passes a
 * lambda to `run_native`, which finds or prepares the statement, binds the values, lets the lambda
 * step through the rows and then resets it. `for_each_row` is not overridden and stays with the
 * SOCI base class, so the connection holds two caches that must be emptied together.
 */
#include "storage/sqlite/connection.hpp"

namespace objv::server {

namespace {

// The native handle of the session, fetched on each use: a reopened session has a new one.
sqlite_api::sqlite3* native_handle(soci::session& sql) {
    // dynamic_cast cannot be used: the backend type has no exported typeinfo.
    return static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
}

// A view of the statement's current row, reused for the whole scan. `load` must follow each
// successful step, because the value pointers it keeps die at the next one.
class NativeRow final : public RowView {
public:
    NativeRow(const SqliteStatement& st, const std::vector<wire::FieldDef>& fields)
        : st_(st), fields_(fields), values_(fields.size()) {}
    // Takes the current row's columns, once per row.
    void load() {
        // Columns are matched by position, so the query must return them in the order of `fields`.
        for (std::size_t c = 0; c < values_.size(); ++c)
            values_[c] = st_.column(static_cast<int>(c));
    }
    bool null(std::size_t c) const override { return SqliteStatement::is_null(values_[c]); }
    std::string_view text(std::size_t c) const override {
        return SqliteStatement::text(values_[c]);
    }
    wire::Date date(std::size_t c) const override { return date_of_text(text(c), fields_[c]); }
    double number(std::size_t c) const override { return SqliteStatement::real(values_[c]); }

private:
    const SqliteStatement& st_;
    const std::vector<wire::FieldDef>& fields_;
    std::vector<sqlite_api::sqlite3_value*> values_;
};

} // namespace

void SqliteConnection::forget_statements() {
    SociStatements::forget_statements();
    // A statement belongs to the handle it was prepared on, so none may be kept for a reopened
    // session.
    native_statements_.clear();
}

// Runs `fn` on SQLite's own statement: bound, run by `fn`, and always reset afterwards, while
// `params`, whose texts the statement reads in place, is still there.
template <typename Fn>
decltype(auto) SqliteConnection::run_native(const std::string& query, const Params& params,
                                            Fn&& fn) {
    auto it = native_statements_.find(query);
    if (it == native_statements_.end()) {
        // With 128 texts cached, a new one empties the cache first and is then its only entry.
        if (native_statements_.size() >= max_statements)
            native_statements_.clear();
        // The statement is built before it is stored, so a text that does not compile throws and
        // leaves no entry behind.
        it = native_statements_
                 .emplace(query, std::make_unique<SqliteStatement>(native_handle(sql_), query))
                 .first;
    }
    SqliteStatement& st = *it->second;
    // Declared before `bind` so that values are dropped even when binding stops halfway or `fn`
    // throws. The result of `fn` is made before the destructor runs. `fn` must not run the same
    // query on this connection: it would get this same statement in mid-run.
    struct Reset {
        SqliteStatement& st;
        ~Reset() { st.reset(); }
    } reset{st};
    st.bind(params);
    return fn(st);
}

wire::DataPacket SqliteConnection::fetch_packet(const std::string& query, const Params& params,
                                                const std::vector<wire::FieldDef>& fields) {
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
}

void SqliteConnection::scan(const std::string& query, const Params& params,
                            const std::vector<wire::FieldDef>& fields,
                            const std::function<void(const RowView&)>& fn) {
    run_native(query, params, [&](SqliteStatement& st) {
        // One row object serves every call, so `fn` must copy whatever it keeps beyond its own
        // return.
        NativeRow row(st, fields);
        while (st.step()) {
            row.load();
            fn(row);
        }
    });
}

long long SqliteConnection::execute(const std::string& query, const Params& params) {
    return run_native(query, params, [](SqliteStatement& st) {
        // Any rows the statement returns are skipped: it has to reach its end before the count is
        // read.
        while (st.step()) {
        }
        return st.changes();
    });
}

long long SqliteConnection::fetch_count(const std::string& query, const Params& params) {
    return run_native(query, params, [](SqliteStatement& st) {
        // Stays 0 when there is no row or when the first column is null, since a null comes back
        // as no integer.
        long long n = 0;
        if (st.step()) {
            const wire::Value v = st.value(0, wire::FieldType::Integer, "N");
            if (auto* i = std::get_if<std::int64_t>(&v))
                n = *i;
            // Later rows are ignored but still stepped through, so an error while producing them
            // is thrown.
            while (st.step()) {
            }
        }
        return n;
    });
}

} // namespace objv::server

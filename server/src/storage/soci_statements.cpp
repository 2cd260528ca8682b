#include "storage/soci_statements.hpp"

#include "storage/row_view.hpp"

namespace objv::server {

namespace {

// One result column, read row by row into a value of the field's C++ type (SOCI's bulk fetch
// costs more than it saves for the few dozen rows of a call). Dates come as texts: SQLite and
// PostgreSQL hand them over as "YYYY-MM-DD", and SOCI's own date conversion goes through mktime,
// which serialises threads on the time-zone lock.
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

class BoundRow final : public RowView {
public:
    BoundRow(const std::vector<Column>& columns, const std::vector<wire::FieldDef>& fields)
        : columns_(columns), fields_(fields) {}
    bool null(std::size_t c) const override { return columns_[c].ind == soci::i_null; }
    std::string_view text(std::size_t c) const override { return columns_[c].text; }
    wire::Date date(std::size_t c) const override { return date_of_text(text(c), fields_[c]); }
    double number(std::size_t c) const override { return columns_[c].real; }

private:
    const std::vector<Column>& columns_;
    const std::vector<wire::FieldDef>& fields_;
};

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

SociStatements::SociStatements(soci::session& sql) : sql_(sql) {}

SociStatements::~SociStatements() = default;

void SociStatements::forget_statements() {
    statements_.clear();
}

PreparedStatement& SociStatements::prepared(const std::string& query, const Params& params,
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
decltype(auto) SociStatements::run(const std::string& query, const Params& params,
                                   const std::vector<wire::FieldDef>& fields, Fn&& fn) {
    PreparedStatement& ps = prepared(query, params, fields);
    try {
        return fn(ps);
    } catch (...) {
        statements_.erase(query);
        throw;
    }
}

wire::DataPacket SociStatements::fetch_packet(const std::string& query, const Params& params,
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

void SociStatements::scan(const std::string& query, const Params& params,
                          const std::vector<wire::FieldDef>& fields,
                          const std::function<void(const RowView&)>& fn) {
    run(query, params, fields, [&](PreparedStatement& ps) {
        soci::statement& st = ps.statement();
        st.execute(false);
        const BoundRow row(ps.columns(), fields);
        // Read to the end: a statement left on a row would keep its read snapshot open.
        while (st.fetch())
            fn(row);
    });
}

void SociStatements::for_each_row(const std::string& query, const Params& params,
                                  const std::vector<wire::FieldDef>& fields,
                                  const std::function<void(const wire::Row&)>& fn) {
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

long long SociStatements::execute(const std::string& query, const Params& params) {
    return run(query, params, no_fields, [](PreparedStatement& ps) {
        ps.statement().execute(true);
        return ps.statement().get_affected_rows();
    });
}

long long SociStatements::fetch_count(const std::string& query, const Params& params) {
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

void SociStatements::command(const std::string& text) {
    static const Params none;
    execute(text, none);
}

} // namespace objv::server

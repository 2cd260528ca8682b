#include "storage/firebird/statement.hpp"

#include "objv/wire/text.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace objv::server {

namespace {

XSQLDA* sqlda(std::vector<char>& area) {
    return reinterpret_cast<XSQLDA*>(area.data());
}

void size_sqlda(std::vector<char>& area, int n) {
    area.assign(XSQLDA_LENGTH(std::max(n, 1)), 0);
    sqlda(area)->version = SQLDA_VERSION1;
    sqlda(area)->sqln = static_cast<ISC_SHORT>(std::max(n, 1));
}

using wire::upper;

bool ident_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// The longest text bound as a VARCHAR: 8191 characters is Firebird's longest UTF-8 VARCHAR,
// and a text of at most that many bytes has at most that many characters.
constexpr std::size_t max_varchar = 8191;

// A longer text (a long list of codes) goes as a text BLOB, which has no length limit.
bool as_blob(const Params::Entry& e) {
    return e.kind == Params::Kind::Text && e.ind != soci::i_null && e.text.size() > max_varchar;
}

// The size of the text a value is cast to: the smallest of a few that holds it, so that a
// statement of many values does not ask Firebird for the longest text for each.
int text_size(const Params::Entry& e) {
    if (e.ind == soci::i_null || e.text.size() <= 64)
        return 64;
    return e.text.size() <= 1024 ? 1024 : static_cast<int>(max_varchar);
}

std::string cast_of(const Params::Entry& e) {
    switch (e.kind) {
    case Params::Kind::Text:
        if (as_blob(e))
            return "CAST(? AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8)";
        return "CAST(? AS VARCHAR(" + std::to_string(text_size(e)) + ") CHARACTER SET UTF8)";
    case Params::Kind::Real:
        return "CAST(? AS DOUBLE PRECISION)";
    case Params::Kind::Integer:
        return "CAST(? AS BIGINT)";
    }
    return "?";
}

// The index just after the literal or quoted name that starts at `i` (its quote doubled
// inside).
std::size_t after_quoted(const std::string& q, std::size_t i) {
    const char quote = q[i];
    std::size_t j = i + 1;
    while (j < q.size()) {
        if (q[j] == quote) {
            if (j + 1 < q.size() && q[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return q.size();
}

// The index just after the parenthesis that closes the one at `open`.
std::size_t after_group(const std::string& q, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < q.size();) {
        const char c = q[i];
        if (c == '\'' || c == '"') {
            i = after_quoted(q, i);
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i + 1;
        ++i;
    }
    throw soci::soci_error("parênteses sem par no texto SQL");
}

std::size_t skip_space(const std::string& q, std::size_t i) {
    while (i < q.size() && std::isspace(static_cast<unsigned char>(q[i])))
        ++i;
    return i;
}

// The word at `i` (empty when none starts there).
std::string word_at(const std::string& q, std::size_t i) {
    if (i >= q.size() || !ident_start(q[i]))
        return {};
    std::size_t j = i;
    while (j < q.size() && ident_char(q[j]))
        ++j;
    return q.substr(i, j - i);
}

bool is_clause_word(const std::string& w) {
    static const char* const words[] = {"WHERE", "JOIN",  "CROSS",  "INNER", "LEFT",   "RIGHT",
                                        "FULL",  "ON",    "ORDER",  "GROUP", "HAVING", "UNION",
                                        "ROWS",  "LIMIT", "SELECT", "PLAN",  "AS"};
    const std::string u = upper(w);
    return std::any_of(std::begin(words), std::end(words), [&](const char* k) { return u == k; });
}

// Firebird takes common table expressions before a SELECT only. A statement that starts with
// "WITH NAME AS (…)" and goes on with INSERT, UPDATE or DELETE gets each table reference to a
// NAME replaced with its query as a derived table.
std::string inline_ctes(const std::string& q) {
    std::size_t i = skip_space(q, 0);
    if (upper(word_at(q, i)) != "WITH")
        return q;
    i += 4;
    std::vector<std::pair<std::string, std::string>> ctes;
    while (true) {
        i = skip_space(q, i);
        const std::string name = word_at(q, i);
        i = skip_space(q, i + name.size());
        if (name.empty() || upper(word_at(q, i)) != "AS")
            return q;
        i = skip_space(q, i + 2);
        if (i >= q.size() || q[i] != '(')
            return q;
        const std::size_t end = after_group(q, i);
        ctes.emplace_back(upper(name), q.substr(i, end - i));
        i = skip_space(q, end);
        if (i < q.size() && q[i] == ',') {
            ++i;
            continue;
        }
        break;
    }
    const std::string rest = q.substr(i);
    if (upper(word_at(rest, 0)) == "SELECT")
        return q;
    std::string out;
    std::string previous; // the last word, upper-case
    for (std::size_t k = 0; k < rest.size();) {
        const char c = rest[k];
        if (c == '\'' || c == '"') {
            const std::size_t j = after_quoted(rest, k);
            out.append(rest, k, j - k);
            k = j;
            continue;
        }
        const std::string w = (k == 0 || !ident_char(rest[k - 1])) ? word_at(rest, k) : "";
        if (w.empty()) {
            out += c;
            ++k;
            continue;
        }
        const std::string u = upper(w);
        const auto cte =
            std::find_if(ctes.begin(), ctes.end(), [&](const auto& e) { return e.first == u; });
        if (cte != ctes.end() && (previous == "FROM" || previous == "JOIN")) {
            out += cte->second;
            const std::string next = word_at(rest, skip_space(rest, k + w.size()));
            if (next.empty() || is_clause_word(next))
                out += " " + w; // the name becomes the derived table's alias
        } else {
            out += w;
        }
        previous = u;
        k += w.size();
    }
    return out;
}

// Firebird 3 inserts one row per VALUES list: "VALUES (…), (…)" becomes
// "SELECT … FROM RDB$DATABASE UNION ALL SELECT … FROM RDB$DATABASE".
std::string values_as_select(const std::string& q) {
    for (std::size_t i = 0; i < q.size();) {
        const char c = q[i];
        if (c == '\'' || c == '"') {
            i = after_quoted(q, i);
            continue;
        }
        const std::string w = (i == 0 || !ident_char(q[i - 1])) ? word_at(q, i) : "";
        if (upper(w) != "VALUES") {
            i += w.empty() ? 1 : w.size();
            continue;
        }
        std::vector<std::string> rows;
        std::size_t k = skip_space(q, i + w.size());
        while (k < q.size() && q[k] == '(') {
            const std::size_t end = after_group(q, k);
            rows.push_back(q.substr(k + 1, end - k - 2));
            k = skip_space(q, end);
            if (k < q.size() && q[k] == ',')
                k = skip_space(q, k + 1);
            else
                break;
        }
        if (rows.size() < 2)
            return q;
        std::string out = q.substr(0, i);
        for (std::size_t r = 0; r < rows.size(); ++r)
            out += (r ? " UNION ALL SELECT " : "SELECT ") + rows[r] + " FROM RDB$DATABASE";
        return out + (k < q.size() ? " " + q.substr(k) : "");
    }
    return q;
}

} // namespace

FirebirdError::FirebirdError(const std::string& what, std::vector<ISC_STATUS> codes)
    : soci::soci_error(what), codes_(std::move(codes)) {}

bool FirebirdError::has(ISC_STATUS code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

Violation FirebirdError::violation() const {
    if (has(isc_foreign_key))
        return Violation::Parent;
    if (has(isc_unique_key_violation) || has(isc_no_dup))
        return Violation::Key;
    return Violation::None;
}

bool FirebirdError::concurrent_change() const {
    if (has(isc_update_conflict) || has(isc_deadlock) || has(isc_no_cur_rec))
        return true;
    // An update or delete that finds its row erased by a committed transaction comes without a
    // code of its own: only its text tells it apart from other unclassified errors.
    return has(isc_random) &&
           std::string_view(what()).find("cannot update erased record") != std::string_view::npos;
}

soci::soci_error::error_category FirebirdError::get_error_category() const {
    for (ISC_STATUS c : {isc_network_error, isc_net_read_err, isc_net_write_err,
                         isc_lost_db_connection, isc_conn_lost, isc_shutdown, isc_att_shutdown})
        if (has(c))
            return connection_error;
    if (violation() != Violation::None)
        return constraint_violation;
    return unknown;
}

void throw_firebird(const ISC_STATUS* status, const std::string& context) {
    std::vector<ISC_STATUS> codes;
    // The vector is pairs of a kind and a value; error codes are the values of kind 1 (and
    // the first entry's).
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_gds)
            codes.push_back(p[1]);
        if (kind == isc_arg_cstring)
            p += 3;
        else
            p += 2;
    }
    std::string msg = context;
    char buf[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        msg += (msg.empty() ? "" : ": ") + std::string(buf);
    throw FirebirdError(msg, std::move(codes));
}

std::string firebird_shape(const Params& params) {
    std::string out;
    for (const Params::Entry& e : params.entries())
        out += e.kind != Params::Kind::Text ? '-'
               : as_blob(e)                 ? 'B'
                                            : static_cast<char>('0' + text_size(e) / 1024);
    return out;
}

FirebirdText firebird_text(const std::string& original, const Params& params) {
    FirebirdText out;
    const std::string query = values_as_select(inline_ctes(original));
    const auto& entries = params.entries();
    const std::size_t n = query.size();
    for (std::size_t i = 0; i < n;) {
        const char c = query[i];
        if (c == '\'' || c == '"') {
            const std::size_t j = after_quoted(query, i);
            out.text.append(query, i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < n && query[i + 1] == '-') {
            const std::size_t j = query.find('\n', i);
            i = j == std::string::npos ? n : j;
        } else if (c == ':' && i + 1 < n && ident_start(query[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && ident_char(query[j]))
                ++j;
            const std::string name = query.substr(i + 1, j - i - 1);
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [&](const Params::Entry& e) { return e.name == name; });
            if (it == entries.end())
                throw soci::soci_error("valor sem nome no texto: " + name);
            out.order.push_back(static_cast<std::size_t>(it - entries.begin()));
            out.text += cast_of(*it);
            i = j;
        } else if (ident_start(c) && (i == 0 || !ident_char(query[i - 1]))) {
            std::size_t j = i;
            while (j < n && ident_char(query[j]))
                ++j;
            const std::string word = query.substr(i, j - i);
            out.text += upper(word) == "LIMIT" ? "ROWS" : word;
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

FirebirdStatement::FirebirdStatement(isc_db_handle* db, isc_tr_handle* tr, const std::string& query,
                                     const Params& params,
                                     const std::vector<wire::FieldDef>& fields)
    : db_(db), query_(query), shape_(params), sizes_(firebird_shape(params)), fields_(fields),
      text_(firebird_text(query, params)) {
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_allocate_statement(status, db, &stmt_))
        throw_firebird(status, "Firebird");
    size_sqlda(out_area_, static_cast<int>(fields.size()));
    if (isc_dsql_prepare(status, tr, &stmt_, 0, text_.text.c_str(), SQL_DIALECT_V6,
                         sqlda(out_area_))) {
        ISC_STATUS_ARRAY ignore{};
        isc_dsql_free_statement(ignore, &stmt_, DSQL_drop);
        // The text goes with the message into the log: it is a constant, holding no value.
        throw_firebird(status, "Firebird, ao preparar \"" + text_.text + "\"");
    }
    auto release = [&](const ISC_STATUS* s) {
        ISC_STATUS_ARRAY ignore{};
        isc_dsql_free_statement(ignore, &stmt_, DSQL_drop);
        throw_firebird(s, "Firebird");
    };

    // The kind of statement: a query keeps a cursor open while its rows are read.
    const char item[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    if (isc_dsql_sql_info(status, &stmt_, sizeof item, item, sizeof info, info))
        release(status);
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        const long type = isc_vax_integer(info + 3, len);
        select_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        // INSERT … RETURNING: one row, handed back by the execution itself.
        returns_row_ = type == isc_info_sql_stmt_exec_procedure;
    }

    // Results: every column in the type asked for, nullable.
    const int columns = sqlda(out_area_)->sqld;
    if (columns > sqlda(out_area_)->sqln) {
        size_sqlda(out_area_, columns);
        if (isc_dsql_describe(status, &stmt_, SQL_DIALECT_V6, sqlda(out_area_)))
            release(status);
    }
    outputs_.resize(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& v = sqlda(out_area_)->sqlvar[i];
        Output& o = outputs_[static_cast<std::size_t>(i)];
        o.type = static_cast<std::size_t>(i) < fields.size()
                     ? fields[static_cast<std::size_t>(i)].type
                     : wire::FieldType::String;
        switch (o.type) {
        case wire::FieldType::String:
        case wire::FieldType::Date: {
            const bool text = (v.sqltype & ~1) == SQL_VARYING || (v.sqltype & ~1) == SQL_TEXT;
            v.sqltype = SQL_VARYING + 1;
            // A date, a number or a time stamp as text takes a few dozen characters.
            v.sqllen = static_cast<ISC_SHORT>(text ? std::max<int>(v.sqllen, 1) : 64);
            if (!text)
                v.sqlsubtype = 0;
            o.buffer.resize(static_cast<std::size_t>(v.sqllen) + 2);
            break;
        }
        case wire::FieldType::Float:
            v.sqltype = SQL_DOUBLE + 1;
            v.sqllen = sizeof(double);
            v.sqlscale = 0;
            o.buffer.resize(sizeof(double));
            break;
        case wire::FieldType::Integer:
        case wire::FieldType::Boolean:
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof(ISC_INT64);
            v.sqlscale = 0;
            o.buffer.resize(sizeof(ISC_INT64));
            break;
        }
        v.sqldata = o.buffer.data();
        v.sqlind = &o.null;
    }

    // Values: one per "?", each of its value's type.
    const int n_in = static_cast<int>(text_.order.size());
    size_sqlda(in_area_, n_in);
    if (n_in > 0 && isc_dsql_describe_bind(status, &stmt_, SQL_DIALECT_V6, sqlda(in_area_)))
        release(status);
    inputs_.resize(static_cast<std::size_t>(n_in));
}

FirebirdStatement::~FirebirdStatement() {
    ISC_STATUS_ARRAY status{};
    // On a lost connection this fails; the handle goes with the attachment.
    isc_dsql_free_statement(status, &stmt_, DSQL_drop);
}

bool FirebirdStatement::fits(const Params& params,
                             const std::vector<wire::FieldDef>& fields) const {
    if (!shape_.same_shape(params) || fields.size() != fields_.size() ||
        firebird_shape(params) != sizes_)
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type != fields_[i].type)
            return false;
    return true;
}

void FirebirdStatement::execute(isc_tr_handle* tr, const Params& params) {
    ISC_STATUS_ARRAY status{};
    close();
    const auto& entries = params.entries();
    XSQLDA* in = sqlda(in_area_);
    in->sqld = static_cast<ISC_SHORT>(inputs_.size());
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        const Params::Entry& e = entries[text_.order[i]];
        XSQLVAR& v = in->sqlvar[i];
        Input& slot = inputs_[i];
        // Every value may be null, whatever Firebird guessed from the text.
        slot.null = e.ind == soci::i_null ? -1 : 0;
        v.sqlind = &slot.null;
        v.sqlscale = 0;
        switch (e.kind) {
        case Params::Kind::Text: {
            if (as_blob(e)) {
                v.sqltype = SQL_BLOB + 1;
                v.sqlsubtype = 1; // text
                v.sqllen = sizeof(ISC_QUAD);
                slot.buffer.resize(sizeof(ISC_QUAD));
                const ISC_QUAD id = write_blob(tr, e.text);
                std::memcpy(slot.buffer.data(), &id, sizeof id);
                break;
            }
            v.sqltype = SQL_VARYING + 1;
            v.sqlsubtype = 4; // UTF8
            v.sqllen = static_cast<ISC_SHORT>(std::max<std::size_t>(e.text.size(), 1));
            // Firebird reads the whole declared length, so an empty text still has one byte.
            slot.buffer.resize(static_cast<std::size_t>(v.sqllen) + 2);
            const auto len = static_cast<unsigned short>(e.text.size());
            std::memcpy(slot.buffer.data(), &len, 2);
            std::memcpy(slot.buffer.data() + 2, e.text.data(), e.text.size());
            break;
        }
        case Params::Kind::Real:
            v.sqltype = SQL_DOUBLE + 1;
            v.sqllen = sizeof(double);
            slot.buffer.resize(sizeof(double));
            std::memcpy(slot.buffer.data(), &e.real, sizeof(double));
            break;
        case Params::Kind::Integer: {
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof(ISC_INT64);
            const ISC_INT64 n = e.integer;
            slot.buffer.resize(sizeof n);
            std::memcpy(slot.buffer.data(), &n, sizeof n);
            break;
        }
        }
        v.sqldata = slot.buffer.data();
    }
    XSQLDA* out = returns_row_ && !outputs_.empty() ? sqlda(out_area_) : nullptr;
    if (isc_dsql_execute2(status, tr, &stmt_, SQL_DIALECT_V6, inputs_.empty() ? nullptr : in, out))
        throw_firebird(status, "Firebird");
    open_ = select_;
    row_waiting_ = out != nullptr;
}

ISC_QUAD FirebirdStatement::write_blob(isc_tr_handle* tr, const std::string& text) {
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (isc_create_blob2(status, db_, tr, &blob, &id, 0, nullptr))
        throw_firebird(status, "Firebird");
    // A segment's length is 16 bits.
    constexpr std::size_t segment = 32768;
    for (std::size_t at = 0; at < text.size(); at += segment) {
        const auto len = static_cast<unsigned short>(std::min(segment, text.size() - at));
        if (isc_put_segment(status, &blob, len, text.data() + at)) {
            ISC_STATUS_ARRAY ignore{};
            isc_cancel_blob(ignore, &blob);
            throw_firebird(status, "Firebird");
        }
    }
    if (isc_close_blob(status, &blob))
        throw_firebird(status, "Firebird");
    return id;
}

bool FirebirdStatement::fetch() {
    if (row_waiting_) {
        row_waiting_ = false;
        return true;
    }
    if (!open_)
        return false;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc = isc_dsql_fetch(status, &stmt_, SQL_DIALECT_V6, sqlda(out_area_));
    if (rc == 0)
        return true;
    if (rc == 100) {
        close();
        return false;
    }
    open_ = false;
    throw_firebird(status, "Firebird");
}

void FirebirdStatement::close() {
    if (!open_)
        return;
    open_ = false;
    ISC_STATUS_ARRAY status{};
    isc_dsql_free_statement(status, &stmt_, DSQL_close);
}

wire::Value FirebirdStatement::value(std::size_t col, const std::string& name) const {
    const Output& o = outputs_[col];
    if (o.null == -1)
        return std::monostate{};
    switch (o.type) {
    case wire::FieldType::String:
    case wire::FieldType::Date: {
        unsigned short len = 0;
        std::memcpy(&len, o.buffer.data(), 2);
        std::string_view text(o.buffer.data() + 2, len);
        if (o.type == wire::FieldType::String)
            return std::string(text);
        if (auto d = wire::parse_iso_date(text.substr(0, 10)))
            return *d;
        throw soci::soci_error("coluna " + name + " com data inesperada no banco de dados");
    }
    case wire::FieldType::Float: {
        double d = 0;
        std::memcpy(&d, o.buffer.data(), sizeof d);
        return d;
    }
    case wire::FieldType::Integer:
    case wire::FieldType::Boolean: {
        ISC_INT64 n = 0;
        std::memcpy(&n, o.buffer.data(), sizeof n);
        if (o.type == wire::FieldType::Boolean)
            return n != 0;
        return static_cast<std::int64_t>(n);
    }
    }
    return std::monostate{};
}

long long FirebirdStatement::changes() {
    ISC_STATUS_ARRAY status{};
    const char item[] = {isc_info_sql_records};
    char info[64] = {};
    if (isc_dsql_sql_info(status, &stmt_, sizeof item, item, sizeof info, info))
        throw_firebird(status, "Firebird");
    if (info[0] != isc_info_sql_records)
        return 0;
    long long n = 0;
    // isc_info_sql_records, length, then counters: kind, length, value.
    const char* p = info + 3;
    const char* end = info + sizeof info;
    while (p < end && *p != isc_info_end) {
        const char kind = *p;
        const short len = static_cast<short>(isc_vax_integer(p + 1, 2));
        const long count = isc_vax_integer(p + 3, len);
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count ||
            kind == isc_info_req_delete_count)
            n += count;
        p += 3 + len;
    }
    return n;
}

} // namespace objv::server

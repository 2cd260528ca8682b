#include "change_set_writer.hpp"

#include "errors.hpp"
#include "sql.hpp"

#include <fmt/format.h>

namespace objv::server {

namespace {

bool type_fits(wire::FieldType column, wire::FieldType field) {
    // A float column takes integral numbers too: some writers drop the ".0".
    return column == field ||
           (column == wire::FieldType::Float && field == wire::FieldType::Integer);
}

wire::Value column_value(const ColumnSpec& c, const wire::Value& v, const Args& args,
                         std::size_t arg, const std::string& where) {
    if (wire::is_null(v)) {
        if (c.key)
            args.fail(arg, fmt::format("{}: falta o valor de {}", where, c.name));
        return v;
    }
    if (auto* s = std::get_if<std::string>(&v); s && c.size && utf8_length(*s) > c.size)
        args.fail(arg, fmt::format("{}: {} com mais de {} caracteres", where, c.name, c.size));
    if (auto* i = std::get_if<std::int64_t>(&v); i && c.type == wire::FieldType::Float)
        return static_cast<double>(*i);
    return v;
}

wire::Row table_row(const TableSpec& spec, const std::vector<int>& index, const wire::Row& row,
                    const Args& args, std::size_t arg, const std::string& where) {
    wire::Row out;
    out.reserve(spec.columns.size());
    for (std::size_t c = 0; c < spec.columns.size(); ++c)
        out.push_back(column_value(spec.columns[c], row[static_cast<std::size_t>(index[c])], args,
                                   arg, where));
    return out;
}

// " WHERE K1 = :P0 AND K2 = :P1" over the key columns, or over every column (null-safe) when
// `all_columns`: a stale copy then matches nothing.
std::string where_clause(Dialect d, const TableSpec& spec, const char* prefix, bool all_columns) {
    std::string out;
    for (std::size_t c = 0; c < spec.columns.size(); ++c) {
        if (!all_columns && !spec.columns[c].key)
            continue;
        std::string param = fmt::format(":{}{}", prefix, c);
        out += out.empty() ? " WHERE " : " AND ";
        out += spec.columns[c].key ? fmt::format("{} = {}", spec.columns[c].name, param)
                                   : null_safe_equal(d, spec.columns[c].name, param);
    }
    return out;
}

void bind_row(Params& p, const TableSpec& spec, const char* prefix, const wire::Row& row,
              bool keys_only) {
    for (std::size_t c = 0; c < spec.columns.size(); ++c)
        if (!keys_only || spec.columns[c].key)
            p.value(fmt::format("{}{}", prefix, c), row[c]);
}

bool same_key(const TableSpec& spec, const wire::Row& a, const wire::Row& b) {
    for (std::size_t c = 0; c < spec.columns.size(); ++c)
        if (spec.columns[c].key && a[c] != b[c])
            return false;
    return true;
}

// Refuses an insert, or a modify that moves a row to another key, that lacks a parent row or
// lands on an existing key.
void check_new_key(soci::session& sql, Dialect d, const TableSpec& spec, const wire::Row& row) {
    for (const ParentCheck& parent : spec.parents) {
        Params p;
        for (const char* col : parent.columns)
            for (std::size_t c = 0; c < spec.columns.size(); ++c)
                if (std::string_view(spec.columns[c].name) == col)
                    p.value(col, row[c]);
        if (fetch_count(sql, parent.query, std::move(p)) == 0)
            throw Refusal(parent.message);
    }
    Params p;
    bind_row(p, spec, "K", row, true);
    if (fetch_count(
            sql,
            fmt::format("SELECT COUNT(*) FROM {}{}", spec.table, where_clause(d, spec, "K", false)),
            std::move(p)) > 0)
        throw Refusal(spec.duplicate_message);
}

void write_one(soci::session& sql, Dialect d, const TableSpec& spec, const TableChange& ch) {
    std::string names, values, sets;
    for (std::size_t c = 0; c < spec.columns.size(); ++c) {
        const char* sep = c ? ", " : "";
        names += fmt::format("{}{}", sep, spec.columns[c].name);
        values += fmt::format("{}:N{}", sep, c);
        sets += fmt::format("{}{} = :N{}", sep, spec.columns[c].name, c);
    }
    switch (ch.op) {
    case wire::Change::Op::Insert: {
        check_new_key(sql, d, spec, ch.new_values);
        Params p;
        bind_row(p, spec, "N", ch.new_values, false);
        execute(sql, fmt::format("INSERT INTO {} ({}) VALUES ({})", spec.table, names, values),
                std::move(p));
        return;
    }
    case wire::Change::Op::Modify: {
        if (!same_key(spec, ch.old_values, ch.new_values))
            check_new_key(sql, d, spec, ch.new_values);
        Params p;
        bind_row(p, spec, "N", ch.new_values, false);
        bind_row(p, spec, "O", ch.old_values, false);
        if (execute(sql,
                    fmt::format("UPDATE {} SET {}{}", spec.table, sets,
                                where_clause(d, spec, "O", true)),
                    std::move(p)) != 1)
            throw Refusal(msg::stale_row);
        return;
    }
    case wire::Change::Op::Delete: {
        Params p;
        bind_row(p, spec, "O", ch.old_values, false);
        if (execute(sql,
                    fmt::format("DELETE FROM {}{}", spec.table, where_clause(d, spec, "O", true)),
                    std::move(p)) != 1)
            throw Refusal(msg::stale_row);
        return;
    }
    }
}

} // namespace

std::vector<TableChange> read_changes(const TableSpec& spec, const wire::ChangeSet& changes,
                                      const Args& args, std::size_t arg) {
    std::vector<int> index;
    for (const ColumnSpec& c : spec.columns) {
        int i = changes.field_index(c.name);
        if (i < 0)
            args.fail(arg, fmt::format("falta o campo {}", c.name));
        if (!type_fits(c.type, changes.fields[static_cast<std::size_t>(i)].type))
            args.fail(arg, fmt::format("o campo {} deve ser do tipo {}", c.name,
                                       wire::field_type_name(c.type)));
        index.push_back(i);
    }
    std::vector<TableChange> out;
    out.reserve(changes.changes.size());
    for (std::size_t n = 0; n < changes.changes.size(); ++n) {
        const wire::Change& ch = changes.changes[n];
        const std::string where = fmt::format("alteração {}", n + 1);
        TableChange t{ch.op, {}, {}};
        if (ch.op != wire::Change::Op::Insert)
            t.old_values = table_row(spec, index, ch.old_values, args, arg, where);
        if (ch.op != wire::Change::Op::Delete)
            t.new_values = table_row(spec, index, ch.new_values, args, arg, where);
        out.push_back(std::move(t));
    }
    return out;
}

void write_changes(soci::session& sql, Dialect dialect, const TableSpec& spec,
                   const std::vector<TableChange>& changes) {
    WriteTransaction tx(sql, dialect);
    for (const TableChange& ch : changes) {
        try {
            write_one(sql, dialect, spec, ch);
        } catch (const soci::soci_error& e) {
            // Another client wrote the same key between our check and our write.
            if (is_constraint_violation(e))
                throw Refusal(spec.duplicate_message);
            throw;
        }
    }
    tx.commit();
}

} // namespace objv::server

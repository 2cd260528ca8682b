/*
 * Turns a change set into rows laid out as a TableSpec describes, then applies them to its table.
 * read_changes does the checks that need no database and puts the values in the order of the
 * spec's columns; from there on, a column's position also numbers its SQL parameter. write_changes
 * applies the changes one by one in a single transaction, with an audit entry for each. An update
 * or delete must match the complete old row, so a row that another client changed in the meantime
 * refuses the whole set.
 */
#include "change_set_writer.hpp"

#include "errors.hpp"
#include "sql.hpp"

#include <fmt/format.h>

namespace objv::server {

namespace {

// The allowance goes one way only: a float field for an integer column is refused, as it could
// lose a fraction.
bool type_fits(wire::FieldType column, wire::FieldType field) {
    // A float column takes integral numbers too: some writers drop the ".0".
    return column == field ||
           (column == wire::FieldType::Float && field == wire::FieldType::Integer);
}

// Returns the value as the column stores it, or fails with `where` and the column's name. The type
// itself was already checked per field in read_changes.
wire::Value column_value(const ColumnSpec& c, const wire::Value& v, const Args& args,
                         std::size_t arg, const std::string& where) {
    // A null is allowed outside the key. Refusing it in key columns is what lets where_clause
    // compare them with a plain "=".
    if (wire::is_null(v)) {
        if (c.key)
            args.fail(arg, fmt::format("{}: falta o valor de {}", where, c.name));
        return v;
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        // A size of 0 means no limit. The length is measured in characters and not bytes: "ação"
        // counts 4 although it takes 6 bytes in UTF-8.
        if (c.size && utf8_length(*s) > c.size)
            args.fail(arg, fmt::format("{}: {} com mais de {} caracteres", where, c.name, c.size));
        if (has_control_character(*s))
            args.fail(arg, fmt::format("{}: {} com caractere de controle", where, c.name));
    }
    // Completes what type_fits lets through: an integer 5 for a float column becomes 5.0, so it is
    // bound with the column's type.
    if (auto* i = std::get_if<std::int64_t>(&v); i && c.type == wire::FieldType::Float)
        return static_cast<double>(*i);
    return v;
}

// `index[c]` is the place in the change set of the spec's column c, so the client may send its
// fields in any order, and fields the spec lacks are dropped.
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
        // Numbered by column position, also when columns are skipped: keys at positions 0 and 2
        // give :K0 and :K2. bind_row numbers in the same way.
        std::string param = fmt::format(":{}{}", prefix, c);
        out += out.empty() ? " WHERE " : " AND ";
        out += spec.columns[c].key ? fmt::format("{} = {}", spec.columns[c].name, param)
                                   : null_safe_equal(d, spec.columns[c].name, param);
    }
    return out;
}

// Prefix and choice of columns must agree with the statement: `keys_only` goes with a where_clause
// over the keys, and all columns with the other form or with a list of new values.
void bind_row(Params& p, const TableSpec& spec, const char* prefix, const wire::Row& row,
              bool keys_only) {
    for (std::size_t c = 0; c < spec.columns.size(); ++c)
        if (!keys_only || spec.columns[c].key)
            p.value(fmt::format("{}{}", prefix, c), row[c]);
}

// Non-key columns are ignored, so a changed target value alone does not count as a move.
bool same_key(const TableSpec& spec, const wire::Row& a, const wire::Row& b) {
    for (std::size_t c = 0; c < spec.columns.size(); ++c)
        if (spec.columns[c].key && a[c] != b[c])
            return false;
    return true;
}

// Refuses an insert, or a modify that moves a row to another key, that lacks a parent row or
// lands on an existing key.
void check_new_key(Connection& c, const TableSpec& spec, const wire::Row& row) {
    for (const ParentCheck& parent : spec.parents) {
        Params p;
        // A parent's query names its parameters after the columns, not by position, so each listed
        // column is looked up in the spec to find its value.
        for (const char* col : parent.columns)
            for (std::size_t i = 0; i < spec.columns.size(); ++i)
                if (std::string_view(spec.columns[i].name) == col)
                    p.value(col, row[i]);
        if (c.fetch_count(parent.query, p) == 0)
            throw Refusal(parent.message);
    }
    // Gives the clear message in the usual case. A row added by another client after this check is
    // caught by the constraint handling in write_changes.
    Params p;
    bind_row(p, spec, "K", row, true);
    if (c.fetch_count(fmt::format("SELECT COUNT(*) FROM {}{}", spec.table,
                                  where_clause(c.dialect(), spec, "K", false)),
                      p) > 0)
        throw Refusal(spec.duplicate_message);
}

void write_one(Connection& c, const TableSpec& spec, const TableChange& ch,
               const AuditStamp& stamp) {
    const Dialect d = c.dialect();
    // For columns A and B these become "A, B", ":N0, :N1" and "A = :N0, B = :N1".
    std::string names, values, sets;
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        const char* sep = i ? ", " : "";
        names += fmt::format("{}{}", sep, spec.columns[i].name);
        values += fmt::format("{}:N{}", sep, i);
        sets += fmt::format("{}{} = :N{}", sep, spec.columns[i].name, i);
    }
    switch (ch.op) {
    case wire::Change::Op::Insert: {
        check_new_key(c, spec, ch.new_values);
        Params p;
        bind_row(p, spec, "N", ch.new_values, false);
        c.execute(fmt::format("INSERT INTO {} ({}) VALUES ({})", spec.table, names, values), p);
        audit_target_change(c, stamp, audit_op::insert, {}, ch.new_values);
        return;
    }
    case wire::Change::Op::Modify: {
        // The new key is checked only when it differs; for an unchanged key the duplicate check
        // would find the row itself and refuse each plain edit.
        const bool moved = !same_key(spec, ch.old_values, ch.new_values);
        if (moved)
            check_new_key(c, spec, ch.new_values);
        Params p;
        // The new values feed SET and the old ones WHERE in one statement, so the prefixes N and O
        // keep them apart.
        bind_row(p, spec, "N", ch.new_values, false);
        bind_row(p, spec, "O", ch.old_values, false);
        // No row updated means that some column no longer holds the value the client read, or that
        // the row is gone.
        if (c.execute(fmt::format("UPDATE {} SET {}{}", spec.table, sets,
                                  where_clause(d, spec, "O", true)),
                      p) != 1)
            throw Refusal(msg::stale_row);
        // A row moved to another key reads, key by key, as removed here and added there.
        if (moved) {
            audit_target_change(c, stamp, audit_op::remove, ch.old_values, {});
            audit_target_change(c, stamp, audit_op::insert, {}, ch.new_values);
        } else {
            audit_target_change(c, stamp, audit_op::modify, ch.old_values, ch.new_values);
        }
        return;
    }
    case wire::Change::Op::Delete: {
        Params p;
        bind_row(p, spec, "O", ch.old_values, false);
        // The same test as for an update: a row changed since the client read it is not deleted.
        if (c.execute(fmt::format("DELETE FROM {}{}", spec.table, where_clause(d, spec, "O", true)),
                      p) != 1)
            throw Refusal(msg::stale_row);
        audit_target_change(c, stamp, audit_op::remove, ch.old_values, {});
        return;
    }
    }
}

} // namespace

// The fields are checked once for the whole set, then the values change by change. Messages count
// changes from 1, so the first is "alteração 1".
std::vector<TableChange> read_changes(const TableSpec& spec, const wire::ChangeSet& changes,
                                      const Args& args, std::size_t arg) {
    std::vector<int> index;
    for (const ColumnSpec& c : spec.columns) {
        // The lookup gives a negative index for an absent field, which must not reach the indexing
        // below.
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
        // The side a change doesn't have stays empty: no old row for an insert, no new row for a
        // delete. write_one relies on `op` to read only the side that is there.
        TableChange t{ch.op, {}, {}};
        if (ch.op != wire::Change::Op::Insert)
            t.old_values = table_row(spec, index, ch.old_values, args, arg, where);
        if (ch.op != wire::Change::Op::Delete)
            t.new_values = table_row(spec, index, ch.new_values, args, arg, where);
        out.push_back(std::move(t));
    }
    return out;
}

// The changes run in the order given, so a delete followed by an insert of the same key passes the
// duplicate check.
void write_changes(Connection& c, const TableSpec& spec, const std::vector<TableChange>& changes,
                   const AuditStamp& stamp) {
    WriteTransaction tx(c);
    for (const TableChange& ch : changes) {
        try {
            write_one(c, spec, ch, stamp);
        } catch (const soci::soci_error& e) {
            // Another client wrote the same key between our check and our write.
            if (is_constraint_violation(e))
                throw Refusal(spec.duplicate_message);
            // Other database errors are passed on unchanged, since the duplicate message would
            // mislead.
            throw;
        }
    }
    // Reached only when each change was written; an exception leaves the loop before the commit.
    tx.commit();
}

} // namespace objv::server

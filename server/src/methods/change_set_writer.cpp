#include "methods/change_set_writer.hpp"

#include "approval/month_lock.hpp"
#include "methods/errors.hpp"
#include "storage/sql.hpp"

#include <fmt/format.h>

#include <stdexcept>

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
    if (auto* s = std::get_if<std::string>(&v)) {
        if (c.size && utf8_length(*s) > c.size)
            args.fail(arg, fmt::format("{}: {} com mais de {} caracteres", where, c.name, c.size));
        if (has_control_character(*s))
            args.fail(arg, fmt::format("{}: {} com caractere de controle", where, c.name));
    }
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

// " WHERE C0 = :O0 AND C1 = :O1 …" over every column, keys by equality and the others
// null-safe: a stale copy then matches nothing.
std::string where_all(const Engine& e, const TableSpec& spec) {
    std::string out;
    for (std::size_t c = 0; c < spec.columns.size(); ++c) {
        const std::string param = fmt::format(":O{}", c);
        out += out.empty() ? " WHERE " : " AND ";
        out += spec.columns[c].key ? fmt::format("{} = {}", spec.columns[c].name, param)
                                   : e.null_safe_equal(spec.columns[c].name, param);
    }
    return out;
}

void bind_row(Params& p, const std::vector<std::string>& names, const wire::Row& row) {
    for (std::size_t c = 0; c < names.size(); ++c)
        p.value(names[c], row[c]);
}

// Thrown from inside a write when a foreign key refused a row; turned into the message of the
// missing parent once the write is undone.
struct MissingParent {
    wire::Row row;
};

// Runs one change's statement and turns the database's refusals into the table's.
long long run_change(Connection& c, const TableSpec& spec, const std::string& text, const Params& p,
                     const wire::Row& new_values) {
    try {
        return c.execute(text, p);
    } catch (const soci::soci_error& e) {
        if (is_concurrent_change(e))
            throw Refusal(msg::stale_row);
        switch (violation_of(e)) {
        case Violation::Key:
            throw Refusal(spec.duplicate_message);
        case Violation::Parent:
            throw MissingParent{new_values};
        case Violation::None:
            break;
        }
        throw;
    }
}

void write_one(Connection& c, const TableWriter& t, const TableChange& ch) {
    const TableSpec& spec = t.spec();
    const TableWriter::Texts& texts = t.texts(c.engine());
    Params p;
    switch (ch.op) {
    case wire::Change::Op::Insert:
        bind_row(p, t.new_names(), ch.new_values);
        run_change(c, spec, texts.insert, p, ch.new_values);
        return;
    case wire::Change::Op::Modify:
        bind_row(p, t.new_names(), ch.new_values);
        bind_row(p, t.old_names(), ch.old_values);
        if (run_change(c, spec, texts.update, p, ch.new_values) != 1)
            throw Refusal(msg::stale_row);
        return;
    case wire::Change::Op::Delete:
        bind_row(p, t.old_names(), ch.old_values);
        if (run_change(c, spec, texts.remove, p, ch.old_values) != 1)
            throw Refusal(msg::stale_row);
        return;
    }
}

// The audit row(s) of a change just written. A row moved to another key reads, key by key, as
// removed there and added here.
void audit_one(Connection& c, const TableSpec& spec, const TableChange& ch,
               const AuditStamp& stamp) {
    switch (ch.op) {
    case wire::Change::Op::Insert:
        audit_target_change(c, stamp, audit_op::insert, {}, ch.new_values);
        return;
    case wire::Change::Op::Delete:
        audit_target_change(c, stamp, audit_op::remove, ch.old_values, {});
        return;
    case wire::Change::Op::Modify:
        for (std::size_t i = 0; i < spec.columns.size(); ++i)
            if (spec.columns[i].key && ch.old_values[i] != ch.new_values[i]) {
                audit_target_change(c, stamp, audit_op::remove, ch.old_values, {});
                audit_target_change(c, stamp, audit_op::insert, {}, ch.new_values);
                return;
            }
        audit_target_change(c, stamp, audit_op::modify, ch.old_values, ch.new_values);
        return;
    }
}

// The message of the first parent row that `row` lacks. A parent that came back since the
// write failed leaves the first parent's message: the write was refused for it.
const char* missing_parent(Connection& c, const TableSpec& spec, const wire::Row& row) {
    for (const ParentCheck& parent : spec.parents) {
        Params p;
        for (const char* col : parent.columns)
            for (std::size_t i = 0; i < spec.columns.size(); ++i)
                if (std::string_view(spec.columns[i].name) == col)
                    p.value(col, row[i]);
        if (c.fetch_count(parent.query, p) == 0)
            return parent.message;
    }
    return spec.parents.front().message;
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

TableWriter::TableWriter(TableSpec spec) : spec_(std::move(spec)) {
    std::string names, values, sets;
    for (std::size_t i = 0; i < spec_.columns.size(); ++i) {
        const char* sep = i ? ", " : "";
        new_names_.push_back(fmt::format("N{}", i));
        old_names_.push_back(fmt::format("O{}", i));
        names += fmt::format("{}{}", sep, spec_.columns[i].name);
        values += fmt::format("{}:N{}", sep, i);
        sets += fmt::format("{}{} = :N{}", sep, spec_.columns[i].name, i);
    }
    for (const Engine* e : engines()) {
        Texts t;
        t.insert = fmt::format("INSERT INTO {} ({}) VALUES ({})", spec_.table, names, values);
        t.update = fmt::format("UPDATE {} SET {}{}", spec_.table, sets, where_all(*e, spec_));
        t.remove = fmt::format("DELETE FROM {}{}", spec_.table, where_all(*e, spec_));
        texts_.emplace_back(e, std::move(t));
    }
}

const TableWriter::Texts& TableWriter::texts(const Engine& e) const {
    for (const auto& [engine, t] : texts_)
        if (engine == &e)
            return t;
    throw std::logic_error("motor de banco de dados não registrado");
}

Params single_insert_params(const TableWriter& table, const TableChange& insert,
                            const AuditStamp& stamp) {
    Params p = audit_target_change_params(stamp, audit_op::insert, {}, insert.new_values);
    bind_row(p, table.new_names(), insert.new_values);
    return p;
}

void write_changes(Storage& storage, const TableWriter& table,
                   const std::vector<TableChange>& changes, const AuditStamp& stamp) {
    try {
        // The months the changes write to, old and new; the branch and the date are the first
        // and the third column of every target table.
        std::vector<BranchMonth> months;
        for (const TableChange& ch : changes)
            for (const wire::Row* row : {&ch.old_values, &ch.new_values})
                if (row->size() > 2)
                    if (const auto* branch = std::get_if<std::string>(&(*row)[0]))
                        if (const auto* day = std::get_if<wire::Date>(&(*row)[2]))
                            months.push_back({*branch, *day});
        storage.write(
            [&](Connection& c) {
                // In the write's own transaction, so that no approval comes between the check
                // and the rows: a change of one row is then no longer the single statement it
                // could be on PostgreSQL.
                require_open_months(c, months);
                for (const TableChange& ch : changes) {
                    write_one(c, table, ch);
                    // In the change's own savepoint or transaction: kept exactly when it is.
                    audit_one(c, table.spec(), ch, stamp);
                }
            },
            Storage::Statements::Many);
    } catch (const MissingParent& m) {
        // Looked up only now, with the change undone: a write that succeeds pays for none of it.
        const char* message = storage.with_connection(
            [&](Connection& c) { return missing_parent(c, table.spec(), m.row); });
        throw Refusal(message);
    }
}

} // namespace objv::server

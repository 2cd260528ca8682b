// TADOIBQuery: the text of the configured dialect run on the shared session, every parameter
// bound by name (a cleared one as null), the rows loaded as text into the query's record set.
#include "objv/host/query.hpp"

#include "firebird_statement.hpp"
#include "sql_params.hpp"

#include "objv/host/functions.hpp"

#include "objv/toolkit/errors.hpp"
#include "objv/wire/text.hpp"

#include <soci/soci.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace objv::host {

namespace {

using wire::iequals;
using wire::upper;

// Without a line break, find gives npos and the whole text is kept. Trailing blanks go too,
// including the carriage return of a "\r\n" ending.
std::string first_line(std::string_view s) {
    auto end = s.find('\n');
    std::string line(s.substr(0, end));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

// A column read as text: SQLite reports expressions as texts anyway, and the screens declare
// their query fields as texts. A fixed-width column comes padded on PostgreSQL: trimmed.
std::optional<std::string> column_text(const soci::row& r, std::size_t i) {
    // Checked before any get, because SOCI throws when a null column is read as a plain value.
    if (r.get_indicator(i) == soci::i_null)
        return std::nullopt;
    char buf[64];
    switch (r.get_properties(i).get_data_type()) {
    case soci::dt_string:
    case soci::dt_xml: {
        auto s = r.get<std::string>(i);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    case soci::dt_double:
        // Fifteen significant digits keep 0.1 as "0.1", where seventeen would show
        // 0.10000000000000001. A whole number such as 3.0 becomes "3", which an Integer field
        // still accepts.
        std::snprintf(buf, sizeof buf, "%.15g", r.get<double>(i));
        return std::string(buf);
    case soci::dt_integer:
        return std::to_string(r.get<int>(i));
    case soci::dt_long_long:
        return std::to_string(r.get<long long>(i));
    case soci::dt_unsigned_long_long:
        return std::to_string(r.get<unsigned long long>(i));
    case soci::dt_date: {
        auto t = r.get<std::tm>(i);
        // std::tm counts years from 1900 and months from 0, so 124, 0, 5 becomes "2024-01-05". The
        // time of day is dropped.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        return std::string(buf);
    }
    // A blob has no text form here and reads as null.
    case soci::dt_blob:
        return std::nullopt;
    }
    return std::nullopt;
}

// The text of a column as a value of a declared field's type.
wire::Value convert(const std::string& text, const wire::FieldDef& f) {
    // Declared as returning a value, though it only throws, so that it can stand in the
    // conditional expressions and returns below.
    auto refuse = [&]() -> wire::Value {
        throw tk::Error("O valor \"" + text + "\" da coluna " + f.name + " não é do tipo " +
                        std::string(wire::field_type_name(f.type)) + ".");
    };
    switch (f.type) {
    case wire::FieldType::String:
        return text;
    case wire::FieldType::Float: {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        return end && *end == '\0' && !text.empty() ? wire::Value{v} : refuse();
    }
    // The whole text must be used up: "12" is taken, while "12.5" stops at the point and is
    // refused, as is an empty text.
    case wire::FieldType::Integer: {
        char* end = nullptr;
        long long v = std::strtoll(text.c_str(), &end, 10);
        return end && *end == '\0' && !text.empty() ? wire::Value{std::int64_t{v}} : refuse();
    }
    case wire::FieldType::Boolean:
        if (text == "1" || iequals(text, "t") || iequals(text, "true"))
            return true;
        if (text == "0" || iequals(text, "f") || iequals(text, "false"))
            return false;
        return refuse();
    case wire::FieldType::Date:
        // Only the first ten characters count, so a timestamp such as "2024-01-05 10:30:00" gives
        // its date.
        if (auto d = wire::parse_iso_date(std::string_view(text).substr(0, 10)))
            return *d;
        return refuse();
    }
    return refuse();
}

} // namespace

// An exact match wins; otherwise the names are compared without regard to case. The reference
// leads into the map, so a value set through it is what Open later binds.
Param& Params::ParamByName(const std::string& name) {
    if (auto it = params_.find(name); it != params_.end())
        return it->second;
    for (auto& [key, param] : params_)
        if (iequals(key, name))
            return param;
    throw tk::Error("A consulta não tem o parâmetro " + name + ".");
}

// Names differing only in case share one parameter, under the spelling declared first. A name
// already present keeps its value.
void Params::declare(const std::string& name) {
    for (auto& [key, param] : params_)
        if (iequals(key, name))
            return;
    params_.emplace(name, Param(name));
}

// The record set takes the query's own name, which is why the name is copied to the base class and
// not moved.
TADOIBQuery::TADOIBQuery(tk::Form* f, std::string name, tk::Control* parent)
    : tk::Component(f, name, parent), rows_(std::make_unique<tk::RecordSet>(name)) {}

TADOIBQuery::~TADOIBQuery() = default;

const std::string& TADOIBQuery::text_for(Dialect d) const {
    switch (d) {
    case Dialect::Oracle:
        return SQL_ORACLE;
    case Dialect::MSSQL:
        return SQL_MSSQL;
    case Dialect::InterBase:
        return SQL_IB;
    case Dialect::SQLite:
    case Dialect::PostgreSQL:
        return SQL;
    }
    return SQL;
}

void TADOIBQuery::declare_params() {
    // The texts may be set after the first look at the parameters: declaring again keeps the
    // values already given and adds the new names.
    for (const auto* text : {&SQL, &SQL_ORACLE, &SQL_MSSQL, &SQL_IB})
        for (const auto& n : detail::parameter_names(*text))
            params_.declare(n);
    declared_ = true;
}

Params& TADOIBQuery::GetIBParams() {
    declare_params();
    return params_;
}

void TADOIBQuery::Open() {
    auto& db = dtmDBGeral();
    const auto& text = text_for(db.dialect());
    if (EmptyString(text))
        throw tk::Error("A consulta " + name() + " não tem texto para o banco de dados " +
                        std::string(dialect_name(db.dialect())) + ".");
    declare_params();
    auto& session = db.session();
    // Firebird's client supports no name used twice: its text goes with "?" markers, bound in
    // order. The text itself runs as written.
    const bool firebird = detail::is_firebird(session);
    detail::PositionalText positional;
    std::vector<std::string> names;
    if (firebird) {
        positional = detail::positional_text(text);
        names = positional.names;
    } else {
        names = detail::parameter_names(text);
    }
    // Opening again runs the text again; a failure leaves the query closed.
    Close();

    // Every name is bound, a null one too: PostgreSQL refuses a name left unbound.
    std::vector<std::string> values(names.size());
    // Everything starts as null; the loop below marks as present just the parameters that hold a
    // value. An empty text is a value and is bound as such.
    std::vector<soci::indicator> indicators(names.size(), soci::i_null);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& p = params_.ParamByName(names[i]);
        if (p.value()) {
            values[i] = *p.value();
            indicators[i] = soci::i_ok;
        }
    }

    wire::DataPacket packet;
    // Fields declared on the record set fix the packet's names, types and order. Without any, they
    // come from the first row's columns.
    for (const auto& f : rows_->fields())
        packet.fields.push_back({f->name(), f->type(), f->size()});
    const bool declared_fields = !packet.fields.empty();

    try {
        soci::row row;
        soci::statement st(session);
        // soci::use keeps references to these elements, so both vectors have their final size
        // beforehand and must not grow until the statement is done.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (firebird)
                st.exchange(soci::use(values[i], indicators[i]));
            else
                st.exchange(soci::use(values[i], indicators[i], names[i]));
        st.exchange(soci::into(row));
        st.alloc();
        st.prepare(firebird ? positional.text : text);
        st.define_and_bind();
        // Must come after define_and_bind, which sets up the input descriptions, and before
        // execute, which reads them.
        if (firebird) {
            detail::allow_null_inputs(st);
            // A null parameter stays without a value here, so that it is not measured as an empty
            // text.
            std::vector<std::optional<std::string>> given(names.size());
            for (std::size_t i = 0; i < names.size(); ++i)
                if (indicators[i] == soci::i_ok)
                    given[i] = values[i];
            if (auto too_long = detail::first_too_long(st, given))
                throw tk::Error("O valor do parâmetro " + names[too_long->input] + " da consulta " +
                                name() + " tem mais de " + std::to_string(too_long->characters) +
                                " caracteres.");
        }
        // Passing true also fetches the first row; the result is false when there is none.
        bool got = st.execute(true);
        std::vector<int> column_of; // packet field -> row column, -1 when absent
        bool mapped = false;
        while (got) {
            // Columns are matched to fields once, on the first row. A result without rows
            // therefore loads the declared fields alone, or none at all.
            if (!mapped) {
                if (!declared_fields) {
                    for (std::size_t c = 0; c < row.size(); ++c)
                        packet.fields.push_back(
                            {upper(row.get_properties(c).get_name()), wire::FieldType::String, 0});
                }
                for (const auto& f : packet.fields) {
                    int found = -1;
                    // The search does not stop at a match: if two columns share a name, the last
                    // one is used. A declared field with no column stays at -1 and is null in each
                    // row.
                    for (std::size_t c = 0; c < row.size(); ++c)
                        if (iequals(row.get_properties(c).get_name(), f.name))
                            found = static_cast<int>(c);
                    column_of.push_back(found);
                }
                mapped = true;
            }
            wire::Row out;
            for (std::size_t k = 0; k < packet.fields.size(); ++k) {
                int c = column_of[k];
                auto text_value =
                    c < 0 ? std::nullopt : column_text(row, static_cast<std::size_t>(c));
                out.push_back(text_value ? convert(*text_value, packet.fields[k]) : wire::Value{});
            }
            packet.rows.push_back(std::move(out));
            got = st.fetch();
        }
    } catch (const soci::soci_error& e) {
        // Only SOCI's own errors are reworded. The tk::Error thrown by convert or by the length
        // check passes through with its own message.
        throw tk::Error("Erro ao consultar o banco de dados (" + name() +
                        "): " + first_line(e.what()));
    }
    // Reached only after the last row has been read, so a failure halfway never leaves part of a
    // result in the record set.
    rows_->load(packet);
}

void TADOIBQuery::Close() {
    if (rows_->active())
        rows_->close();
}

bool TADOIBQuery::Active() const {
    return rows_->active();
}

bool TADOIBQuery::IsEmpty() const {
    // A closed query counts as empty, so callers need not test Active first.
    return !rows_->active() || rows_->is_empty();
}

} // namespace objv::host

// One row of a query as it is read (see Connection::scan), without copying it into values.
#pragma once

#include "objv/wire/packet.hpp"

#include <soci/soci.h>

#include <cstddef>
#include <string_view>

namespace objv::server {

// Valid during the call it is handed to only.
class RowView {
public:
    virtual ~RowView() = default;
    virtual bool null(std::size_t column) const = 0;
    // A String column's text.
    virtual std::string_view text(std::size_t column) const = 0;
    // A Date column's day (a time part, if any, dropped); throws on a text that is no date.
    virtual wire::Date date(std::size_t column) const = 0;
    // A Float column's number.
    virtual double number(std::size_t column) const = 0;
};

// The day of a date column read as a text; a time part, if any, is not ours to keep.
inline wire::Date date_of_text(std::string_view text, const wire::FieldDef& field) {
    if (auto d = wire::parse_iso_date(text.substr(0, 10)))
        return *d;
    throw soci::soci_error("coluna " + field.name + " com data inesperada no banco de dados");
}

} // namespace objv::server

// The conversions a field applies on writing. Internal to the toolkit; the texts of values are
// public (objv/toolkit/value_text.hpp).
#pragma once

#include "objv/toolkit/value_text.hpp"
#include "objv/wire/packet.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace objv::tk {

// A number with '.' or ',' as the decimal separator, blanks around it ignored.
std::optional<double> parse_number(std::string_view text);
std::optional<std::int64_t> parse_integer(std::string_view text);
// "dd/mm/yyyy" or "yyyy-mm-dd", a valid calendar date.
std::optional<wire::Date> parse_date(std::string_view text);

// Whether a cell of a packet column of type `column` can be stored in a field of type `field`.
bool column_fits(wire::FieldType column, wire::FieldType field);
// Brings a cell to the field's type (an integer into a floating-point field); false when the
// value is of another kind.
bool fit_cell(wire::Value& v, wire::FieldType field);

} // namespace objv::tk

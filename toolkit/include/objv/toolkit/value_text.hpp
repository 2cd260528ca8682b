// Texts of cell values, the one way every view shows them: a field's text, the grids and lookups
// of the desktop shell, the script shell's transcript. Dates dd/mm/yyyy, numbers without trailing
// zeros, nothing for null.
#pragma once

#include "objv/wire/packet.hpp"

#include <string>

namespace objv::tk {

// format_number() — The shortest text that reads back as the same number: 1500.0 gives "1500",
// 1500.5 "1500.5".
std::string format_number(double v);
// format_date() — "dd/mm/yyyy".
std::string format_date(wire::Date d);
// format_value() — The value's text: "" for null, "True"/"False" for Booleans.
std::string format_value(const wire::Value& v);

} // namespace objv::tk

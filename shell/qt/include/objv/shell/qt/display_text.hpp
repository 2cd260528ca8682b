// Texts of values as the desktop shows them to a planner, in Brazilian form: thousands dot and
// decimal comma, money (`VR…` fields) with two decimals, quantities (`QT…`) as whole numbers.
// Only what is shown changes: fields, packets and the script shell keep the plain form.
#pragma once

#include "objv/wire/number_text.hpp"
#include "objv/wire/packet.hpp"

#include <string>
#include <string_view>

namespace objv::shell::qt {

using wire::brazilian_number;
// A cell of the field of that name: numbers as above, anything else as value_text gives it.
std::string display_text(const wire::Value& v, std::string_view field_name);

} // namespace objv::shell::qt

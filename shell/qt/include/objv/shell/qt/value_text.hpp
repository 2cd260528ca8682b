// Texts of cell values as the grids and lookups show them, the same as a field's text: dates
// dd/mm/yyyy, numbers without trailing zeros, nothing for null.
#pragma once

#include "objv/wire/packet.hpp"

#include <QString>

#include <string>

namespace objv::shell::qt {

std::string value_text(const wire::Value& v);
QString qstr(const std::string& s);
std::string utf8(const QString& s);

} // namespace objv::shell::qt

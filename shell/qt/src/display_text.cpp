/*
 * Turns a field value into display text, where the field name's first two letters, VR for money or
 * QT for quantity, decide the decimals of a number.
 */
#include "objv/shell/qt/display_text.hpp"

#include "objv/shell/qt/value_text.hpp"

#include <charconv>
#include <cmath>

namespace objv::shell::qt {

using wire::brazilian_form;

std::string display_text(const wire::Value& v, std::string_view field_name) {
    const bool money = field_name.substr(0, 2) == "VR";
    const bool quantity = field_name.substr(0, 2) == "QT";
    if (const auto* d = std::get_if<double>(&v)) {
        if (money)
            return brazilian_number(*d, 2);
        // A quantity is whole; one that is not still shows what it holds.
        if (quantity && std::trunc(*d) == *d)
            return brazilian_number(*d, 0);
        return brazilian_number(*d, -1);
    }
    // The integer never passes through double, so large values keep their digits; money gets its
    // two decimals appended.
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return brazilian_form(std::to_string(*i)) + (money ? ",00" : "");
    return value_text(v);
}

} // namespace objv::shell::qt

/*
 * Writes values for display, with numbers in Brazilian form: dots between thousands, a comma
 * before decimals. display_text() chooses the decimals from the field name's first two letters and
 * leaves values that are not numbers to value_text().
 */
#include "objv/shell/qt/display_text.hpp"

#include "objv/shell/qt/value_text.hpp"

#include <charconv>
#include <cmath>

namespace objv::shell::qt {

namespace {

// "-1725.5" as "-1.725,5".
std::string brazilian_form(std::string_view plain) {
    std::string out;
    // The sign must not count as a digit: "-172" would otherwise come out as "-.172".
    if (!plain.empty() && plain.front() == '-') {
        out += '-';
        plain.remove_prefix(1);
    }
    const auto point = plain.find('.');
    const std::string_view whole = plain.substr(0, point);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A dot goes in where a multiple of three digits is left: in "1725" before the 7. Testing
        // i > 0 keeps "172" from starting with one.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += '.';
        out += whole[i];
    }
    if (point != std::string_view::npos) {
        out += ',';
        out += plain.substr(point + 1);
    }
    return out;
}

} // namespace

// Negative decimals ask for the shortest digits that read back as the same double. A result too
// long for the buffer falls back to value_text().
std::string brazilian_number(double v, int decimals) {
    char buf[400];
    const auto [end, ec] =
        decimals < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return value_text(wire::Value(v));
    return brazilian_form(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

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
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return brazilian_form(std::to_string(*i)) + (money ? ",00" : "");
    return value_text(v);
}

} // namespace objv::shell::qt

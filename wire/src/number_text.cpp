/*
 * Formats numbers with points between thousands and a decimal comma. The digits are first produced
 * as plain text with a decimal point, by integer arithmetic where the scaled value fits and by
 * std::to_chars otherwise, and then regrouped.
 */
#include "objv/wire/number_text.hpp"

#include <charconv>
#include <cmath>

namespace objv::wire {

// Expects an optional minus, digits and at most one point: "-1234567.89" gives "-1.234.567,89".
// The sign comes off first so that it is not counted as a digit.
std::string brazilian_form(std::string_view plain) {
    std::string out;
    if (!plain.empty() && plain.front() == '-') {
        out += '-';
        plain.remove_prefix(1);
    }
    const auto point = plain.find('.');
    const std::string_view whole = plain.substr(0, point);
    for (std::size_t i = 0; i < whole.size(); ++i) {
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

std::string brazilian_number(double value, int decimals) {
    static constexpr long long scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (decimals >= 0 && decimals < static_cast<int>(std::size(scales))) {
        const long long scale = scales[decimals];
        // NaN fails the comparison below as well as huge values, so llround only sees what a long
        // long can hold.
        const double scaled = std::fabs(value) * static_cast<double>(scale);
        // Rounded once in whole units of the last place, so that the parts never disagree.
        if (scaled < 9e18) {
            const long long units = std::llround(scaled);
            // The sign depends on the rounded units, so -0.001 with two decimals gives "0,00".
            std::string plain =
                (units != 0 && value < 0 ? "-" : "") + std::to_string(units / scale);
            if (decimals > 0) {
                // The remainder loses its leading zeros: 5.07 gives 507 units and part "7", padded
                // back to "07".
                const std::string part = std::to_string(units % scale);
                plain += '.';
                plain.append(static_cast<std::size_t>(decimals) - part.size(), '0');
                plain += part;
            }
            return brazilian_form(plain);
        }
    }
    // A negative `decimals` asks for the shortest digits that read back as the same value, still
    // without an exponent.
    char buf[400];
    const auto [end, ec] =
        decimals < 0
            ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
            : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return std::to_string(value);
    return brazilian_form(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

} // namespace objv::wire

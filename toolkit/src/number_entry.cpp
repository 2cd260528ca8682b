/*
 * Turns typed text into numbers in one of two forms and holds the process-wide choice of form in a
 * single atomic. Text is trimmed, then read either by the strict Brazilian reader here or by
 * parse_number. The reading functions take the form as an argument and do not consult the shared
 * choice; a caller that wants it asks typed_number_form() first.
 */
#include "objv/toolkit/number_entry.hpp"

#include "objv/wire/text.hpp"
#include "value_text.hpp"

#include <atomic>
#include <charconv>
#include <cmath>

namespace objv::tk {

namespace {

std::atomic<NumberForm> g_form{NumberForm::Plain};

constexpr const char* kRefused =
    "Use a vírgula para os decimais e o ponto só para separar os milhares, em grupos de três "
    "algarismos (ex.: 1.800 ou 1.725,50).";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The whole part without its thousands dots: the first group one to three digits, every later
// one exactly three; digits only. None when the dots do not group thousands.
std::optional<std::string> ungrouped(std::string_view whole) {
    // An empty whole part yields an empty string, not a refusal, so that the caller can still
    // accept ",5". Without a dot the length is free: "1800" passes, while "1800.000" fails at the
    // dot with four digits before it.
    std::string out;
    std::size_t group = 0;
    bool grouped = false;
    for (char c : whole) {
        if (c == '.') {
            if (group == 0 || (grouped ? group != 3 : group > 3))
                return std::nullopt;
            grouped = true;
            group = 0;
            continue;
        }
        if (!is_digit(c))
            return std::nullopt;
        out += c;
        ++group;
    }
    if (grouped && group != 3)
        return std::nullopt;
    return out;
}

// Rewrites the text into the spelling from_chars takes and parses that: "-1.725,50" becomes
// "-1725.50". The text must not be empty, since its first character is read at once.
std::optional<double> read_brazilian(std::string_view s) {
    std::string plain;
    if (s.front() == '-' || s.front() == '+') {
        if (s.front() == '-')
            plain += '-';
        // A '+' is dropped because from_chars does not accept one. A second sign is refused later
        // as a non-digit.
        s.remove_prefix(1);
    }
    const auto comma = s.find(',');
    const auto whole = ungrouped(s.substr(0, comma));
    if (!whole)
        return std::nullopt;
    plain += *whole;
    if (comma != std::string_view::npos) {
        const std::string_view decimals = s.substr(comma + 1);
        if (decimals.empty())
            return std::nullopt;
        for (char c : decimals)
            if (!is_digit(c))
                return std::nullopt;
        if (whole->empty())
            plain += '0';
        plain += '.';
        plain += decimals;
    } else if (whole->empty()) {
        return std::nullopt;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

TypedNumber read_typed_number(std::string_view text, NumberForm form) {
    const std::string_view s = wire::trim(text);
    // Blank text is no value but also no problem, so an emptied entry raises no complaint.
    if (s.empty())
        return {};
    const auto v = form == NumberForm::Brazilian ? read_brazilian(s) : parse_number(s);
    if (!v)
        return {std::nullopt, form == NumberForm::Brazilian ? kRefused : ""};
    return {v, {}};
}

std::optional<std::int64_t> read_typed_integer(std::string_view text, NumberForm form) {
    if (form == NumberForm::Plain)
        return parse_integer(text);
    // Goes through the double, so "1.800,00" gives 1800 and "1800,5" is refused.
    const auto n = read_typed_number(text, form).value;
    // Exactly representable as a double and as an int64 up to 2^53.
    if (!n || *n != std::trunc(*n) || std::fabs(*n) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<std::int64_t>(*n);
}

NumberForm typed_number_form() {
    return g_form.load();
}

// Returns the form it replaces, so a caller can put it back afterwards.
NumberForm set_typed_number_form(NumberForm form) {
    return g_form.exchange(form);
}

std::string_view typed_number_hint() {
    return typed_number_form() == NumberForm::Brazilian ? kRefused : "";
}

} // namespace objv::tk

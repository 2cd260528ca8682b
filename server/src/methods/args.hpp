// Reading the positional arguments of a call, with messages that name the method and the
// argument when one is missing, of the wrong type or too long for its column.
#pragma once

#include "objv/wire/packet.hpp"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

class Args {
public:
    // `names` are the arguments' names in the user's language, in wire order. Throws
    // InvalidCall when the count differs.
    Args(std::string_view method, const nlohmann::json& params,
         std::initializer_list<const char*> names);
    // The same, where the last `optional` names may be left out by the caller.
    Args(std::string_view method, const nlohmann::json& params,
         std::initializer_list<const char*> names, std::size_t optional);

    // True when the caller sent argument i (always, but for optional ones).
    bool has(std::size_t i) const { return i < params_.size(); }

    // A JSON string of at most `max_chars` characters (0: any length) and without control
    // characters.
    std::string text(std::size_t i, std::size_t max_chars) const;
    // A "YYYY-MM-DD" string holding a valid date of the years the server takes (in_date_range).
    wire::Date date(std::size_t i) const;
    // A JSON Boolean.
    bool boolean(std::size_t i) const;
    // A JSON number.
    double number(std::size_t i) const;
    // A JSON number without a fraction.
    long long integer(std::size_t i) const;
    // A change set whose dates are all in_date_range.
    wire::ChangeSet change_set(std::size_t i) const;

    // Throws InvalidCall: "Chamada inválida de M: argumento N (name): why."
    [[noreturn]] void fail(std::size_t i, const std::string& why) const;

    std::string_view method() const { return method_; }

private:
    std::string_view method_;
    const nlohmann::json& params_;
    std::vector<const char*> names_;
};

// The years of the dates the server takes from callers: from the first the sales-target screen
// takes as a month to far beyond any plan. Outside them the engines differ: PostgreSQL fails on
// a year 0, others read another date.
inline constexpr int first_date_year = 1899;
inline constexpr int last_date_year = 2199;
bool in_date_range(wire::Date d);
// What a date outside them is told: "data fora dos anos aceitos (1899 a 2199)".
std::string date_range_message();

// Characters of a UTF-8 text (the unit of varchar sizes).
std::size_t utf8_length(std::string_view s);

// Whether a UTF-8 text holds a control character (U+0000-U+001F, U+007F-U+009F). No stored
// text has one, and PostgreSQL would cut a text at its NUL.
bool has_control_character(std::string_view s);

} // namespace objv::server

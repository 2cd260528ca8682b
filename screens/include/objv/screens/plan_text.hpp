// The texts a planner types and reads on the planning screen: amounts in Brazilian or plain form,
// the seven weekday weights, the closed days of a month, and the weekdays' short names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::planning {

// parse_amount() — A typed amount in the process's form (objv/toolkit/number_entry.hpp): on the
// desktop "1.800" is 1800 and "1.80" is refused; in scripts "1725.50" is 1725.5. None for a text
// that is no number.
std::optional<double> parse_amount(std::string_view text);

// parse_weights() — Seven amounts joined by ';', Monday first, none negative.
std::optional<std::vector<double>> parse_weights(std::string_view text);

// parse_closed_days() — Day numbers from 1 to last_day joined by ';' (blank: none), each at most
// once; returned in order.
std::optional<std::vector<unsigned>> parse_closed_days(std::string_view text, unsigned last_day);

// parse_typed_shares() — New stores' shares of a chain's total as "0001/9=2,5;0002/3=1" (branch
// of four characters, '/', store, '=', per cent from 0 to 100 as parse_amount reads it; a store
// at most once; blank: none), in the plain form the server reads ("0001/9=2.5;0002/3=1").
std::optional<std::string> parse_typed_shares(std::string_view text);

// weekday_abbreviation() — "seg" … "dom" for a weekday number with Sunday 0.
std::string_view weekday_abbreviation(unsigned sunday_first);

} // namespace objv::planning

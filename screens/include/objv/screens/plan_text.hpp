// The texts a planner types and reads on the planning screen: amounts in Brazilian or plain form,
// the seven weekday weights, the closed days of a month, and the weekdays' short names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::planning {

// parse_amount() — "1.725,50", "1725,5" and "1725.50" are 1725.5; blanks around are ignored. A
// text with a comma takes dots as thousands separators. None for anything else.
std::optional<double> parse_amount(std::string_view text);

// parse_weights() — Seven amounts joined by ';', Monday first, none negative.
std::optional<std::vector<double>> parse_weights(std::string_view text);

// parse_closed_days() — Day numbers from 1 to last_day joined by ';' (blank: none), each at most
// once; returned in order.
std::optional<std::vector<unsigned>> parse_closed_days(std::string_view text, unsigned last_day);

// weekday_abbreviation() — "seg" … "dom" for a weekday number with Sunday 0.
std::string_view weekday_abbreviation(unsigned sunday_first);

} // namespace objv::planning

// Numbers as a Brazilian planner reads them, the one form the reports, the planning preview and
// the desktop shell write: a dot between thousands and a comma before the decimals.
#pragma once

#include <string>
#include <string_view>

namespace objv::wire {

// brazilian_number() — "-1.725,50" for -1725.5 with two decimals. With `decimals` of 0 or more
// the value is rounded once to that many places, half away from zero, and one that rounds to
// zero carries no sign; with a negative `decimals`, the shortest text that reads back as the
// same number ("1.725,5").
std::string brazilian_number(double value, int decimals = 2);

// brazilian_form() — A plain decimal text ("-1725.5") in Brazilian form ("-1.725,5").
std::string brazilian_form(std::string_view plain);

} // namespace objv::wire

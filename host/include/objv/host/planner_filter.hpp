// What the planner has in the sales-target screen's filter (branch, store, month). The screens of
// our own that open from it (planning, report) and the desktop's export start from there. The
// module whose screen holds the filter provides it while it is loaded.
#pragma once

#include "objv/wire/packet.hpp"

#include <functional>
#include <optional>
#include <string>

namespace objv::host {

struct PlannerFilter {
    std::string branch, branch_name;
    std::string store, store_name;
    std::optional<wire::Date> month; // its first day
};

// The module's reading of its filter; an empty function when no module provides one.
void set_planner_filter_source(std::function<PlannerFilter()> source);
// The filter as it stands now (every part empty when nothing provides it).
PlannerFilter planner_filter();

} // namespace objv::host

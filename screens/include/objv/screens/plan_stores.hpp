// The stores a plan reaches, as the server's plan answer lists them (DSLOJAS: a line per store,
// its fields split by tabs), and the table the planner reads before saying yes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::planning {

struct PlannedStore {
    std::string branch, store, name;
    double total = 0;   // the month's targets after the plan
    long long days = 0; // days of the month with a target
    bool operator==(const PlannedStore&) const = default;
};

// parse_planned_stores() — "0001\t12\tLoja 12\t3100.00\t30" a line; none for a line that is not
// five fields with a number total and a whole number of days.
std::optional<std::vector<PlannedStore>> parse_planned_stores(std::string_view text);

// planned_stores_text() — A header and a line per store in aligned columns (store, name, total,
// days), then "… e mais K lojas" when `more` stores were left off the list.
std::string planned_stores_text(const std::vector<PlannedStore>& stores, long long more);

} // namespace objv::planning

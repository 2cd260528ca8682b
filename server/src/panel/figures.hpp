// What the stores' panel reads: a store's month and days, a ranking of stores, the months on
// offer. Read-only; every figure of attainment and every band comes from
// objv/wire/attainment.hpp. The caller checks the branches before calling.
#pragma once

#include "storage/connection.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace objv::server::panel {

// A store that does not exist (the API answers 404).
class NotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "YYYY-MM" of the years the server takes; nullopt for anything else.
std::optional<std::chrono::year_month> parse_month(std::string_view text);
std::string format_month(std::chrono::year_month m);

// A store's panel for `month`: today's target and yesterday's target and actual (both by
// `today`), the month so far and every day of the month. Throws NotFound for an unknown store.
nlohmann::json store_month(Connection& c, const std::string& branch, const std::string& store,
                           std::chrono::year_month month, wire::Date today);

// Every store of `branches` as a row of the month so far, worst attainment first (stores with
// no attainment yet last), and their totals as if they were one store.
nlohmann::json ranking(Connection& c, const std::vector<std::string>& branches,
                       std::chrono::year_month month);

// The months from the first to the last with targets in `branches`, with `current`, newest
// first; at most `max_months` of them.
inline constexpr int max_months = 120;
nlohmann::json months(Connection& c, const std::vector<std::string>& branches,
                      std::chrono::year_month current);

// Every branch code, for a caller who may see all of them.
std::vector<std::string> all_branches(Connection& c);

} // namespace objv::server::panel

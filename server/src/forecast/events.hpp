// The events of the destination stores (EVENTOVND) as each store's day effects.
#pragma once

#include "storage/connection.hpp"
#include "methods/destination.hpp"

#include "objv/forecast/series.hpp"

#include <map>
#include <string>
#include <utility>

namespace objv::server {

// store_events() — Every destination store's events over from..to (clipped to it): a branch's
// events reach each of its stores.
std::map<std::pair<std::string, std::string>, forecast::DayEffects>
store_events(Connection& c, const std::string& cte, const Destination& dest, wire::Date from,
             wire::Date to);

} // namespace objv::server

// The demo's actual sales: two years of plausible days for every store of the demo chain, so
// that a new user sees attainment at once.
#pragma once

#include <soci/soci.h>

#include <string>
#include <vector>

namespace objv::server {

// From 01/04/2024 to 31/03/2026 (the demo's targets are of March 2026): a level of its own for
// each store, the weekday pattern of a supermarket, a December peak, the national holidays of
// fixed date closed (no row), and a little noise that is the same on every run. One bulk insert
// on the session's transaction.
void seed_demo_sales(soci::session& sql, const std::vector<std::string>& branches,
                     const std::vector<std::string>& stores);

} // namespace objv::server

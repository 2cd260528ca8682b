// Believable data for a new database: the demo chain, or a large one for the benchmarks.
#pragma once

#include "storage/connection.hpp"

#include <string>

namespace objv::server {

struct SeedPlan {
    enum class Kind { None, Demo, Scale };
    Kind kind = Kind::None;
    int stores = 0;   // Scale only
    int products = 0; // Scale only
};

// "", "demo" or "scale:stores=N,products=M". Throws std::invalid_argument naming the mistake.
SeedPlan parse_seed(const std::string& seed);

// Fills an empty database (one without branches); on any other it does nothing, so that rows a
// user has changed or deleted do not come back on the next start. Returns whether it wrote.
bool apply_seed(Connection& c, const SeedPlan& plan);

} // namespace objv::server

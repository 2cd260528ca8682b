/*
 * Refuses an uplift outside the range that planning accepts.
 */
#include "methods/plan_amounts.hpp"

#include "methods/errors.hpp"

namespace objv::server {

void check_uplift(double uplift_percent) {
    // The negated test also catches NaN, which fails both comparisons.
    if (!(uplift_percent >= -99.99 && uplift_percent <= 1000.0))
        throw Refusal(msg::uplift_range);
}

} // namespace objv::server

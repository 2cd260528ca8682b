/*
 * Keeps one process-wide callback that supplies the planner's filter, and yields a default
 * PlannerFilter while none is set.
 */
#include "objv/host/planner_filter.hpp"

namespace objv::host {

namespace {
std::function<PlannerFilter()>& source() {
    static std::function<PlannerFilter()> s;
    return s;
}
} // namespace

void set_planner_filter_source(std::function<PlannerFilter()> s) {
    source() = std::move(s);
}

PlannerFilter planner_filter() {
    return source() ? source()() : PlannerFilter{};
}

} // namespace objv::host

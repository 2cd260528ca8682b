// The module's entry points. The unit table fixes the order of the units' start-up steps;
// shut-down runs it backwards.
#include "Pkg_vnd06801.hpp"

#include "Cli_vnd06801.hpp"

#include <iterator>

namespace {

// The module unit itself holds only the entry points: nothing to start or release.
void no_step() {}

constexpr objv::host::PackageUnit units[] = {
    {"Cli_vnd06801", &Cli_vnd06801_Initialization, &Cli_vnd06801_Finalization},
    {"Pkg_vnd06801", &no_step, &no_step},
};
constexpr int unit_count = static_cast<int>(std::size(units));

} // namespace

extern "C" {

void IniProc() {
    CriaRelObjtVenda();
}

void Initialize() {
    for (const auto& unit : units)
        unit.initialization();
}

void Finalize() {
    for (int i = unit_count - 1; i >= 0; --i)
        units[i].finalization();
}

const objv::host::PackageUnit* GetPackageInfoTable(int* count) {
    if (count)
        *count = unit_count;
    return units;
}

} // extern "C"

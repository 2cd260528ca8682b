// The module's entry points. The unit table is the one place that fixes the order of the units'
// start-up steps (the transfer unit first, then the sales-target unit); shut-down runs it
// backwards. The planning screen's, the batch list's and the approval screen's units run their
// steps as part of the module unit's, so that the table keeps the three units the shells know.
#include "Pkg_vnd06800.hpp"

#include "Cli_vnd06800.hpp"
#include "Cli_vnd06802.hpp"
#include "Cli_vnd06803.hpp"
#include "Cli_vnd06804.hpp"
#include "Cli_vnd06805.hpp"
#include "Cli_vnd06806.hpp"
#include "Cli_vnd06807.hpp"
#include "objv/host/module_server.hpp"

#include <iterator>

namespace {

// The module unit itself holds the entry points, and starts and releases the planning unit, the
// batch list's, the approval screen's, the sheet's and the
// tracking screen's.
void module_initialization() {
    Cli_vnd06803_Initialization();
    Cli_vnd06806_Initialization();
    Cli_vnd06807_Initialization();
    Cli_vnd06805_Initialization();
    Cli_vnd06804_Initialization();
}
void module_finalization() {
    Cli_vnd06804_Finalization();
    Cli_vnd06805_Finalization();
    Cli_vnd06807_Finalization();
    Cli_vnd06806_Finalization();
    Cli_vnd06803_Finalization();
}

constexpr objv::host::PackageUnit units[] = {
    {"Cli_vnd06802", &Cli_vnd06802_Initialization, &Cli_vnd06802_Finalization},
    {"Cli_vnd06800", &Cli_vnd06800_Initialization, &Cli_vnd06800_Finalization},
    {"Pkg_vnd06800", &module_initialization, &module_finalization},
};
constexpr int unit_count = static_cast<int>(std::size(units));

} // namespace

// The transfer screen sends through the sales-target screen's connection. That screen may have
// been closed and released while the transfer screen stayed open: its flag says so, and then
// nothing is sent.
objv::host::AppServer& objv::host::module_server() {
    if (!boIdCriado || !frmObjtVenda || !frmObjtVenda->netObjVenda)
        MensErro("A tela de Objetivo de Vendas foi fechada. Abra-a novamente para transferir.",
                 true);
    return frmObjtVenda->netObjVenda->Server();
}

extern "C" {

void IniProc() {
    CriaObjtVenda();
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

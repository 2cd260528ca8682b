// Unit Pkg_vnd06800: the entry points of the module file PKG_VND06800, exported undecorated for
// the host's loader (objv/host/module_loader.hpp).
#pragma once

#include "objv/host/module_loader.hpp"

extern "C" {
// Opens the sales-target screen (CriaObjtVenda); an error while it is created goes on to the host.
OBJV_MODULE_EXPORT void IniProc();
// The units' start-up steps, in the order of the unit table.
OBJV_MODULE_EXPORT void Initialize();
// The units' shut-down steps, in the reverse order.
OBJV_MODULE_EXPORT void Finalize();
// The module's units with their start-up and shut-down steps, in start-up order.
OBJV_MODULE_EXPORT const objv::host::PackageUnit* GetPackageInfoTable(int* count);
}

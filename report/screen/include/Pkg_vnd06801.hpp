// Unit Pkg_vnd06801: the entry points of the module file PKG_VND06801 (the reports of the sales
// targets), exported undecorated for the host's loader (objv/host/module_loader.hpp).
#pragma once

#include "objv/host/module_loader.hpp"

#define OBJV_MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {
// Opens the report screen (CriaRelObjtVenda); an error while it is created goes on to the host.
OBJV_MODULE_EXPORT void IniProc();
// The units' start-up steps, in the order of the unit table.
OBJV_MODULE_EXPORT void Initialize();
// The units' shut-down steps, in the reverse order.
OBJV_MODULE_EXPORT void Finalize();
// The module's units with their start-up and shut-down steps, in start-up order.
OBJV_MODULE_EXPORT const objv::host::PackageUnit* GetPackageInfoTable(int* count);
}

// The import of actual sales as the server runs it for a caller: the caller's rights checked on
// every line, the load recorded in the caller's name.
#pragma once

#include "methods/audit.hpp"
#include "methods/identity.hpp"
#include "storage/storage.hpp"

#include "objv/server/sales_files.hpp"

namespace objv::server {

// Throws Refusal before reading anything when `who` may not write actual sales at all.
SalesImportOutcome import_actual_sales(Storage& storage, const SalesImportRequest& request,
                                       const Identity* who, const AuditStamp& stamp);

} // namespace objv::server

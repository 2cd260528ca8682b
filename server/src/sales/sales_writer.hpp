// Writing a checked load of actual sales: every store-day and product-month of it replaces what
// was stored under its key, and the load is recorded (CARGAVNDREAL) with its audit row, all in
// one transaction.
#pragma once

#include "methods/audit.hpp"
#include "storage/connection.hpp"
#include "sales/sales_catalogue.hpp"

#include "objv/sheets/sales_import.hpp"

#include <cstdint>
#include <string>

namespace objv::server {

// Where a load came from, as CARGAVNDREAL keeps it: the method, route or command, and the
// file's name (empty for a call).
struct SalesOrigin {
    std::string origin;
    std::string file;
};

struct SalesWritten {
    std::string load; // NRCARGA
    std::uint64_t days = 0;
    std::uint64_t products = 0;
};

// `load` must be accepted and hold at least one line.
SalesWritten write_sales_load(Connection& c, const StoredSalesCatalogue& catalogue,
                              const sheets::SalesLoad& load, const AuditStamp& stamp,
                              const SalesOrigin& origin);

} // namespace objv::server

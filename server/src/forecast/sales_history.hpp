// The stores' daily actual sales (VNDREALLOJA) as the forecast reads them: one series per store,
// read in one pass in key order.
#pragma once

#include "storage/connection.hpp"

#include "objv/forecast/series.hpp"

#include <string>
#include <vector>

namespace objv::server {

struct StoreSales {
    std::string branch, store;
    forecast::DailySeries sales; // from the store's first day with sales in the range
};

// read_sales() — Every store's days from..to (inclusive) with sales, in key order.
std::vector<StoreSales> read_sales(Connection& c, wire::Date from, wire::Date to);

// last_sales_day() — The last day in VNDREALLOJA, absent when it holds none.
std::optional<wire::Date> last_sales_day(Connection& c);

} // namespace objv::server

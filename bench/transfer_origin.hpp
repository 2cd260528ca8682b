// The month the transfer benchmarks copy from: January 2026 of store "1" of branch 0001, one
// target a day (1,001 to 1,031).
#pragma once

#include <soci/soci.h>

#include <string>
#include <vector>

namespace objv::bench {

inline void seed_transfer_origin(soci::session& sql, int days) {
    std::vector<std::string> dates;
    std::vector<double> values;
    for (int d = 1; d <= days; ++d) {
        dates.push_back("2026-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
        values.push_back(1000.0 + d);
    }
    sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
           " VALUES ('0001', '1', :D, :V)",
        soci::use(dates), soci::use(values);
}

} // namespace objv::bench

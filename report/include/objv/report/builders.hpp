// Builds the report's pages from the targets the server gave, one function per kind of report.
//
// Averages are taken over the days that hold a target: a day without one is not a day of zero
// sales planned, it is a day not planned yet.
#pragma once

#include "objv/report/report.hpp"
#include "objv/wire/packet.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace objv::report {

enum class Kind { Daily, Products, Summary };
// "Diário", "Produtos", "Resumo por loja".
const std::string& kind_caption(Kind k);

// Who and when, as every page's header shows it.
struct Scope {
    std::string branch_code, branch_name;
    std::string store_code, store_name; // empty store code: every store of the branch
    std::chrono::year_month first, last;
};

struct DayTarget {
    wire::Date date;
    double value = 0;
};

struct ProductTarget {
    std::string product, tree, name;
    double quantity = 0;
};

// Totals of one store over the period; `days` 0 when it holds no target. `original`: the total
// of its original plan (the targets kept when its months were approved), none when no month of
// the period was.
struct StoreTotals {
    std::string store, name;
    int days = 0;
    double total = 0, smallest = 0, largest = 0;
    std::optional<double> original;
};

// Totals of one weekday (0 = Sunday) of one store over the period.
struct WeekdayTotals {
    unsigned weekday = 0;
    int days = 0;
    double total = 0, smallest = 0, largest = 0;
};

// A store as the daily and product reports list it, with its targets of the whole period.
struct StoreDays {
    std::string store, name;
    std::vector<DayTarget> days;
};
struct StoreProducts {
    std::string store, name;
    // Per month of the period, in order; each month's product targets.
    std::vector<std::pair<std::chrono::year_month, std::vector<ProductTarget>>> months;
};

// One page per store and month: every day of the month, the month's total and averages, and a
// chart of the days with weekends set apart and the mean as a line.
Report daily_report(const Scope& scope, const std::vector<StoreDays>& stores,
                    const std::string& printed_at);
// Per store and month, the product targets and their total (as many pages as the rows need).
Report products_report(const Scope& scope, const std::vector<StoreProducts>& stores,
                       const std::string& printed_at);
// Every store of the branch over the period, sorted by store code as numbers, the branch total,
// and on each page a chart of the page's stores on one scale for the whole report.
Report store_summary_report(const Scope& scope, std::vector<StoreTotals> stores,
                            const std::string& printed_at);
// One store over the period, per weekday, with the store's total.
Report weekday_summary_report(const Scope& scope, const std::vector<WeekdayTotals>& weekdays,
                              const std::string& printed_at);

// Rows per page of the tables that continue over pages.
inline constexpr int product_rows_per_page = 50;
inline constexpr int store_rows_per_page = 30;

} // namespace objv::report

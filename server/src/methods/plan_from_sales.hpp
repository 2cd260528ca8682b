// What the plans made from actual sales share (setPlanPrevisao, setPlanTotalRede): the
// destination's stores with their region and history, writing their month as one batch, and the
// answer that lists each store's figures.
//
// The answer has a row per planned store, in key order (up to listed_stores of them): CDFILIAL,
// CDLOJA, CDREGIAO (null outside a region), VRTOTAL (the store's month as written), PCPARTICIPACAO
// (its share of the run's total, in per cent), NMMETODO (how its figure was made: the forecast's
// method or the share-out's basis), PCERRO (the forecast's WAPE over the store's last three whole
// months, in per cent; null when they cannot be scored) and QTDIAS (days written); every row
// also carries the run's QTLOJAS, QTREGISTROS, VRTOTALGERAL, NRLOTE (null for a simulation) and
// QTLOJASMAIS (stores planned but not listed).
#pragma once

#include "methods/audit.hpp"
#include "storage/connection.hpp"
#include "methods/destination.hpp"

#include "objv/forecast/calendar.hpp"
#include "objv/forecast/series.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace objv::server::plan_sales {

struct Store {
    std::string branch, store;
    std::optional<std::string> region;
    forecast::DailySeries sales; // from its first day with sales in the range read; may be empty
};

struct Month {
    wire::Date first, last;
};
Month month_of(wire::Date any);

// The days of the month named in a "1;21" list; a day outside the month is an invalid call.
std::set<wire::Date> closed_days(const class Args& a, std::size_t i, const Month& m);

// destination_stores() — The destination's stores in key order, with their region and their
// sales from `from` to the day before the month.
std::vector<Store> destination_stores(Connection& c, const std::string& cte,
                                      const Destination& dest, wire::Date from, const Month& m);

// A store's planned month.
struct Planned {
    const Store* store;
    std::vector<long long> day_cents; // day 1 first; 0 = no row
    std::string method;
    std::optional<double> error; // WAPE
};

// forecast_error() — The forecast's WAPE over the store's last three whole months before the
// cut-off; absent when none can be scored.
std::optional<double> forecast_error(const forecast::DailySeries& sales,
                                     std::chrono::sys_days cutoff,
                                     const forecast::HolidayCalendar& calendar,
                                     const forecast::DayEffects* effects);

// write_plan() — Under the daily targets' lock in the caller's transaction: keeps the batch of a
// real run, clears the destination's month when replacing (else leaves the days that have a
// target), writes the planned days and returns the answer.
wire::DataPacket write_plan(Connection& c, const AuditStamp& stamp, const std::string& cte,
                            const Destination& dest, const Month& m, std::vector<Planned>& planned,
                            bool replace, bool simulate);

} // namespace objv::server::plan_sales

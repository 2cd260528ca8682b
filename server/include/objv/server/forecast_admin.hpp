// Planning from actual sales at the command line (objvenda-server backtest|region|event): the
// backtest of the forecast over the stores' last months, the regions that group branches and
// the events that move sales.
//
// Each function opens the database named by `db` (see database.hpp), works in one transaction
// and throws std::runtime_error with a message for the operator when refused.
#pragma once

#include <string>
#include <vector>

namespace objv::server::admin {

// backtest_lines() — Forecasts each of the last `months` whole months with sales (the months up
// to the last day in VNDREALLOJA, that month only when it is whole) of every store from the
// months before it, by each method: a heading, a line per store with its months scored and each
// method's WAPE, and the overall line.
std::vector<std::string> backtest_lines(const std::string& db, int months);

// Regions: `code` up to 10 characters, `name` up to 50.
void add_region(const std::string& db, const std::string& code, const std::string& name);
// set_region_branches() — The region's branches become `branches` (which must exist and be in
// no other region).
void set_region_branches(const std::string& db, const std::string& code,
                         const std::vector<std::string>& branches);
void remove_region(const std::string& db, const std::string& code);
// One line per region: code, name, branches joined by ";".
std::vector<std::string> list_regions(const std::string& db);

// An event of a branch (every store, when `store` is empty) or a store over first..last
// ("YYYY-MM-DD"), with an effect from -100 (closed) to 1000 per cent; returns its code.
struct Event {
    std::string branch, store, first, last;
    double effect_percent = 0;
    std::string name;
};
std::string add_event(const std::string& db, const Event& e);
// import_events() — The events of a CSV file, one a line: branch;store;first;last;effect;name
// (a first line starting with "filial" is a heading; the effect may use a decimal comma). All or
// none; a bad line is refused with its number. Returns how many were added.
long long import_events(const std::string& db, const std::string& path);
void remove_event(const std::string& db, const std::string& code);
// One line per event, by branch, store and first day: code, branch, store ("*" for every
// store), first, last, effect, name.
std::vector<std::string> list_events(const std::string& db);

} // namespace objv::server::admin

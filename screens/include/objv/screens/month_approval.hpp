// The approval of a branch's month as the screens see it: whether the month the sales-target
// screen shows is approved, and the first approved month a transfer's or a plan's destination
// reaches, asked of the server before the screen asks it to write (the server refuses such a
// write anyway; the screens say so earlier, in their own checks).
#pragma once

#include "objv/host/host.hpp"
#include "objv/wire/packet.hpp"

#include <optional>
#include <string>

namespace objv::screens {

struct ApprovedMonth {
    std::string branch;
    wire::Date month; // its first day
};

// Whether `month` (any day of it) of `branch` is approved (getAprovacoes).
bool month_approved(host::AppServer& server, const std::string& branch, wire::Date month);

// The first approved month of the destination between `first` and `last` (getMesesAprovados),
// the destination given as the server takes it.
std::optional<ApprovedMonth>
first_approved_month(host::AppServer& server, const std::string& branch_list,
                     const std::string& all_branches, const std::string& store_list,
                     const std::string& all_stores, wire::Date first, wire::Date last);

// A screen's message with "%m" replaced by the month ("03/2026") and "%f" by the branch.
std::string approved_month_text(std::string text, const ApprovedMonth& m);

} // namespace objv::screens

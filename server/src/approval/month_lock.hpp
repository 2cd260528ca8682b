// The lock of approved months: no target of a branch's approved month is written, whatever
// the way of writing (a change set, a transfer, a plan, an import, an undo).
//
// Every writer calls one of these inside its write transaction, before its first write: the
// call refuses with the first approved month it touches, named with its branch ("Mês 03/2026 da
// filial 0001 aprovado: alterações bloqueadas."), so that a refused write leaves nothing. On
// PostgreSQL the call first takes a share of the lock that approving takes whole: an approval
// waits for the writers already past their check, and a writer that comes during an approval
// waits for it and then sees the month approved (see approve_month). SQLite has one writer at
// a time already.
#pragma once

#include "storage/connection.hpp"
#include "methods/destination.hpp"
#include "methods/target_batches.hpp"

#include "objv/wire/packet.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

struct BranchMonth {
    std::string branch;
    wire::Date first; // the month's first day
};

// "Mês MM/YYYY da filial B aprovado: alterações bloqueadas."
std::string approved_month_message(std::string_view branch, wire::Date month);

// The months of these rows (any day of a month names the month).
void require_open_months(Connection& c, const std::vector<BranchMonth>& months);

// The months between `first` and `last` of every branch `branches` selects (one column,
// CDFILIAL), after the common table expressions `with` (empty, or "WITH … " as
// destination_cte gives), with the values of both in `params`.
void require_open_months(Connection& c, std::string_view with, std::string_view branches,
                         Params params, wire::Date first, wire::Date last);

// The months of the ranges `ranges` selects (columns CDFILIAL, DTINI, DTFIM: a branch and the
// first and last day it writes), with its values in `params`.
void require_open_months(Connection& c, std::string_view ranges, Params params);

// The approved months (CDFILIAL, DTMES) between `first` and `last` of a destination, in key
// order: what the screens check before they write, without any lock.
wire::DataPacket approved_months(Connection& c, std::string_view with, const Destination& dest,
                                 wire::Date first, wire::Date last);

// The one-line calls of the writers of sets:
// the months between `first` and `last` of a transfer's or a plan's destination, whose common
// table expressions (destination_cte) are `with`;
void require_open_months(Connection& c, std::string_view with, const Destination& dest,
                         wire::Date first, wire::Date last);
// the store-months of an import;
void require_open_months(Connection& c, const std::vector<StoreMonth>& months);
// the months a transfer's batch wrote to, or a plan's or an import's batch, undone.
void require_open_transfer_batch(Connection& c, const std::string& batch);
void require_open_target_batch(Connection& c, const std::string& batch);

} // namespace objv::server

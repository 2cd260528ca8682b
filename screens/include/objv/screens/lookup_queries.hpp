// The branch and store lookups both screens of the module share: the queries on FILIAL and LOJA
// (a null code lists every row, a code selects one) and what their lookup buttons do before the
// list opens and after a row is chosen. The screens' checks of the same codes stay their own.
#pragma once

#include "objv/host/host.hpp"

#include <string>

namespace objv::lookups {

// add_branch_query() — A query on FILIAL (fields CDFILIAL, NMFILIAL) named `name`, with the
// texts both screens give it. The InterBase text differs between the screens: the caller sets
// SQL_IB.
host::TADOIBQuery& add_branch_query(tk::Form& form, std::string name);
// add_store_query() — A query on LOJA of one branch (fields CDLOJA, NMLOJA) named `name`, with
// its texts for every dialect.
host::TADOIBQuery& add_store_query(tk::Form& form, std::string name);

// list_branches() — Before the branch lookup: the query reopened on every branch.
void list_branches(host::TADOIBQuery& branches);
// list_stores() — Before the store lookup: the query reopened on every store of `branch`.
void list_stores(host::TADOIBQuery& stores, const std::string& branch);

// take_branch(), take_store() — After a lookup: the chosen row's code and name into the screen's
// code and name edits (the code edit's change rule runs when the code really changes).
void take_branch(host::TADOIBQuery& branches, tk::Edit& code, tk::Edit& name);
void take_store(host::TADOIBQuery& stores, tk::Edit& code, tk::Edit& name);

} // namespace objv::lookups

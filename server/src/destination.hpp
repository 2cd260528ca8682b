// The destination stores of a copy or a plan, as the transfer screen chooses them.
//
// Every store of the listed branches (or of all branches with the flag "T"), narrowed to the
// listed store keys (branch code followed by store code) or to none of them with the flag "T".
// Lists are split on ";" and matched element by element, so choosing store "12" never reaches
// store "1"; the elements are bound as one JSON array.
#pragma once

#include "sql.hpp"

#include <string>

namespace objv::server {

class Args;

struct Destination {
    std::string branch_list;
    bool all_branches = false;
    std::string store_list;
    bool all_stores = false;

    // The four arguments from `first` on: branch list, all-branches flag, store list,
    // all-stores flag.
    static Destination from_args(const Args& a, std::size_t first);
};

// "WITH DEST AS (...) " naming the destination stores (CDFILIAL, CDLOJA) once per statement.
std::string destination_cte(Dialect d, const Destination& dest);

// Binds the lists destination_cte() refers to.
void bind_destination(Params& p, const Destination& dest);

} // namespace objv::server

// A set of stores chosen by branch and store lists: every store of the listed branches (or of
// all branches), narrowed to the listed store keys (branch code followed by store code) or not
// narrowed at all. Lists are split on ";" and matched element by element, so choosing store
// "12" never reaches store "1"; the elements are bound as one value (list_param).
#pragma once

#include "storage/sql.hpp"

#include <string>

namespace objv::server {

class Args;

struct Destination {
    std::string branch_list;
    bool all_branches = false;
    std::string store_list;
    bool all_stores = false;

    // The four arguments from `first` on, as the transfer screen sends them: branch list,
    // all-branches flag ("T"), store list, all-stores flag ("T").
    static Destination from_args(const Args& a, std::size_t first);
};

// "WITH DEST AS (...)" naming the chosen stores (CDFILIAL, CDLOJA) once per statement.
std::string destination_cte(const Engine& e, const Destination& dest);
// Binds the lists the text of destination_cte refers to.
void bind_destination(Params& p, const Destination& dest, const Engine& e);

} // namespace objv::server

#include "methods/destination.hpp"

#include "methods/args.hpp"
#include "methods/lists.hpp"

#include <fmt/format.h>

namespace objv::server {

Destination Destination::from_args(const Args& a, std::size_t first) {
    return Destination{a.text(first, 0), a.text(first + 1, 0) == "T", a.text(first + 2, 0),
                       a.text(first + 3, 0) == "T"};
}

std::string destination_cte(const Engine& e, const Destination& dest) {
    // Branch codes have four characters, so a store key splits at a fixed place and the lookup
    // can use the primary key of LOJA.
    const std::string stores =
        dest.all_stores ? std::string("LOJA L")
                        : fmt::format("({}) K JOIN LOJA L ON L.CDFILIAL = {} AND L.CDLOJA = {}",
                                      e.list_items(":LOJAS"), e.substring("K.ITEM", 1, 4),
                                      e.substring("K.ITEM", 5, 0));
    const std::string branches =
        dest.all_branches ? std::string()
                          : fmt::format(" WHERE L.CDFILIAL IN ({})", e.list_items(":FILIAIS"));
    return fmt::format("WITH DEST AS (SELECT L.CDFILIAL, L.CDLOJA FROM {}{}) ", stores, branches);
}

void bind_destination(Params& p, const Destination& dest, const Engine& e) {
    if (!dest.all_stores)
        p.text("LOJAS", e.list_param(split_list(dest.store_list)));
    if (!dest.all_branches)
        p.text("FILIAIS", e.list_param(split_list(dest.branch_list)));
}

} // namespace objv::server

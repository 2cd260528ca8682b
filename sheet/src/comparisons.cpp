// The comparisons beside each store's row, toggled: last year's targets and sales of the same
// month, this month's sales so far, and the growth the store's targets ask over last year's
// sales.
#include "Cli_vnd06805.hpp"

#include "objv/host/module_server.hpp"
#include "objv/wire/cents.hpp"
#include "objv/wire/number_text.hpp"

#include <map>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// A value that is not a double, such as a null, becomes nullopt, which amount_text() shows as a
// blank cell rather than as zero.
std::optional<double> real(const objv::wire::Value& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    return std::nullopt;
}

std::string amount_text(const std::optional<double>& v) {
    return v ? objv::wire::brazilian_number(*v, 2) : std::string();
}

} // namespace

void TfrmPlanilhaObjtVenda::chkComparativosClick() {
    // With the box off or no sheet loaded the list stays empty, and ShowComparativos() takes that
    // as the order to remove the side columns.
    comparisons_.clear();
    if (chkComparativos->checked() && !stores_.empty()) {
        const auto dest = destino_->args();
        const auto rows = host::checked_call(host::module_server(), "getPlanilhaComparativo",
                                             {dest.branch_list, dest.all_branches, dest.store_list,
                                              dest.all_stores, objv::wire::Date{month_}});
        std::map<std::pair<std::string, std::string>, Comparison> by_store;
        for (const auto& r : rows.rows)
            by_store[{std::get<std::string>(r[0]), std::get<std::string>(r[1])}] = {
                real(r[2]), real(r[3]), real(r[4])};
        // Follows the order of stores_, so entry i belongs to matrix row i. A store without a row
        // in the answer gets an empty Comparison from operator[].
        for (const auto& s : stores_)
            comparisons_.push_back(by_store[s]);
    }
    ShowComparativos();
}

void TfrmPlanilhaObjtVenda::ShowComparativos() {
    // Setting the side columns can notify the matrix observer in build_sheet(), which would call
    // this method again; the flag stops that. Reset clears it on the early return and on an
    // exception too.
    showing_comparisons_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{showing_comparisons_};
    if (comparisons_.empty()) {
        mtxPlanilha->set_side_columns({}, {});
        return;
    }
    const auto& m = mtxPlanilha->model();
    std::vector<std::vector<std::string>> cells;
    for (std::size_t i = 0; i < comparisons_.size(); ++i) {
        const Comparison& c = comparisons_[i];
        const double total = objv::wire::from_cents(m.row_total(static_cast<int>(i)));
        // A total of 110.000 against sales of 100.000 gives (1.1 - 1) * 100, shown as "10,0 %".
        // Missing or zero sales leave the cell blank, which also avoids dividing by zero.
        std::string growth;
        if (c.sales_last_year && *c.sales_last_year > 0)
            growth =
                objv::wire::brazilian_number((total / *c.sales_last_year - 1.0) * 100.0, 1) + " %";
        cells.push_back({amount_text(c.targets_last_year), amount_text(c.sales_last_year),
                         amount_text(c.sales_now), growth});
    }
    mtxPlanilha->set_side_columns({"Meta ano ant.", "Venda ano ant.", "Venda atual", "Cresc. %"},
                                  std::move(cells));
}

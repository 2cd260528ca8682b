// The top-down share-out: one total for the chain, a region or a branch, shared out to its
// stores and phased over each store's open days, in whole cents that add up at every level.
//
// Each store's exact share is its part of the total: a store with a typed share (a new store
// without history) takes that per cent of the total; the rest is shared in proportion to the
// other stores' basis (their actual sales of the base period, or their targets), equally when
// none of them has a basis. The cents are then handed down level by level (the levels above the
// stores, e.g. region and branch, and the stores themselves) by the largest remainder: each
// group gets its exact share rounded down, and the cents left over go to the largest fractions
// (the first of equal ones). So the stores add up to the total, every group's cents lie within a
// cent of its exact share, and the days add up to their store.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace objv::forecast {

// The messages of a share-out that cannot be made, for the planner.
namespace share_msg {
inline constexpr const char* total_negative = "Total a distribuir não pode ser negativo.";
inline constexpr const char* typed_over = "As participações digitadas somam mais de 100% do total.";
inline constexpr const char* typed_range = "Participação digitada deve estar entre 0 e 100%.";
inline constexpr const char* rest_unplaced =
    "Nenhuma loja com base recebe o restante: as participações digitadas devem somar 100%.";
inline constexpr const char* no_open_day =
    "Loja com participação digitada não abre nenhum dia do mês.";
} // namespace share_msg

// The share-out could not be made; what() is one of share_msg.
class ShareOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ShareStore {
    std::vector<std::string> levels;           // the groups above the store, outermost first
    double basis = 0;                          // base-period sales or targets, not negative
    std::optional<double> typed_share_percent; // a new store's share of the total
    std::vector<double> day_weights;           // one per day of the month; 0 = closed
};

struct ShareOut {
    std::vector<double> exact_share;               // per store, in cents, before rounding
    std::vector<long long> store_cents;            // per store
    std::vector<std::vector<long long>> day_cents; // per store, per day of the month
};

// share_out() — Throws ShareOutError. A store without an open day takes no part unless it has a
// typed share, which is refused.
ShareOut share_out(long long total_cents, std::span<const ShareStore> stores);

// apportion_cents() — total_cents split by the weights by the largest remainder: the parts add
// up to total_cents, each within a cent of its exact share. Equal parts when every weight is 0.
// Weights must be finite and not negative; total_cents not negative.
std::vector<long long> apportion_cents(long long total_cents, std::span<const double> weights);

} // namespace objv::forecast

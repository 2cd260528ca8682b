/*
 * Splits a total in whole cents over stores and then over each store's days without losing a cent
 * to rounding. share_out checks the typed percentages, works out exact shares, and passes them to
 * hand_down, which rounds level by level through the store groups. apportion_cents does the
 * rounding at each step, so the parts of a group add up to the group's own figure.
 */
#include "objv/forecast/share_out.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace objv::forecast {

// Largest remainder method: each part gets its floor, then the leftover cents go to the largest
// fractions. 100 cents over three equal weights give floors of 33, and the one cent left goes to
// the first: 34, 33, 33.
std::vector<long long> apportion_cents(long long total, std::span<const double> weights) {
    std::vector<long long> out(weights.size(), 0);
    if (weights.empty() || total <= 0)
        return out;
    long double sum = 0;
    for (double w : weights)
        sum += w;
    std::vector<long double> exact(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        exact[i] = sum > 0 ? static_cast<long double>(total) * weights[i] / sum
                           : static_cast<long double>(total) / weights.size();
    long long given = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<long long>(std::floor(exact[i]));
        given += out[i];
    }
    // Floors of parts that add up to a whole leave fewer cents than parts; rounding of the
    // quotients could leave one more or less, which the loop below settles either way.
    std::vector<std::size_t> order(out.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort gives ties to the earlier part, so equal input gives the same split each time.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return exact[a] - out[a] > exact[b] - out[b];
    });
    for (std::size_t k = 0; given < total; k = (k + 1) % order.size(), ++given)
        ++out[order[k]];
    // Takes cents back from the smallest fraction first. A part already at zero is passed over,
    // and ++given cancels the loop's own decrement.
    for (std::size_t k = order.size(); given > total; --given) {
        k = k == 0 ? order.size() - 1 : k - 1;
        if (out[order[k]] > 0)
            --out[order[k]];
        else
            ++given;
    }
    return out;
}

namespace {

bool opens(const ShareStore& s) {
    return std::any_of(s.day_weights.begin(), s.day_weights.end(), [](double w) { return w > 0; });
}

// Hands `cents` down to the stores `members` (whose levels agree above `depth`): to the groups
// of the level `depth`, then on down; a store whose levels end here is a part by itself.
void hand_down(long long cents, const std::vector<std::size_t>& members, std::size_t depth,
               std::span<const ShareStore> stores, const std::vector<double>& exact,
               std::vector<long long>& out) {
    std::vector<std::vector<std::size_t>> parts;
    std::map<std::string, std::size_t> group_of;
    for (std::size_t i : members) {
        if (stores[i].levels.size() <= depth) {
            parts.push_back({i});
            continue;
        }
        auto [it, fresh] = group_of.try_emplace(stores[i].levels[depth], parts.size());
        if (fresh)
            parts.emplace_back();
        parts[it->second].push_back(i);
    }
    std::vector<double> weights;
    for (const auto& p : parts) {
        double w = 0;
        for (std::size_t i : p)
            w += exact[i];
        weights.push_back(w);
    }
    const std::vector<long long> split = apportion_cents(cents, weights);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // A group holding one store is not a leaf while that store has a level at this depth; it
        // goes down again until its levels run out.
        const bool single = parts[k].size() == 1 && stores[parts[k][0]].levels.size() <= depth;
        if (single)
            out[parts[k][0]] = split[k];
        else
            hand_down(split[k], parts[k], depth + 1, stores, exact, out);
    }
}

} // namespace

ShareOut share_out(long long total, std::span<const ShareStore> stores) {
    if (total < 0)
        throw ShareOutError(share_msg::total_negative);
    ShareOut out;
    out.exact_share.assign(stores.size(), 0.0);
    out.store_cents.assign(stores.size(), 0);
    out.day_cents.resize(stores.size());
    double typed = 0, basis = 0;
    std::size_t untyped = 0;
    for (const ShareStore& s : stores) {
        if (s.typed_share_percent) {
            const double p = *s.typed_share_percent;
            // Written as a negation so that NaN is rejected too.
            if (!(p >= 0 && p <= 100))
                throw ShareOutError(share_msg::typed_range);
            if (!opens(s))
                throw ShareOutError(share_msg::no_open_day);
            typed += p;
        } else if (opens(s)) {
            basis += std::max(0.0, s.basis);
            ++untyped;
        }
    }
    if (typed > 100 + 1e-9)
        throw ShareOutError(share_msg::typed_over);
    const double rest = static_cast<double>(total) * std::max(0.0, 100 - typed) / 100;
    // Less than half a cent without a taker is tolerated; hand_down still places the full total,
    // in proportion to the typed shares.
    if (untyped == 0 && rest >= 0.5)
        throw ShareOutError(share_msg::rest_unplaced);
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        const ShareStore& s = stores[i];
        // Typed stores take their per cent of the whole total; open untyped ones divide the rest
        // by basis, or evenly when no basis is positive. With 1000 cents, 40 typed and bases 1 and
        // 2, the shares are 400, 200 and 400.
        if (s.typed_share_percent)
            out.exact_share[i] = static_cast<double>(total) * *s.typed_share_percent / 100;
        else if (opens(s))
            out.exact_share[i] = basis > 0 ? rest * std::max(0.0, s.basis) / basis
                                           : rest / static_cast<double>(untyped);
        else
            continue;
        members.push_back(i);
    }
    if (!members.empty())
        hand_down(total, members, 0, stores, out.exact_share, out.store_cents);
    for (std::size_t i = 0; i < stores.size(); ++i)
        out.day_cents[i] = apportion_cents(out.store_cents[i], stores[i].day_weights);
    return out;
}

} // namespace objv::forecast

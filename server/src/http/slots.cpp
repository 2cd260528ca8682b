/*
 * Keeps the counts behind the connection limit and picks who gives way when it is reached. enter
 * places a connection through take, after counting out a waiting one if it must; requested moves
 * it between ordinary and reserved slots, and leave takes it out. Counters, the serving set and
 * the per-address entries change together, so they must agree after each call. The table never
 * calls shed itself: enter hands the connection back and its caller lets it go.
 */
#include "http/slots.hpp"

#include <algorithm>
#include <tuple>

namespace objv::server::http {

SlotTable::SlotTable(SlotLimits limits) : limits_(limits) {
    // Half the slots at most: anonymous callers must still be able to sign in.
    limits_.reserved = std::min(limits_.reserved, limits_.total / 2);
}

Occupant* SlotTable::enter(Occupant& o, const std::string& address) {
    o.address_ = address;
    // Looked up each time: letting a connection go may remove its address's entry.
    const auto at_limit = [&] {
        const auto at = addresses_.find(address);
        return limits_.per_address != 0 && at != addresses_.end() &&
               at->second.serving >= limits_.per_address;
    };
    Occupant* shed = nullptr;
    if (at_limit()) {
        shed = longest_waiting(&address);
        if (shed)
            count_out(*shed);
    }
    // Asked again because the count may just have dropped: at 64 of 64, shedding one leaves 63 and
    // the newcomer fits. If none of its own was waiting the address stays full, and no other
    // address pays for it.
    const bool address_full = at_limit();
    const std::size_t ordinary_slots = limits_.total - limits_.reserved;
    if (!address_full && ordinary_ >= ordinary_slots && reserved_ >= limits_.reserved && !shed) {
        shed = longest_waiting(nullptr);
        if (shed)
            count_out(*shed);
    }
    if (!address_full && ordinary_ < ordinary_slots) {
        take(o, SlotKind::Ordinary);
    } else if (!address_full && reserved_ < limits_.reserved) {
        take(o, SlotKind::Reserved);
    } else {
        o.refusal_ = address_full ? SlotRefusal::Address : SlotRefusal::Full;
        PerAddress& mine = addresses_[address];
        if (refusing_ < limits_.refusing && mine.refusing < limits_.refusing_per_address) {
            o.kind_ = SlotKind::Refusing;
            ++refusing_;
            ++mine.refusing;
        } else if (mine.serving == 0 && mine.refusing == 0) {
            // The lookup above may have created the entry; one that counts nothing is removed
            // again.
            addresses_.erase(address);
        }
    }
    return shed;
}

void SlotTable::leave(Occupant& o) {
    // Harmless for a connection already shed: its kind is None, so nothing is counted twice.
    count_out(o);
}

bool SlotTable::requested(Occupant& o, bool signed_in) {
    o.signed_in_ = signed_in;
    const SlotKind kind = o.kind();
    if (kind == SlotKind::Reserved && !signed_in) {
        // On false the connection keeps its reserved slot until leave.
        if (ordinary_ >= limits_.total - limits_.reserved)
            return false;
        --reserved_;
        ++ordinary_;
        o.kind_ = SlotKind::Ordinary;
    } else if (kind == SlotKind::Ordinary && signed_in && reserved_ < limits_.reserved) {
        --ordinary_;
        ++reserved_;
        o.kind_ = SlotKind::Reserved;
    }
    return true;
}

Occupant* SlotTable::longest_waiting(const std::string* address) const {
    Occupant* best = nullptr;
    std::tuple<bool, std::int64_t> best_key{};
    for (Occupant* o : serving_) {
        const std::int64_t since = o->waiting_since_.load(std::memory_order_relaxed);
        if (since == Occupant::not_waiting || (address && o->address_ != *address))
            continue;
        // false sorts before true, so (anonymous, 900) goes before (signed in, 100); within a
        // group the earlier time wins.
        const std::tuple<bool, std::int64_t> key{o->signed_in(), since};
        if (!best || key < best_key) {
            best = o;
            best_key = key;
        }
    }
    return best;
}

void SlotTable::take(Occupant& o, SlotKind kind) {
    o.kind_ = kind;
    ++(kind == SlotKind::Ordinary ? ordinary_ : reserved_);
    serving_.insert(&o);
    ++addresses_[o.address_].serving;
}

void SlotTable::count_out(Occupant& o) {
    const SlotKind kind = o.kind();
    if (kind == SlotKind::None)
        return;
    o.kind_ = SlotKind::None;
    const auto at = addresses_.find(o.address_);
    if (kind == SlotKind::Refusing) {
        --refusing_;
        if (at != addresses_.end())
            --at->second.refusing;
    } else {
        --(kind == SlotKind::Ordinary ? ordinary_ : reserved_);
        serving_.erase(&o);
        if (at != addresses_.end())
            --at->second.serving;
    }
    // Without this the map would keep an entry for every address ever seen.
    if (at != addresses_.end() && at->second.serving == 0 && at->second.refusing == 0)
        addresses_.erase(at);
}

} // namespace objv::server::http

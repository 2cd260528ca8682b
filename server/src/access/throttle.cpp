#include "access/throttle.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace objv::server {

namespace {

std::chrono::seconds delay_after(int failures) {
    if (failures < FailureThrottle::free_failures)
        return std::chrono::seconds(0);
    const int doublings = std::min(failures - FailureThrottle::free_failures, 16);
    return std::min(std::chrono::seconds(1LL << doublings), FailureThrottle::max_wait);
}

} // namespace

FailureThrottle::FailureThrottle(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 2)) {}

FailureThrottle::Key FailureThrottle::key(std::string_view kind, std::string_view text) {
    Key k{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, k.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kind.data()),
                              kind.size());
    const unsigned char separator = 0;
    crypto_generichash_update(&state, &separator, 1);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                              text.size());
    crypto_generichash_final(&state, k.data(), k.size());
    return k;
}

std::size_t FailureThrottle::KeyHash::operator()(const Key& k) const noexcept {
    // The key is already a digest: any part of it is as good a hash as any other.
    std::size_t h = 0;
    std::memcpy(&h, k.data(), sizeof h);
    return h;
}

FailureThrottle::Attempt FailureThrottle::begin(const std::vector<Key>& keys, time_point now) {
    std::lock_guard lock(mutex_);
    Attempt a;
    a.at = now;
    for (const Key& k : keys) {
        auto it = entries_.find(k);
        if (it == entries_.end())
            continue;
        const auto ready = it->second.last + delay_after(it->second.failures);
        if (ready > now)
            a.wait = std::max(a.wait, std::chrono::ceil<std::chrono::seconds>(ready - now));
    }
    if (a.wait.count() > 0)
        return a;
    for (const Key& k : keys) {
        auto it = entries_.find(k);
        if (it == entries_.end()) {
            make_room(now);
            it = entries_.emplace(k, Entry{}).first;
        }
        a.counted.emplace_back(k, it->second.last);
        ++it->second.failures;
        it->second.last = now;
    }
    return a;
}

void FailureThrottle::succeeded(const Attempt& attempt, const Key& cleared) {
    std::lock_guard lock(mutex_);
    for (const auto& [k, previous] : attempt.counted) {
        auto it = entries_.find(k);
        if (it == entries_.end())
            continue;
        if (k == cleared || --it->second.failures <= 0)
            entries_.erase(it);
        else if (it->second.last == attempt.at)
            it->second.last = previous; // no later attempt of that key: as if this one never was
    }
}

std::size_t FailureThrottle::size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void FailureThrottle::make_room(time_point now) {
    if (entries_.size() < capacity_)
        return;
    // Keys quiet for longer than the longest wait hold nothing back any more.
    std::erase_if(entries_, [&](const auto& e) { return now - e.second.last > max_wait; });
    if (entries_.size() < capacity_)
        return;
    // Still full (a flood from very many addresses): the half least recently tried goes, so
    // that the table keeps its bound and the keys under attack right now stay.
    std::vector<time_point> lasts;
    lasts.reserve(entries_.size());
    for (const auto& e : entries_)
        lasts.push_back(e.second.last);
    auto middle = lasts.begin() + static_cast<std::ptrdiff_t>(lasts.size() / 2);
    std::nth_element(lasts.begin(), middle, lasts.end());
    const time_point cut = *middle;
    std::erase_if(entries_, [&](const auto& e) { return e.second.last <= cut; });
}

} // namespace objv::server

#include "throttle.hpp"

#include <algorithm>

namespace objv::server {

namespace {

// Beyond this many keys, those quiet for longer than the longest wait are forgotten: a flood of
// made-up names cannot grow the table without bound.
constexpr std::size_t prune_above = 10'000;

std::chrono::seconds delay_after(int failures) {
    if (failures < FailureThrottle::free_failures)
        return std::chrono::seconds(0);
    const int doublings = std::min(failures - FailureThrottle::free_failures, 16);
    return std::min(std::chrono::seconds(1LL << doublings), FailureThrottle::max_wait);
}

} // namespace

std::chrono::seconds FailureThrottle::wait(const std::string& key, time_point now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end())
        return std::chrono::seconds(0);
    const auto ready = it->second.last + delay_after(it->second.failures);
    if (ready <= now)
        return std::chrono::seconds(0);
    return std::chrono::ceil<std::chrono::seconds>(ready - now);
}

void FailureThrottle::failed(const std::string& key, time_point now) {
    std::lock_guard lock(mutex_);
    if (entries_.size() > prune_above)
        std::erase_if(entries_, [&](const auto& e) { return now - e.second.last > max_wait; });
    Entry& e = entries_[key];
    ++e.failures;
    e.last = now;
}

void FailureThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

} // namespace objv::server

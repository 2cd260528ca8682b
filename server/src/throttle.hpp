// Slowing down repeated sign-in failures, per user name and per client address.
//
// The first few failures of a key cost nothing; after them each attempt must wait twice as
// long as the one before, up to a limit, counted from the last failure. A success clears the
// key. Kept in memory: each server slows down what it sees.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace objv::server {

class FailureThrottle {
public:
    using time_point = std::chrono::system_clock::time_point;
    static constexpr int free_failures = 5;
    static constexpr std::chrono::seconds max_wait{300};

    // How long the key must still wait before its next attempt (zero: it may try now).
    std::chrono::seconds wait(const std::string& key, time_point now);
    void failed(const std::string& key, time_point now);
    void succeeded(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        time_point last{};
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace objv::server

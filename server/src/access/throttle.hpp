// Slowing down repeated sign-in failures, per user name and per client address.
//
// The first few failures of a key cost nothing; after them each attempt must wait twice as
// long as the one before, up to a limit, counted from the last attempt. An attempt is counted
// when it starts, atomically for all its keys, so parallel tries cannot slip past the count
// before the first of them fails. Kept in memory: each server slows down what it sees.
//
// Keys are fixed-size digests of what they stand for (a name or an address of any length costs
// the same), and the table holds at most `capacity` of them.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace objv::server {

class FailureThrottle {
public:
    using time_point = std::chrono::system_clock::time_point;
    using Key = std::array<unsigned char, 16>;
    static constexpr int free_failures = 5;
    static constexpr std::chrono::seconds max_wait{300};
    static constexpr std::size_t default_capacity = 65'536;

    explicit FailureThrottle(std::size_t capacity = default_capacity);

    // The key of `text` in a kind of its own ("u" user names, "a" addresses).
    static Key key(std::string_view kind, std::string_view text);

    // One sign-in attempt under all these keys.
    struct Attempt {
        // Zero: the attempt goes on, already counted as a failure of every key. Otherwise how
        // long the keys must still wait; nothing was counted.
        std::chrono::seconds wait{0};
        time_point at{};
        std::vector<std::pair<Key, time_point>> counted; // each key and its previous last attempt
    };
    Attempt begin(const std::vector<Key>& keys, time_point now);
    // The attempt succeeded: `cleared` is forgotten (the user proved its password); every
    // other key of the attempt only loses what the attempt itself had counted, so a success
    // never hides the failures of others behind the same address.
    void succeeded(const Attempt& attempt, const Key& cleared);

    // Keys held, at most the capacity.
    std::size_t size();

private:
    struct Entry {
        int failures = 0;
        time_point last{};
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    void make_room(time_point now);

    const std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
};

} // namespace objv::server

// Which connections the listener serves: the slots of the connection limit, shared so that no
// one address and no crowd of idle sockets can shut everyone else out.
//
// - Each address holds at most `per_address` connections (a proxy in front of the server is one
//   address: raise the limit or turn it off there).
// - `reserved` of the `total` slots serve only requests that carry a live session: when the
//   others are taken, a signed-in user still gets in. Without sign-in no slot is reserved.
// - When every slot is taken, a new connection takes the place of the one that has waited
//   longest for its client (idle between calls, or a head not yet whole), anonymous ones
//   before signed-in ones; an address at its limit gives up its own that way. Connections the
//   server is working for (reading a body, running a call, writing a reply) are never let go.
// - A connection that gets no slot is answered 503 (up to `refusing` at once, and
//   `refusing_per_address` of one address) or, beyond that, closed unanswered.
//
// Not thread-safe: the listener calls it under its own lock. Beast-free, so that it compiles
// quickly and can be read on its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace objv::server::http {

struct SlotLimits {
    std::size_t total = 512;
    std::size_t per_address = 64; // 0: no limit per address
    std::size_t reserved = 64;    // of `total`, for signed-in requests only
    std::size_t refusing = 64;
    std::size_t refusing_per_address = 4;
};

enum class SlotKind : unsigned char {
    None,     // not (or no longer) counted
    Ordinary, // any request
    Reserved, // requests with a live session only
    Refusing, // answers 503 and closes
};

enum class SlotRefusal : unsigned char { None, Full, Address };

// A connection as the table sees it; the listener's sessions derive from it.
class Occupant {
public:
    Occupant() = default;
    virtual ~Occupant() = default;
    Occupant(const Occupant&) = delete;
    Occupant& operator=(const Occupant&) = delete;

    // From the connection's own threads: it waits for its client (since the first call after
    // working), or no longer does.
    void waiting() {
        std::int64_t none = not_waiting;
        waiting_since_.compare_exchange_strong(none, now_ticks(), std::memory_order_relaxed);
    }
    void working() { waiting_since_.store(not_waiting, std::memory_order_relaxed); }

    // Lock-free, for the connection's own threads.
    SlotKind kind() const { return kind_.load(std::memory_order_relaxed); }
    SlotRefusal refusal() const { return refusal_; }
    bool signed_in() const { return signed_in_.load(std::memory_order_relaxed); }

    // Lets the connection go from any thread: closed at once while it waits, or after the reply
    // it is working on.
    virtual void shed() = 0;

private:
    friend class SlotTable;
    static constexpr std::int64_t not_waiting = -1;
    static std::int64_t now_ticks() {
        return std::chrono::steady_clock::now().time_since_epoch().count();
    }

    std::string address_;
    std::atomic<SlotKind> kind_{SlotKind::None};
    SlotRefusal refusal_ = SlotRefusal::None;
    std::atomic<bool> signed_in_{false};
    std::atomic<std::int64_t> waiting_since_{now_ticks()};
};

class SlotTable {
public:
    explicit SlotTable(SlotLimits limits);

    // A new connection from `address`: gives it its kind (None: close it unanswered) and returns
    // the connection to let go to make room for it, if any (already counted out).
    Occupant* enter(Occupant& o, const std::string& address);
    // The connection ends (any kind).
    void leave(Occupant& o);
    // After a request on the connection showed whether it carries a live session. A reserved
    // slot serving a request without one moves to an ordinary slot when one is free; false when
    // none is (the connection must then be refused). A signed-in connection in an ordinary slot
    // moves to a free reserved one, to leave the ordinary ones to everybody else.
    bool requested(Occupant& o, bool signed_in);

    std::size_t serving() const { return ordinary_ + reserved_; }

private:
    struct PerAddress {
        std::size_t serving = 0, refusing = 0;
    };
    // The connection that has waited longest, anonymous first; only of `address` when given.
    Occupant* longest_waiting(const std::string* address) const;
    void count_out(Occupant& o);
    void take(Occupant& o, SlotKind kind);

    SlotLimits limits_;
    std::size_t ordinary_ = 0, reserved_ = 0, refusing_ = 0;
    std::unordered_set<Occupant*> serving_;
    std::unordered_map<std::string, PerAddress> addresses_;
};

} // namespace objv::server::http

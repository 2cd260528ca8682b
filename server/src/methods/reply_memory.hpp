// The memory replies may take: one reply (or a batch's replies together) up to a limit of its own,
// and all the replies held at once up to a limit of the server's.
//
// A reply holds its bytes from its first row until its last byte has left for the socket, so a
// client that reads slowly, or not at all, keeps counting against the server's limit while its
// reply waits. A small part of each reply (`ReplyMemory::free_bytes`) does not draw on the
// server's limit: the ordinary calls, whose replies are a few rows, never wait for or lose their
// reply because large ones are in flight; connections are few enough that these parts stay small.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace objv::server {

class ReplyMemory {
public:
    // Bytes of each reply that do not draw on the server's limit.
    static constexpr std::size_t free_bytes = 64 * 1024;

    // `per_reply` for one reply or batch, `total` for every reply held at once beyond its
    // free bytes. Throws std::invalid_argument when a limit is below free_bytes.
    ReplyMemory(std::size_t per_reply, std::size_t total);
    ReplyMemory(const ReplyMemory&) = delete;
    ReplyMemory& operator=(const ReplyMemory&) = delete;

    std::size_t per_reply() const { return per_reply_; }
    std::size_t total() const { return total_; }
    // What the replies hold now beyond their free bytes.
    std::size_t in_use() const { return used_.load(); }

    // The bytes of one reply, or of one batch's replies; given back when the lease ends.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();

        // Takes `bytes` more; throws Refusal, taking nothing, when the reply would pass its own
        // limit or the replies of the server theirs.
        void take(std::size_t bytes);
        // Takes `bytes` more whatever the limits say: for a reply whose size its method bounds
        // (a row or two), which must not be refused once its call has written.
        void take_anyway(std::size_t bytes);
        // Gives back `bytes` (at most what it holds).
        void give_back(std::size_t bytes);
        std::size_t held() const { return held_; }
        // Whether the reply has reached its own limit: the calls of a batch that come after
        // are not run.
        bool full() const;
        // The refusal of a reply past its own limit, worded for a call or a batch.
        std::string too_large_message() const;

    private:
        friend class ReplyMemory;
        Lease(ReplyMemory& memory, bool batch) : memory_(&memory), batch_(batch) {}
        std::size_t drawn(std::size_t held) const;

        ReplyMemory* memory_ = nullptr; // not owned: the server's, which outlives its calls
        bool batch_ = false;
        std::size_t held_ = 0;
    };

    Lease lease(bool batch = false) { return Lease(*this, batch); }

    // The messages of the two refusals.
    std::string too_large_message(bool batch) const;
    static const char* busy_message();

private:
    bool draw(std::size_t bytes, bool anyway);

    std::size_t per_reply_;
    std::size_t total_;
    std::atomic<std::size_t> used_{0};
};

} // namespace objv::server

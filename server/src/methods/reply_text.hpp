// The text of one reply, or of a batch's replies together, and the memory it holds.
//
// Every reply of a batch is written onto the end of the one text, so the replies are never copied
// into it; the text counts its storage (its capacity, and both storages while it grows) in its
// lease of the server's reply memory (reply_memory.hpp).
#pragma once

#include "methods/reply_memory.hpp"

#include "objv/wire/json.hpp"

#include <string>
#include <string_view>

namespace objv::server {

class ReplyText {
public:
    explicit ReplyText(ReplyMemory::Lease lease) : lease_(std::move(lease)) {}
    // Not moved: the watches handed out point at it.
    ReplyText(const ReplyText&) = delete;
    ReplyText& operator=(const ReplyText&) = delete;

    std::string& text() { return text_; }
    std::size_t size() const { return text_.size(); }

    // For a writer of rows whose number the call does not bound: a growth past a limit throws
    // Refusal (see ReplyMemory::Lease::take).
    wire::PacketReplyWriter::Memory watch();
    // For a text whose size the call bounds (a row or two, an error): taken whatever the limits.
    wire::PacketReplyWriter::Memory watch_anyway();
    void append(std::string_view s);
    // Drops what a call that failed half-way wrote after `size`.
    void cut(std::size_t size) { text_.resize(size); }

    // Whether the text has reached the limit of one reply, or a growth of it was refused: a
    // batch runs no more calls, and tells them why.
    bool full() const { return !stopped_.empty() || lease_.full(); }
    std::string message_when_full() const {
        return stopped_.empty() ? lease_.too_large_message() : stopped_;
    }

    // Hands the text and its memory over, for the HTTP layer to hold until the reply is written.
    std::string take_text() { return std::move(text_); }
    ReplyMemory::Lease take_lease() {
        held_ = 0;
        return std::move(lease_);
    }

private:
    void hold(std::size_t bytes, bool anyway);

    std::string text_;
    ReplyMemory::Lease lease_;
    std::size_t held_ = 0; // what the text's storage holds of the lease
    std::string stopped_;  // the refusal of a growth, once there was one
};

} // namespace objv::server

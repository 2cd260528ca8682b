/*
 * Keeps the lease in step with the storage of the text: hold is given a new total, not an
 * increase, and moves the lease by the difference.
 */
#include "methods/reply_text.hpp"

#include "methods/errors.hpp"

#include <algorithm>

namespace objv::server {

void ReplyText::hold(std::size_t bytes, bool anyway) {
    if (bytes > held_) {
        if (anyway) {
            lease_.take_anyway(bytes - held_);
        } else {
            try {
                lease_.take(bytes - held_);
            } catch (const Refusal& e) {
                // Kept because the refused lease took nothing and may still be below its own
                // limit, yet full() must report the stop.
                stopped_ = e.what();
                throw;
            }
        }
    } else {
        lease_.give_back(held_ - bytes);
    }
    held_ = bytes;
}

wire::PacketReplyWriter::Memory ReplyText::watch() {
    return [this](std::size_t bytes) { hold(bytes, false); };
}

wire::PacketReplyWriter::Memory ReplyText::watch_anyway() {
    return [this](std::size_t bytes) { hold(bytes, true); };
}

void ReplyText::append(std::string_view s) {
    if (text_.capacity() - text_.size() < s.size()) {
        const std::size_t wanted = std::max(text_.size() + s.size(), 2 * text_.capacity());
        // Both storages exist while the text is copied: growing from 100 bytes to 200 holds 300,
        // then the actual new capacity.
        hold(text_.capacity() + wanted, true);
        text_.reserve(wanted);
        hold(text_.capacity(), true);
    }
    text_ += s;
}

} // namespace objv::server

/*
 * Counts reply bytes against two limits: a lease's own, tested on held_, and a shared atomic
 * counter charged with what a lease holds beyond free_bytes. Taking and giving back both turn a
 * change of held_ into a change of the counter through drawn, so the two must move together. A
 * lease without a memory, default-built or moved from, counts nothing.
 */
#include "methods/reply_memory.hpp"

#include "methods/errors.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace objv::server {

ReplyMemory::ReplyMemory(std::size_t per_reply, std::size_t total)
    : per_reply_(per_reply), total_(total) {
    if (per_reply < free_bytes || total < free_bytes)
        throw std::invalid_argument(fmt::format(
            "O limite de memória das respostas deve ser de pelo menos {} KiB", free_bytes / 1024));
}

std::string ReplyMemory::too_large_message(bool batch) const {
    const std::size_t mib = per_reply_ / (1024 * 1024);
    // Below 1 MiB the limit is told in KiB, so it does not read as 0 MiB.
    const std::string limit =
        mib > 0 ? fmt::format("{} MiB", mib) : fmt::format("{} KiB", per_reply_ / 1024);
    return batch ? fmt::format("As respostas do lote passam do limite de memória do servidor "
                               "({} por resposta): envie menos chamadas por lote ou peça "
                               "períodos menores.",
                               limit)
                 : fmt::format("A resposta passa do limite de memória do servidor ({} por "
                               "resposta): peça um período menor ou menos lojas.",
                               limit);
}

const char* ReplyMemory::busy_message() {
    return "Servidor ocupado: respostas grandes demais em andamento; tente de novo em instantes.";
}

bool ReplyMemory::draw(std::size_t bytes, bool anyway) {
    std::size_t used = used_.load();
    // A failed exchange reloads `used`, so the limit is tested again on the current count; a
    // separate test and add could let two leases pass it together.
    do {
        if (!anyway && used + bytes > total_)
            return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

ReplyMemory::Lease::Lease(Lease&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), batch_(other.batch_),
      held_(std::exchange(other.held_, 0)) {}

ReplyMemory::Lease& ReplyMemory::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        // Before memory_ is replaced, since the bytes must return to the counter they were drawn
        // from.
        give_back(held_);
        memory_ = std::exchange(other.memory_, nullptr);
        batch_ = other.batch_;
        held_ = std::exchange(other.held_, 0);
    }
    return *this;
}

ReplyMemory::Lease::~Lease() {
    give_back(held_);
}

std::size_t ReplyMemory::Lease::drawn(std::size_t held) const {
    return held > free_bytes ? held - free_bytes : 0;
}

void ReplyMemory::Lease::take(std::size_t bytes) {
    if (!memory_)
        return;
    if (held_ + bytes > memory_->per_reply_)
        throw Refusal(memory_->too_large_message(batch_));
    // Just the part past the free bytes is drawn: with 60 KiB held, taking 10 KiB more draws 6
    // KiB.
    const std::size_t more = drawn(held_ + bytes) - drawn(held_);
    // Drawn before held_ grows, so a refusal leaves both counts as they were.
    if (more > 0 && !memory_->draw(more, false))
        throw Refusal(busy_message());
    held_ += bytes;
}

void ReplyMemory::Lease::take_anyway(std::size_t bytes) {
    if (!memory_)
        return;
    memory_->draw(drawn(held_ + bytes) - drawn(held_), true);
    held_ += bytes;
}

void ReplyMemory::Lease::give_back(std::size_t bytes) {
    if (!memory_)
        return;
    // Without this cap the unsigned held_ - bytes would wrap around.
    bytes = std::min(bytes, held_);
    memory_->used_ -= drawn(held_) - drawn(held_ - bytes);
    held_ -= bytes;
}

bool ReplyMemory::Lease::full() const {
    return memory_ && held_ >= memory_->per_reply_;
}

std::string ReplyMemory::Lease::too_large_message() const {
    return memory_ ? memory_->too_large_message(batch_) : std::string();
}

} // namespace objv::server

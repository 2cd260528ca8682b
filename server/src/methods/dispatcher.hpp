// From a request body to a reply body: JSON-RPC 2.0 decoding (single calls, notifications and
// batches), the method by name, the error mapping and each call's log line.
#pragma once

#include "http/http.hpp"
#include "methods/reply_memory.hpp"
#include "storage/storage.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace spdlog {
class logger;
}

namespace objv::server {

// What the replies may take (see ReplyMemory): one reply, or a batch's replies together, and
// every reply held at once, from its first row until its last byte has left for the socket.
struct ReplyLimits {
    std::size_t per_reply = 48u * 1024 * 1024;
    std::size_t total = 128u * 1024 * 1024;
};

class Dispatcher {
public:
    // `logger` may be null (no log lines).
    // `log_ok_calls` false logs the calls that succeed at debug level only.
    // `context` gives every call its clock; its identity is replaced by each call's caller.
    // Throws std::invalid_argument for limits below ReplyMemory::free_bytes.
    Dispatcher(Storage& storage, std::shared_ptr<spdlog::logger> logger, bool log_ok_calls = true,
               CallContext context = {}, ReplyLimits limits = {});

    // A reply's text and the memory it holds: kept until the text has been written.
    struct Reply {
        std::string text;
        ReplyMemory::Lease memory;
    };

    // The most calls one batch may hold.
    static constexpr std::size_t max_batch = 100;

    // A JSON-RPC 2.0 call or batch of calls; nullopt when there is nothing to answer (only
    // notifications). Never throws: every failure becomes a JSON-RPC error reply, and nothing
    // is written for a call that fails. Each call of a batch is a call of its own, logged on
    // its own line. `who` is the caller as the HTTP layer's gate established it. A reply past
    // the limits of the reply memory is refused with a JSON-RPC error instead.
    std::optional<Reply> handle(std::string_view body, const http::Identity& who);

private:
    Storage& storage_;
    std::shared_ptr<spdlog::logger> logger_;
    bool log_ok_calls_;
    CallContext context_;
    ReplyMemory memory_;
};

} // namespace objv::server

// From a request body to a reply body: JSON-RPC 2.0 decoding (single calls, notifications and
// batches), the method by name, the error mapping and each call's log line.
#pragma once

#include "http/http.hpp"
#include "storage.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace spdlog {
class logger;
}

namespace objv::server {

class Dispatcher {
public:
    // `logger` may be null (no log lines).
    // `log_ok_calls` false logs the calls that succeed at debug level only.
    // `context` gives every call its clock; its identity is replaced by each call's caller.
    Dispatcher(Storage& storage, std::shared_ptr<spdlog::logger> logger, bool log_ok_calls = true,
               CallContext context = {});

    // The most calls one batch may hold.
    static constexpr std::size_t max_batch = 100;

    // A JSON-RPC 2.0 call or batch of calls; nullopt when there is nothing to answer (only
    // notifications). Never throws: every failure becomes a JSON-RPC error reply, and nothing
    // is written for a call that fails. Each call of a batch is a call of its own, logged on
    // its own line. `who` is the caller as the HTTP layer's gate established it.
    std::optional<std::string> handle(std::string_view body, const http::Identity& who);

private:
    Storage& storage_;
    std::shared_ptr<spdlog::logger> logger_;
    bool log_ok_calls_;
    CallContext context_;
};

} // namespace objv::server

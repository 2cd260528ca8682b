// From a request body to a reply body: JSON-RPC decoding, the method by name, the error
// mapping and the call's log line.
#pragma once

#include "identity.hpp"
#include "storage.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace spdlog {
class logger;
}

namespace objv::server {

class Dispatcher {
public:
    // `logger` may be null (no log lines). `context` gives every call its clock; its identity
    // is replaced by the caller of each call.
    Dispatcher(Storage& storage, std::shared_ptr<spdlog::logger> logger, CallContext context = {});

    // Never throws: every failure becomes a JSON-RPC error reply, and nothing is written for
    // a call that fails. `who` is the signed-in caller, null on a server without sign-in.
    std::string handle(std::string_view body, const Identity* who = nullptr);

private:
    Storage& storage_;
    std::shared_ptr<spdlog::logger> logger_;
    CallContext context_;
};

} // namespace objv::server

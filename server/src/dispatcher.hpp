// From a request body to a reply body: JSON-RPC decoding, the method by name, the error
// mapping and the call's log line.
#pragma once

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
    // `logger` may be null (no log lines).
    Dispatcher(Storage& storage, std::shared_ptr<spdlog::logger> logger);

    // Never throws: every failure becomes a JSON-RPC error reply, and nothing is written for
    // a call that fails.
    std::string handle(std::string_view body);

private:
    Storage& storage_;
    std::shared_ptr<spdlog::logger> logger_;
};

} // namespace objv::server

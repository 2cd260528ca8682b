// One log line for each import and export the server runs over HTTP: who, from where, what.
#pragma once

#include "http/http.hpp"

#include <memory>
#include <string_view>

namespace spdlog {
class logger;
}

namespace objv::server {

// "WHAT: usuário U de ADDRESS: DETAILS" (no user without sign-in). `logger` may be null.
void log_file_job(const std::shared_ptr<spdlog::logger>& logger, std::string_view what,
                  const http::Identity& who, std::string_view details);

} // namespace objv::server

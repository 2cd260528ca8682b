/*
 * Writes one info line per file job, choosing the wording without a user when the name is empty,
 * and does nothing without a logger.
 */
#include "files/file_log.hpp"

#include <spdlog/spdlog.h>

namespace objv::server {

void log_file_job(const std::shared_ptr<spdlog::logger>& logger, std::string_view what,
                  const http::Identity& who, std::string_view details) {
    if (!logger)
        return;
    if (who.user.empty())
        logger->info("{} de {}: {}", what, who.address, details);
    else
        logger->info("{}: usuário {} de {}: {}", what, who.user, who.address, details);
}

} // namespace objv::server

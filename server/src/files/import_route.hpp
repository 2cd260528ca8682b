// The import over HTTP: POST the file's bytes to import_path (objv/server/target_files.hpp);
// the server checks every line against the signed-in user's branches and keeps the batch in the
// user's name.
#pragma once

#include "http/http.hpp"
#include "methods/identity.hpp"
#include "storage/storage.hpp"

#include "objv/sheets/daily_import.hpp"

#include <memory>

namespace spdlog {
class logger;
}

namespace objv::server {

// Each file is read within `budget`; the memory it took is given back to the system after it.
// `logger` (may be null) gets a line for every import: who, from where, and its outcome.
http::Route import_route(Storage& storage, Clock clock, sheets::FileBudget budget,
                         std::shared_ptr<spdlog::logger> logger);

} // namespace objv::server

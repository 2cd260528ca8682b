// The import of actual sales over HTTP: POST the file's bytes to sales_import_path
// (objv/server/sales_files.hpp), beside the target import, with its limits, file workers and
// budgets.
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

http::Route sales_import_route(Storage& storage, Clock clock, sheets::FileBudget budget,
                               std::shared_ptr<spdlog::logger> logger);

} // namespace objv::server

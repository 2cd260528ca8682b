// Actual sales from spreadsheet files (objv/sheets/sales_import.hpp), straight on the database
// (objvenda-server import-sales, the shells on their own database) or through a running server.
//
// The file is read and checked whole first; only a file without problems is written, in one
// transaction, as one load (CARGAVNDREAL) named after the file.
#pragma once

#include "objv/sheets/sales_import.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace objv::server {

// The HTTP path of the import of actual sales: POST the file's bytes (CSV or XLSX), with
// "?simular=S" to check only, "filial=CODE" to accept lines of that branch only, "limite=N"
// problems listed at most, "nome=NAME" the file's name as the load records it. Gated like the
// calls: every line is checked against the signed-in user's branches. The reply is a JSON object:
// "aceito", "linhas", "dias", "produtos", "carga" (null when nothing was written), "problemas"
// (their count) and "relatorio" (their lines of text); a user who may not write actual sales
// gets status 403.
inline constexpr const char* sales_import_path = "/Vnd06800.importarvendas";

struct SalesImportRequest {
    std::string path;
    // The file's name as the load records it; the path's when empty.
    std::string file_name;
    bool dry_run = false;
    std::size_t problem_limit = 100;
    std::function<void(std::uint64_t lines)> progress;
    sheets::FileBudget budget;
    // Whether the person importing may write a branch; every branch when unset.
    std::function<bool(std::string_view branch)> may_write;
    // Who imports and through what, as the load records it.
    std::string user;
    std::string origin = "importação de vendas";
    // The server's day: sales may be dated up to the next one.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

struct SalesImportOutcome {
    sheets::SalesLoad checked;
    std::string load; // NRCARGA; empty when nothing was written
};

// Throws sheets::FileError for a file that cannot be read, soci::soci_error for the database.
SalesImportOutcome import_actual_sales(const std::string& db_url,
                                       const SalesImportRequest& request);

} // namespace objv::server

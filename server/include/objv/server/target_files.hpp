// Targets in and out of spreadsheet files, straight on the database (objvenda-server export and
// import, and the shells on their database).
//
// Export streams the chosen rows page by page in key order into a CSV or XLSX writer, so memory
// stays flat however many rows there are. Import reads and checks the whole file first
// (objv/sheets/daily_import.hpp) and writes only a file without problems, in one transaction:
// all lines or none.
#pragma once

#include "objv/sheets/daily_import.hpp"
#include "objv/sheets/writers.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace objv::server {

enum class FileFormat { Csv, Xlsx };

// The HTTP path of the export of a running server: POST a JSON object {"kind":
// "daily"|"products"|"both", "from": "YYYY-MM-DD", "to": "YYYY-MM-DD", "branches": "0001;0002",
// "stores": "000112", "format": "csv"|"xlsx"} (branches, stores and format optional; "both" only
// in a workbook). Gated like the calls: a signed-in user gets the user's own branches when none
// are named, and status 403 for a branch or store of another. The reply is the file, sent
// chunked: a CSV as it is read, a workbook once written whole, with its row counts in the
// headers below; a bad request gets a JSON-RPC error object with status 400.
inline constexpr const char* export_path = "/Vnd06800.exportar";
inline constexpr const char* export_daily_rows_header = "X-Objetivos-Diarios";
inline constexpr const char* export_product_rows_header = "X-Objetivos-Produto";
inline constexpr const char* xlsx_content_type =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
// The HTTP path of the import of daily targets: POST the file's bytes (CSV or XLSX), with
// "?substituir=S" to overwrite stored targets, "simular=S" to check only, "filial=CODE" to accept
// lines of that branch only, "limite=N" problems listed at most. Gated like the calls: every
// line is checked against the signed-in user's branches. The reply is a JSON object: "aceito",
// "linhas", "objetivos", "gravados", "lote" (null when nothing was written), "problemas" (their
// count) and "relatorio" (their lines of text); a user who may not write gets status 403.
inline constexpr const char* import_path = "/Vnd06800.importar";

struct ExportRequest {
    // Branch codes joined by ";"; empty means every branch.
    std::string branches;
    // Store keys (branch code followed by store code) joined by ";"; empty means every store of
    // the chosen branches.
    std::string stores;
    sheets::Date first;
    sheets::Date last;
    bool daily = true;
    bool products = false;
    FileFormat format = FileFormat::Csv;
    // Called with the count of rows written so far, every 10,000 rows.
    std::function<void(std::uint64_t rows)> progress;
};

struct ExportSummary {
    std::uint64_t daily_rows = 0;
    std::uint64_t product_rows = 0;
};

// Writes the file at `path`. A CSV file holds one kind: asking for both is refused. Throws
// std::invalid_argument for a bad request, sheets::WriteError, std::runtime_error or
// soci::soci_error.
ExportSummary export_targets(const std::string& db_url, const ExportRequest& request,
                             const std::string& path);
// The CSV of one kind into a sink (a file, an HTTP body), `request.format` aside.
ExportSummary export_csv(const std::string& db_url, const ExportRequest& request,
                         sheets::ByteSink sink);

struct ImportRequest {
    std::string path;
    sheets::ImportOptions options;
    // Check only: nothing is written even when the file is accepted.
    bool dry_run = false;
    // Whether the person importing may write targets of a branch; every branch when unset.
    std::function<bool(std::string_view branch)> may_write;
    // Who imports and through what, as the audit trail records the batch; empty: no user.
    std::string user;
    std::string method = "importação";
};

struct ImportOutcome {
    sheets::DailyImport checked; // rows and problems
    std::uint64_t written = 0;   // rows written (0 on a dry run or a refused file)
    std::string batch;           // the batch that undoes the import; empty when nothing was written
};

// Every line of the file is one batch (objvenda-server undo BATCH, or the server's
// setDesfazLote). Throws sheets::FileError for a file that cannot be read, soci::soci_error for
// the database.
ImportOutcome import_daily_targets(const std::string& db_url, const ImportRequest& request);

} // namespace objv::server

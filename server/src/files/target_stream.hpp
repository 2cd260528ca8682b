// The CSV export as the pieces of a streamed HTTP body, on the server's own connections.
#pragma once

#include "storage/storage.hpp"

#include "objv/server/target_files.hpp"

#include <functional>
#include <string>

namespace objv::server {

// Checks the request (one kind, a valid period; std::invalid_argument otherwise) and returns the
// producer of the body: each call fills `piece` with the rows of one page (the first with the
// byte-order mark and the header) and returns false after the last. A connection is leased per
// page only.
std::function<bool(std::string& piece)> csv_export_stream(Storage& storage,
                                                          const ExportRequest& request);

// A workbook written whole, then sent as pieces of a streamed body: the rows it holds and the
// producer of its bytes (the file is removed once the producer is gone).
struct ExportedFile {
    ExportSummary summary;
    std::function<bool(std::string& piece)> stream;
};

// Writes the XLSX export of the request to a file of its own under the system's temporary folder
// (as export_targets does), at flat memory. Throws as export_targets does.
ExportedFile xlsx_export_file(Storage& storage, const ExportRequest& request);

// The request of an export call: a JSON object {"kind": "daily"|"products"|"both", "from":
// "YYYY-MM-DD", "to": "YYYY-MM-DD", "branches": "0001;0002", "stores": "000112", "format":
// "csv"|"xlsx"} (branches, stores and format optional, "csv" by default; "both" only with
// "xlsx"). Throws std::invalid_argument with a message for the user.
ExportRequest export_request_from_json(const std::string& body);

} // namespace objv::server

// "Exportar…" and "Importar…" of both shells: targets between the session's database and a
// spreadsheet file, with the texts the person reads afterwards.
//
// With the embedded server both work on its database through the server library's file
// functions. With a configured server both go through that server (objv/server/target_files.hpp),
// which limits them to the signed-in user's branches: the export is received piece by piece into
// the chosen file (a refused or cut export leaves no file, and the one that was there stays), and
// the import sends the file, up to the 16 MiB the server takes in one request. Progress is
// reported from the calling thread every few thousand rows (not for a workbook received from a
// server nor for an import sent to one), so that a desktop can run the work on a thread of its own
// and show a bar.
#pragma once

#include "objv/sheets/targets.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace objv::shell {

class Session;

struct ExportChoice {
    std::string path;
    bool daily = true;
    bool products = false;
    sheets::Date first;
    sheets::Date last;
    std::string branches; // ";"-joined codes; empty: every branch
    std::string stores;   // ";"-joined store keys (branch code, then store code); empty: all
};

struct ImportChoice {
    std::string path;
    bool replace = false; // "substituir"
    bool dry_run = false; // only check
};

struct FileActionResult {
    bool ok = false;
    std::string summary; // one line: what was done, or why nothing was
    std::string report;  // the problems, one per line ("" when none)
};

using Progress = std::function<void(std::uint64_t rows)>;

// Never throws: every failure comes back as a result that is not ok, with its reason.
FileActionResult export_target_file(const Session& session, const ExportChoice& choice,
                                    const Progress& progress = {});
FileActionResult import_target_file(const Session& session, const ImportChoice& choice,
                                    const Progress& progress = {});

} // namespace objv::shell

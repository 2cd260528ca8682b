// "Importar vendas realizadas…" of both shells: actual sales from a spreadsheet file, on the
// session's database (embedded server) or through its shared server (the route beside the target
// import, which checks every line against the signed-in user's branches).
#pragma once

#include "objv/shell/target_file_actions.hpp"

#include <string>

namespace objv::shell {

struct SalesImportChoice {
    std::string path;
    bool dry_run = false; // only check
};

// Never throws: every failure comes back as a result that is not ok, with its reason.
FileActionResult import_sales_file(const Session& session, const SalesImportChoice& choice,
                                   const Progress& progress = {});

} // namespace objv::shell

// "export", "import" and "import-sales": the shell's Exportar…, Importar… and Importar vendas
// realizadas… with the file named in the script instead of chosen in a dialog. The outcome and
// every problem go to the transcript.
#include "objv/shell/script/failure.hpp"
#include "objv/shell/script/interpreter.hpp"

#include "objv/sheets/daily_import.hpp"
#include "objv/shell/sales_file_actions.hpp"
#include "objv/shell/target_file_actions.hpp"

#include <fstream>

namespace objv::shell::script {

void Interpreter::files(const Command& c) {
    const auto& a = c.args;
    std::filesystem::path path(a[0]);
    if (path.is_relative() && !file_folder_.empty())
        path = file_folder_ / path;
    // A file as a person received it (from a point of sale, another system) for the imports.
    if (c.verb == Verb::WriteFile) {
        std::ofstream f(path, std::ios::binary);
        f << a[1];
        if (!f.flush())
            throw Failure("write: could not write " + a[0]);
        return;
    }
    FileActionResult result;
    if (c.verb == Verb::Export) {
        ExportChoice choice;
        choice.path = path.string();
        if (a[1] != "daily" && a[1] != "products" && a[1] != "both")
            throw Failure("export: the kind is daily, products or both, not " + a[1]);
        choice.daily = a[1] != "products";
        choice.products = a[1] != "daily";
        auto first = sheets::parse_date(a[2]), last = sheets::parse_date(a[3]);
        if (!first || !last)
            throw Failure("export: the period is two dates dd/mm/yyyy");
        choice.first = *first;
        choice.last = *last;
        choice.branches = a.size() > 4 ? a[4] : std::string();
        choice.stores = a.size() > 5 ? a[5] : std::string();
        result = export_target_file(session_, choice);
    } else if (c.verb == Verb::ImportSales) {
        SalesImportChoice choice;
        choice.path = path.string();
        if (a.size() > 1 && a[1] != "dry-run")
            throw Failure("import-sales: expected dry-run, not " + a[1]);
        choice.dry_run = a.size() > 1;
        result = import_sales_file(session_, choice);
    } else {
        ImportChoice choice;
        choice.path = path.string();
        for (std::size_t i = 1; i < a.size(); ++i) {
            if (a[i] == "replace")
                choice.replace = true;
            else if (a[i] == "dry-run")
                choice.dry_run = true;
            else
                throw Failure("import: expected replace or dry-run, not " + a[i]);
        }
        result = import_target_file(session_, choice);
    }
    // The file's own place would make the transcript differ between runs: the name as written.
    std::string summary = result.summary;
    if (auto at = summary.find(path.string()); at != std::string::npos)
        summary.replace(at, path.string().size(), a[0]);
    out_.line((c.verb == Verb::Export        ? "export: "
               : c.verb == Verb::ImportSales ? "import-sales: "
                                             : "import: ") +
              summary);
    std::string::size_type from = 0;
    while (from < result.report.size()) {
        auto end = result.report.find('\n', from);
        out_.line("  " + result.report.substr(from, end - from));
        from = end == std::string::npos ? result.report.size() : end + 1;
    }
}

} // namespace objv::shell::script

// objvenda-server import-sales FILE: actual sales from a CSV or XLSX file, straight on the
// database, all lines or none.
#include "files/file_commands.hpp"

#include "objv/server/admin.hpp"
#include "objv/server/database.hpp"
#include "objv/server/sales_files.hpp"

#include <iostream>

namespace objv::server {

// CLI11 keeps references to the members of `c` and fills them while parsing, so `c` must outlive
// the app's parse.
void add_import_sales_command(CLI::App& app, FileCommands& c) {
    c.import_sales_cmd = app.add_subcommand(
        "import-sales", "importa vendas realizadas de um arquivo CSV ou XLSX (tudo ou nada)");
    c.import_sales_cmd->add_option("file", c.file, "arquivo a ler (.csv ou .xlsx)")->required();
    c.import_sales_cmd->add_option("--db", c.db, "banco de dados (como no servidor)");
    c.import_sales_cmd->add_flag("--dry-run", c.dry_run, "só confere o arquivo; não grava nada");
    // A limit outside 1 to 100000 is rejected while parsing, before any file is opened; the HTTP
    // route accepts the same range.
    c.import_sales_cmd->add_option("--limit", c.limit, "problemas listados no máximo (padrão 100)")
        ->check(CLI::Range(1, 100000));
}

int run_import_sales(const FileCommands& c) {
    SalesImportRequest r;
    r.path = c.file;
    r.problem_limit = c.limit;
    r.dry_run = c.dry_run;
    r.origin = "objvenda-server import-sales";
    // There is no signed-in user on the command line, so the load is recorded under the operator's
    // name.
    r.user = admin::operator_name();
    try {
        // An empty --db falls back to the default database.
        const SalesImportOutcome out =
            import_actual_sales(c.db.empty() ? default_database_url() : c.db, r);
        if (!out.checked.accepted()) {
            // The list of problems goes to stderr and the one-line summary to stdout, so a script
            // can keep them apart. A refused file ends with exit code 1, as a failure does.
            std::cerr << sheets::problem_report(out.checked);
            std::cout << "arquivo recusado: " << out.checked.problem_count << " problema(s) em "
                      << out.checked.lines << " linha(s); nada foi gravado\n";
            return 1;
        }
        const std::string counts = std::to_string(out.checked.days.size()) + " dia(s) de loja e " +
                                   std::to_string(out.checked.products.size()) +
                                   " produto(s) do mês";
        // A dry run has no load number to show, because the import returns before writing.
        if (c.dry_run)
            std::cout << "arquivo válido: " << counts << "; nada foi gravado (--dry-run)\n";
        else
            std::cout << "importados " << counts << "; carga " << out.load << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Failures such as an unreadable file or database end as one line and exit code 1, not as
        // an exception out of the command.
        std::cerr << "objvenda-server import-sales: " << e.what() << "\n";
        return 1;
    }
}

} // namespace objv::server

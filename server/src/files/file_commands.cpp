/*
 * Defines the export and import subcommands and runs them against the database. Parsing fills one
 * FileCommands object, which the run functions turn into a request for the export or import
 * routine; what comes back is printed and reduced to an exit status. Both commands share the
 * fields for the file and the database, so one object describes one command per run.
 */
#include "files/file_commands.hpp"

#include "objv/server/admin.hpp"
#include "objv/server/database.hpp"
#include "objv/server/target_files.hpp"

#include <soci/soci.h>

#include <iostream>

namespace objv::server {

// CLI11 keeps references to the fields of `c` and writes them while parsing, so `c` must stay
// alive and in place until the parse is over. Options not given leave the defaults of
// FileCommands, such as "daily" for the kind.
void add_file_commands(CLI::App& app, FileCommands& c) {
    c.export_cmd = app.add_subcommand(
        "export", "exporta objetivos diários e/ou por produto para um arquivo CSV ou XLSX");
    c.export_cmd->add_option("file", c.file, "arquivo a gravar (.csv ou .xlsx)")->required();
    c.export_cmd->add_option("--db", c.db, "banco de dados (como no servidor)");
    c.export_cmd
        ->add_option("--kind", c.kind,
                     "daily (objetivos diários), products (por produto) ou both (os dois; só XLSX)")
        ->check(CLI::IsMember({"daily", "products", "both"}));
    c.export_cmd->add_option("--format", c.format, "csv ou xlsx (padrão: pela extensão do arquivo)")
        ->check(CLI::IsMember({"csv", "xlsx"}));
    c.export_cmd->add_option("--branches", c.branches, "filiais separadas por ';' (padrão: todas)");
    c.export_cmd->add_option("--stores", c.stores,
                             "lojas separadas por ';', cada uma o código da filial seguido do da "
                             "loja, ex. 000112 (padrão: todas as das filiais)");
    c.export_cmd->add_option("--from", c.from, "início do período, dd/mm/aaaa ou aaaa-mm-dd")
        ->required();
    c.export_cmd->add_option("--to", c.to, "final do período, dd/mm/aaaa ou aaaa-mm-dd")
        ->required();

    c.import_cmd = app.add_subcommand(
        "import", "importa objetivos diários de um arquivo CSV ou XLSX (tudo ou nada)");
    c.import_cmd->add_option("file", c.file, "arquivo a ler (.csv ou .xlsx)")->required();
    c.import_cmd->add_option("--db", c.db, "banco de dados (como no servidor)");
    c.import_cmd->add_flag("--replace", c.replace,
                           "substituir: grava por cima dos objetivos já cadastrados");
    c.import_cmd->add_flag("--dry-run", c.dry_run, "só confere o arquivo; não grava nada");
    c.import_cmd->add_option("--limit", c.limit, "problemas listados no máximo (padrão 100)")
        ->check(CLI::Range(1, 100000));
    add_import_sales_command(app, c);
}

namespace {

// The --db of the command (or OBJV_DB, see main.cpp), else the local default.
std::string database(const std::string& db) {
    // Empty means the option was not given, so an explicitly empty value also falls back to the
    // default.
    return db.empty() ? default_database_url() : db;
}

} // namespace

int run_export(const FileCommands& c) {
    ExportRequest r;
    auto first = sheets::parse_date(c.from);
    auto last = sheets::parse_date(c.to);
    // Checked before the database is touched: an unreadable date is a bad argument and ends with
    // status 2.
    if (!first || !last) {
        std::cerr << "objvenda-server export: --from e --to são datas dd/mm/aaaa ou aaaa-mm-dd\n";
        return 2;
    }
    r.first = *first;
    r.last = *last;
    r.branches = c.branches;
    r.stores = c.stores;
    // Each flag is switched off only by the other kind: "daily" gives daily alone, "products"
    // gives products alone, and "both" leaves the two on.
    r.daily = c.kind != "products";
    r.products = c.kind != "daily";
    std::string format = c.format;
    // An explicit --format wins over the extension. Otherwise only an all-lowercase or
    // all-uppercase ending selects XLSX, so "metas.Xlsx" or a name without extension is written as
    // CSV.
    if (format.empty())
        format = c.file.size() >= 5 && (c.file.ends_with(".xlsx") || c.file.ends_with(".XLSX"))
                     ? "xlsx"
                     : "csv";
    r.format = format == "xlsx" ? FileFormat::Xlsx : FileFormat::Csv;
    try {
        ExportSummary s = export_targets(database(c.db), r, c.file);
        std::cout << "exportados para " << c.file << ": ";
        if (r.daily)
            std::cout << s.daily_rows << " objetivos diários" << (r.products ? ", " : "");
        if (r.products)
            std::cout << s.product_rows << " objetivos por produto";
        std::cout << "\n";
        // std::invalid_argument derives from std::exception, so its handler has to come first to
        // keep status 2 for bad arguments apart from status 1 for other failures.
        return 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << "objvenda-server export: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "objvenda-server export: " << e.what() << "\n";
        return 1;
    }
}

int run_import(const FileCommands& c) {
    ImportRequest r;
    r.path = c.file;
    r.options.replace = c.replace;
    r.options.problem_limit = c.limit;
    r.dry_run = c.dry_run;
    r.method = "objvenda-server import";
    // The import is recorded under the operator running the command, as there is no signed-in
    // caller here.
    r.user = admin::operator_name();
    try {
        ImportOutcome out = import_daily_targets(database(c.db), r);
        // A refused file is an ordinary result, not an exception. The problems go to stderr and
        // the summary to stdout, and the status is 1 even for a dry run, so a script can use
        // --dry-run as a check.
        if (!out.checked.accepted()) {
            std::cerr << sheets::problem_report(out.checked);
            std::cout << "arquivo recusado: " << out.checked.problem_count << " problema(s) em "
                      << out.checked.lines << " linha(s); nada foi gravado\n";
            return 1;
        }
        const sheets::DailyImport& n = out.checked;
        // Once some targets were stored, how many are new, changed and left as they were.
        const std::string split = n.changed_rows == 0 && n.unchanged_rows == 0
                                      ? std::string()
                                      : " (" + std::to_string(n.new_rows) + " novo(s), " +
                                            std::to_string(n.changed_rows) + " alterado(s); " +
                                            std::to_string(n.unchanged_rows) + " sem alteração)";
        // Tested before the dry-run case, so a file that would change nothing gets this message
        // with or without --dry-run, and still ends with status 0.
        if (n.rows.empty())
            std::cout << "nada a gravar: os " << n.unchanged_rows
                      << " objetivo(s) diário(s) do arquivo já estão gravados com os mesmos "
                         "valores\n";
        else if (c.dry_run)
            std::cout << "arquivo válido: " << n.rows.size() << " objetivo(s) diário(s)" << split
                      << "; nada foi gravado (--dry-run)\n";
        else
            std::cout << "importados " << out.written << " objetivo(s) diário(s)" << split
                      << "; lote " << out.batch << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "objvenda-server import: " << e.what() << "\n";
        return 1;
    }
}

} // namespace objv::server

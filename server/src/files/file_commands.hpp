// The "export" and "import" commands of objvenda-server: targets to and from spreadsheet files,
// straight on the database, for administrators and scheduled jobs; and "import-sales", actual
// sales from a file.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace objv::server {

struct FileCommands {
    CLI::App* export_cmd = nullptr;
    CLI::App* import_cmd = nullptr;
    CLI::App* import_sales_cmd = nullptr; // actual sales (sales/sales_command.cpp)
    std::string db;
    std::string file;
    std::string kind = "daily";
    std::string format;
    std::string branches, stores, from, to;
    bool replace = false;
    bool dry_run = false;
    std::size_t limit = 100;
};

// Adds the subcommands to `app`, their options bound to `cmds`.
void add_file_commands(CLI::App& app, FileCommands& cmds);

void add_import_sales_command(CLI::App& app, FileCommands& cmds);

// Runs the subcommand that was parsed; returns the exit status (0 done, 1 refused or failed,
// 2 bad arguments). Messages go to stdout (the outcome) and stderr (problems, errors).
int run_export(const FileCommands& cmds);
int run_import(const FileCommands& cmds);
int run_import_sales(const FileCommands& cmds);

} // namespace objv::server

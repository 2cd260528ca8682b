// What the shell tells the modules about itself: its configuration and services.
#pragma once

#include "objv/wire/dialect.hpp"
#include "objv/wire/engine.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace objv::host {

using Dialect = wire::Dialect;
// "sqlite", "postgresql", "oracle", "mssql", "interbase".
std::string_view dialect_name(Dialect d);
// The dialect of one of those names, in any case; nullopt for any other text.
std::optional<Dialect> parse_dialect(std::string_view name);

// The dialect a shell runs its query texts in, on a database of `engine`: `chosen` when given,
// else the engine's own (the InterBase texts on Firebird). The standard text
// (SQLite or PostgreSQL) runs on either of those two and is then named after the engine; the
// Oracle and SQL Server texts run on PostgreSQL, whose schema step creates the functions they
// call; the InterBase texts, and only they, run on Firebird. Throws std::invalid_argument, with
// a text for the user, when the chosen texts do not run on the engine.
Dialect dialect_on_engine(std::optional<Dialect> chosen, wire::EngineKind engine);

struct ShellConfig {
    std::string server_host = "127.0.0.1"; // application server address
    int server_port = 0;                   // 0: no server configured (embedded default)
    bool server_tls = false;               // https:// in the server setting
    std::string server_ca_file;            // authorities the server's certificate is checked
                                           // against; "" for the system's
    Dialect dialect = Dialect::SQLite;     // texts the queries run (see dialect_on_engine)
    std::string database;                  // "sqlite:PATH", "postgresql://..." or a Firebird URL
    std::string branch_code;               // the shell's current branch
    std::string branch_name;
    bool single_branch = false;  // the shell works for one branch only
    std::string product_picture; // edit mask of product codes ("" for none)
    std::string report_folder;   // where reports are written ("": the temp folder)
};

// A report written to a file, for the shell to show (preview, transcript).
struct ReportFile {
    std::string path;
    int page_count = 0;
    std::string title;
};

struct ShellServices {
    // Loads another screen module by name and opens it (throws tk::Error naming it when absent).
    std::function<void(const std::string& module_name)> load_module;
    // Refreshes the shell's local copies of these tables.
    std::function<void(const std::vector<std::string>& tables)> refresh_local_cache;
    // Shows a report the module has written (the desktop preview, the script's transcript line).
    std::function<void(const ReportFile& report)> show_report;
};

ShellConfig& shell_config();
ShellServices& shell_services();

} // namespace objv::host

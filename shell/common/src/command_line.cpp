// The settings options of the shells' command lines.
#include "objv/shell/command_line.hpp"

namespace objv::shell {

void add_settings_options(CLI::App& app, Settings& settings,
                          std::optional<std::filesystem::path>& config_file) {
    app.add_option_function<std::string>(
           "--config", [&config_file](const std::string& v) { config_file = v; },
           "configuration file of key = value lines")
        ->type_name("FILE");
    app.add_option_function<std::string>(
           "--server",
           [&settings](const std::string& v) {
               try {
                   parse_server_address(v);
               } catch (const ConfigError& e) {
                   throw CLI::ValidationError("--server", e.what());
               }
               settings.server = v;
           },
           "application server (https://HOST:PORT for TLS); without one the shell starts its own")
        ->type_name("HOST:PORT");
    app.add_option_function<std::string>(
           "--ca-file", [&settings](const std::string& v) { settings.ca_file = v; },
           "authorities that sign the server's TLS certificate (default: the system's)")
        ->type_name("FILE");
    app.add_option_function<std::string>(
           "--db", [&settings](const std::string& v) { settings.database = v; },
           "database: sqlite:PATH, postgresql://USER@HOST:PORT/DBNAME, firebird:PATH or "
           "firebird://USER:PASSWORD@HOST:PORT/PATH")
        ->type_name("URL");
    app.add_option_function<std::string>(
           "--dialect",
           [&settings](const std::string& v) {
               try {
                   settings.dialect = parse_dialect_setting(v, "--dialect");
               } catch (const ConfigError& e) {
                   throw CLI::ValidationError("--dialect", e.what());
               }
           },
           "query texts to run (default: the database's)")
        ->type_name("sqlite|postgresql|oracle|mssql|interbase");
    app.add_option_function<std::string>(
           "--branch", [&settings](const std::string& v) { settings.branch_code = v; },
           "current branch code")
        ->type_name("CODE");
    app.add_option_function<std::string>(
           "--branch-name", [&settings](const std::string& v) { settings.branch_name = v; },
           "current branch name")
        ->type_name("NAME");
    app.add_option_function<std::string>(
           "--single-branch",
           [&settings](const std::string& v) {
               try {
                   settings.single_branch = parse_yes_no(v, "--single-branch");
               } catch (const ConfigError& e) {
                   throw CLI::ValidationError("--single-branch", e.what());
               }
           },
           "work for the current branch only")
        ->type_name("yes|no");
    app.add_option_function<std::string>(
           "--product-picture", [&settings](const std::string& v) { settings.product_picture = v; },
           "edit mask of product codes")
        ->type_name("MASK");
    app.add_option_function<std::string>(
           "--reports", [&settings](const std::string& v) { settings.report_folder = v; },
           "folder the reports are written to")
        ->type_name("DIR");
}

} // namespace objv::shell

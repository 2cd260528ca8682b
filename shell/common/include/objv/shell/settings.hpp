// The shell's settings and where they come from: a configuration file, the environment and the
// command line, each overriding the one before. Every source yields a Settings with only what it
// names; merged() lays them over each other and to_shell_config() turns the result into what the
// host reports to the modules (host::shell_config()).
//
// Configuration file (default $XDG_CONFIG_HOME/objvenda/objvenda.conf, else
// ~/.config/objvenda/objvenda.conf; or --config FILE, or OBJV_CONFIG): one "key = value" a line,
// '#' starts a comment line, a value may be written in double quotes to keep blanks at its ends.
//
//   key              environment            command line        meaning
//   server           OBJV_SERVER            --server HOST:PORT  the application server; none: the
//                                                               embedded default; https://HOST:PORT
//                                                               for TLS
//   ca_file          OBJV_CA_FILE           --ca-file FILE      authorities that sign the server's
//                                                               certificate (default: the system's)
//   db               OBJV_DB                --db URL            "sqlite:PATH", "postgresql://..."
//   or
//                                                               a Firebird URL (see database.hpp)
//   dialect          OBJV_DIALECT           --dialect NAME      which query texts run: sqlite,
//                                                               postgresql, oracle, mssql,
//                                                               interbase (default: the database's)
//   branch           OBJV_BRANCH            --branch CODE       the current branch
//   branch_name      OBJV_BRANCH_NAME       --branch-name NAME  its name
//   single_branch    OBJV_SINGLE_BRANCH     --single-branch Y/N the shell works for one branch only
//   product_picture  OBJV_PRODUCT_PICTURE   --product-picture M the edit mask of product codes
//   reports          OBJV_REPORTS           --reports DIR       the folder reports are written to
#pragma once

#include "objv/host/shell_state.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace objv::shell {

// A setting that cannot be read or understood; the text names where it came from.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Settings {
    std::optional<std::string> server; // "HOST:PORT"
    std::optional<std::string> database;
    std::optional<host::Dialect> dialect;
    std::optional<std::string> branch_code;
    std::optional<std::string> branch_name;
    std::optional<bool> single_branch;
    std::optional<std::string> product_picture;
    std::optional<std::string> ca_file;
    std::optional<std::string> report_folder;
};

// `higher` laid over `lower`: each setting `higher` has replaces the one of `lower`.
Settings merged(Settings lower, const Settings& higher);

struct ServerAddress {
    std::string host;
    int port = 0;
    bool tls = false;
};
// "HOST:PORT" or "[IPv6]:PORT", port 1..65535, optionally after "http://" or "https://" (TLS).
// Throws ConfigError.
ServerAddress parse_server_address(std::string_view text);
// yes/no, true/false, on/off, 1/0 (any case). Throws ConfigError naming `what`.
bool parse_yes_no(std::string_view text, std::string_view what);
// A dialect by name (host::parse_dialect). Throws ConfigError naming `what` and the names.
host::Dialect parse_dialect_setting(std::string_view text, std::string_view what);

// The settings of a configuration file's text; `origin` names it in errors ("FILE:LINE: ...").
// Throws ConfigError for an unknown key, a line without '=', or a bad value.
Settings parse_config_text(std::string_view text, const std::string& origin);
// Throws ConfigError when the file cannot be read.
Settings read_config_file(const std::filesystem::path& file);
// $XDG_CONFIG_HOME/objvenda/objvenda.conf or ~/.config/objvenda/objvenda.conf (it may not exist).
std::optional<std::filesystem::path> default_config_file();

// The OBJV_* variables above; `lookup` stands for getenv.
using EnvLookup = std::function<const char*(const char*)>;
Settings read_environment(const EnvLookup& lookup);
Settings read_environment();

// The file named on the command line, else OBJV_CONFIG, else the default file when it exists; then
// the environment, then the command line. A named file that does not exist is an error; a missing
// default file is not.
Settings gather_settings(const Settings& command_line,
                         const std::optional<std::filesystem::path>& config_file);

// The host's view of the settings. No server gives port 0 (the embedded default); the dialect
// is the one set, else the database's (host::dialect_on_engine; no database: the SQLite file).
// Throws ConfigError for a malformed server address or database URL, or a dialect whose texts
// do not run on the database.
host::ShellConfig to_shell_config(const Settings& settings);

} // namespace objv::shell

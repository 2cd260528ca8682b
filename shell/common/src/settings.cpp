// Merging settings, reading their values, and turning them into the host's configuration.
#include "objv/shell/settings.hpp"

#include "objv/server/database.hpp"
#include "objv/wire/text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace objv::shell {

namespace {

using wire::lower;

// Only presence counts: a given false or empty string still replaces the lower value, while an
// unset one leaves it alone.
template <typename T> void take(std::optional<T>& into, const std::optional<T>& from) {
    if (from)
        into = from;
}

} // namespace

Settings merged(Settings lower_settings, const Settings& higher) {
    take(lower_settings.server, higher.server);
    take(lower_settings.database, higher.database);
    take(lower_settings.dialect, higher.dialect);
    take(lower_settings.branch_code, higher.branch_code);
    take(lower_settings.branch_name, higher.branch_name);
    take(lower_settings.single_branch, higher.single_branch);
    take(lower_settings.product_picture, higher.product_picture);
    take(lower_settings.ca_file, higher.ca_file);
    take(lower_settings.report_folder, higher.report_folder);
    return lower_settings;
}

ServerAddress parse_server_address(std::string_view text) {
    // Kept whole for the error messages, since the scheme is cut from text below.
    const std::string shown(text);
    bool tls = false;
    for (std::string_view scheme : {"http://", "https://"})
        if (text.starts_with(scheme)) {
            tls = scheme == "https://";
            text.remove_prefix(scheme.size());
        }
    std::string_view host;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find(']');
        // Brackets keep the colons of an IPv6 address apart from the one before the port. In
        // "[::1]:9000" the bracket closes at 4, so the host is the 3 characters from 1 and the
        // port starts at 6.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            throw ConfigError("Servidor \"" + shown + "\": use [ENDEREÇO]:PORTA");
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        auto colon = text.rfind(':');
        if (colon == std::string_view::npos)
            throw ConfigError("Servidor \"" + shown + "\": use ENDEREÇO:PORTA");
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    int number = 0;
    // from_chars stops at the first character that is no digit without reporting an error: "8o"
    // reads as 8. Comparing end with the end of the port catches that, and ec catches a number too
    // large for int.
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (host.empty() || port.empty() || ec != std::errc{} || end != port.data() + port.size() ||
        number < 1 || number > 65535)
        throw ConfigError("Servidor \"" + shown + "\": use ENDEREÇO:PORTA, porta de 1 a 65535");
    return {std::string(host), number, tls};
}

// Case is ignored for the ASCII words. Text outside both lists, the empty one included, throws;
// the what argument opens the message so that the reader knows which setting to correct.
bool parse_yes_no(std::string_view text, std::string_view what) {
    const std::string v = lower(text);
    if (v == "yes" || v == "true" || v == "on" || v == "1" || v == "sim" || v == "s")
        return true;
    if (v == "no" || v == "false" || v == "off" || v == "0" || v == "nao" || v == "não" || v == "n")
        return false;
    throw ConfigError(std::string(what) + ": \"" + std::string(text) + "\" não é yes nem no");
}

host::Dialect parse_dialect_setting(std::string_view text, std::string_view what) {
    if (auto d = host::parse_dialect(text))
        return *d;
    throw ConfigError(std::string(what) + ": \"" + std::string(text) +
                      "\" não é um dialeto (sqlite, postgresql, oracle, mssql, interbase)");
}

// Gives the path whether or not the file exists. An empty variable counts as unset, and with
// neither variable usable there is no default.
std::optional<std::filesystem::path> default_config_file() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        return std::nullopt;
    return base / "objvenda" / "objvenda.conf";
}

// The file comes from the argument, else from OBJV_CONFIG, else from the default place. One named
// in the first two ways must be readable or read_config_file throws; a missing default file just
// gives no settings.
Settings gather_settings(const Settings& command_line,
                         const std::optional<std::filesystem::path>& config_file) {
    std::optional<std::filesystem::path> file = config_file;
    if (!file)
        if (const char* named = std::getenv("OBJV_CONFIG"); named && *named)
            file = named;
    Settings from_file;
    if (file) {
        from_file = read_config_file(*file);
    } else if (auto fallback = default_config_file()) {
        // With an error code the check returns false on failure, so a folder that can't be
        // examined counts as no file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(*fallback, ec))
            from_file = read_config_file(*fallback);
    }
    // The later source wins: file, then environment, then command line.
    return merged(merged(from_file, read_environment()), command_line);
}

host::ShellConfig to_shell_config(const Settings& settings) {
    host::ShellConfig config;
    if (settings.server) {
        auto address = parse_server_address(*settings.server);
        config.server_host = address.host;
        config.server_port = address.port;
        config.server_tls = address.tls;
    }
    config.server_ca_file = settings.ca_file.value_or("");
    try {
        // Without a database the shell opens its SQLite file.
        wire::EngineKind engine = wire::EngineKind::SQLite;
        if (settings.database && !settings.database->empty()) {
            engine = server::parse_database_url(*settings.database).engine;
            config.database = *settings.database;
        }
        config.dialect = host::dialect_on_engine(settings.dialect, engine);
    } catch (const std::invalid_argument& e) {
        throw ConfigError(e.what());
    }
    config.branch_code = settings.branch_code.value_or("");
    config.branch_name = settings.branch_name.value_or("");
    config.single_branch = settings.single_branch.value_or(false);
    config.product_picture = settings.product_picture.value_or("");
    config.report_folder = settings.report_folder.value_or("");
    return config;
}

} // namespace objv::shell

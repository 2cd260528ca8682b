// The shell's configuration and services, one instance per process (in this shared library, so
// that the shell and the modules it loads see the same ones).
#include "objv/host/shell_state.hpp"

namespace objv::host {

std::string_view dialect_name(Dialect d) {
    switch (d) {
    case Dialect::SQLite:
        return "sqlite";
    case Dialect::PostgreSQL:
        return "postgresql";
    case Dialect::Oracle:
        return "oracle";
    case Dialect::MSSQL:
        return "mssql";
    case Dialect::InterBase:
        return "interbase";
    }
    return "sqlite";
}

ShellConfig& shell_config() {
    static ShellConfig config;
    return config;
}

ShellServices& shell_services() {
    static ShellServices services;
    return services;
}

} // namespace objv::host

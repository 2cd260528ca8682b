// The shell's configuration and services, one instance per process (in this shared library, so
// that the shell and the modules it loads see the same ones).
#include "objv/host/shell_state.hpp"

#include "objv/wire/text.hpp"

#include <stdexcept>

namespace objv::host {

// The views returned point at string literals, so a caller may keep them. parse_dialect compares
// against these same spellings, so changing one changes the name it accepts.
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
    // Reached when the value matches no case above, such as a number cast to Dialect.
    return "sqlite";
}

// Goes through dialect_name instead of a second table of names. "oracle" gives Dialect::Oracle,
// while "firebird" gives nullopt, because the dialect for that engine is named "interbase".
std::optional<Dialect> parse_dialect(std::string_view name) {
    for (Dialect d : {Dialect::SQLite, Dialect::PostgreSQL, Dialect::Oracle, Dialect::MSSQL,
                      Dialect::InterBase})
        if (wire::iequals(name, dialect_name(d)))
            return d;
    return std::nullopt;
}

namespace {

// The texts an engine runs when none are chosen.
Dialect own_dialect(wire::EngineKind engine) {
    switch (engine) {
    case wire::EngineKind::SQLite:
        return Dialect::SQLite;
    case wire::EngineKind::PostgreSQL:
        return Dialect::PostgreSQL;
    case wire::EngineKind::Firebird:
        return Dialect::InterBase;
    }
    return Dialect::SQLite;
}

} // namespace

// Settles which dialect's texts run on the engine, or throws std::invalid_argument when the pair
// cannot work. SQLite and PostgreSQL stand in for each other: PostgreSQL chosen on a SQLite engine
// returns SQLite. Oracle and MSSQL pass on PostgreSQL alone, InterBase on Firebird alone.
Dialect dialect_on_engine(std::optional<Dialect> chosen, wire::EngineKind engine) {
    const bool standard_engine =
        engine == wire::EngineKind::SQLite || engine == wire::EngineKind::PostgreSQL;
    if (!chosen)
        return own_dialect(engine);
    // A break means the pair was refused and leads to the throw below.
    switch (*chosen) {
    case Dialect::SQLite:
    case Dialect::PostgreSQL:
        if (standard_engine)
            return own_dialect(engine);
        break;
    case Dialect::Oracle:
    case Dialect::MSSQL:
        if (engine == wire::EngineKind::PostgreSQL)
            return *chosen;
        break;
    case Dialect::InterBase:
        if (engine == wire::EngineKind::Firebird)
            return *chosen;
        break;
    }
    const std::string_view engine_text = engine == wire::EngineKind::Firebird     ? "firebird"
                                         : engine == wire::EngineKind::PostgreSQL ? "postgresql"
                                                                                  : "sqlite";
    throw std::invalid_argument("Dialeto " + std::string(dialect_name(*chosen)) +
                                ": as consultas deste dialeto não rodam num banco de dados " +
                                std::string(engine_text));
}

// Built on the first call and shared by reference, so a change made through it is seen by later
// callers.
ShellConfig& shell_config() {
    static ShellConfig config;
    return config;
}

ShellServices& shell_services() {
    static ShellServices services;
    return services;
}

} // namespace objv::host

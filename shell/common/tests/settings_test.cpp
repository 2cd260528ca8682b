/*
 * Checks how the shell's settings are read from config text, the environment and the command line,
 * laid over one another and turned into the host's configuration. Each source fills a Settings in
 * which a field that was not named stays unset, so merged() replaces only what the later source
 * names. to_shell_config() then splits the server address and settles the dialect against the
 * database. Bad input is expected as a ConfigError, and where its text is checked it must point to
 * the file and line, the variable or the dialect at fault.
 */
#include "objv/shell/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <stdlib.h>
#include <unistd.h>

namespace objv::shell {
namespace {

TEST(ShellSettings, ConfigFileGivesEveryKey) {
    // The text also exercises what the format tolerates: a comment, an empty line, blanks around
    // the equals sign or none, blanks around a whole line, and quoted values. The second argument
    // is the name that error messages carry.
    const auto s = parse_config_text("# the shop's settings\n"
                                     "server = 10.0.0.5:8081\n"
                                     "\n"
                                     "db=postgresql://vendas@db:5432/objvenda\n"
                                     "dialect = MSSQL\n"
                                     "  branch = 0001  \n"
                                     "branch_name = \"Matriz Centro\"\n"
                                     "single_branch = yes\n"
                                     "product_picture = \"99.999.999;0; \"\n"
                                     "reports = /srv/relatorios\n",
                                     "objvenda.conf");
    EXPECT_EQ(s.server, "10.0.0.5:8081");
    EXPECT_EQ(s.database, "postgresql://vendas@db:5432/objvenda");
    EXPECT_EQ(s.dialect, host::Dialect::MSSQL);
    // The code is kept as text, so its leading zeros survive.
    EXPECT_EQ(s.branch_code, "0001");
    EXPECT_EQ(s.branch_name, "Matriz Centro");
    // Comparing with true checks two things, that the field was set and that it holds true.
    EXPECT_EQ(s.single_branch, true);
    // Quotes keep the blank the mask ends with.
    EXPECT_EQ(s.product_picture, "99.999.999;0; ");
    EXPECT_EQ(s.report_folder, "/srv/relatorios");
}

TEST(ShellSettings, ConfigFileErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"branch = 0001\ncolour = blue\n", "shop.conf:2:"},
        {"\n\nserver 10.0.0.5:8081\n", "shop.conf:3:"},
        {"server = 10.0.0.5\n", "shop.conf:1:"},
        {"server = host:99999\n", "shop.conf:1:"},
        {"single_branch = perhaps\n", "shop.conf:1:"},
        {"db = sqlite:/a.db\ndialect = db2\n", "shop.conf:2:"},
        {"branch_name = \"Matriz\n", "shop.conf:1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_config_text(c.text, "shop.conf");
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError& e) {
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the file name and line.
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(ShellSettings, ServerAddressesAndTheirRefusals) {
    auto a = parse_server_address("127.0.0.1:8080");
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 8080);
    // Brackets separate an IPv6 address from its port, since the address has colons of its own.
    // They are not part of the resulting host.
    auto v6 = parse_server_address("[::1]:9000");
    EXPECT_EQ(v6.host, "::1");
    EXPECT_EQ(v6.port, 9000);
    // Ports 0 and 65536 lie just outside the accepted 1 to 65535, and "8o" ends in a letter, so a
    // parser that stopped at the first non-digit would wrongly take it as 8. The bracketed cases
    // lack the colon or the port after it.
    for (const char* bad :
         {"", "host", "host:", ":80", "host:0", "host:65536", "host:8o", "[::1]9000", "[::1]:"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_server_address(bad), ConfigError);
    }
}

TEST(ShellSettings, EnvironmentOverridesTheFileAndTheCommandLineOverridesBoth) {
    Settings file;
    file.server = "file-host:1";
    file.database = "sqlite:/from/file.db";
    file.branch_code = "0001";
    file.branch_name = "From file";
    file.single_branch = true;

    // The database and the branch name are left out on purpose: those two must come through from
    // the file.
    const std::map<std::string, std::string> env = {{"OBJV_SERVER", "env-host:2"},
                                                    {"OBJV_BRANCH", "0002"},
                                                    {"OBJV_SINGLE_BRANCH", "no"},
                                                    {"OBJV_PRODUCT_PICTURE", "999"},
                                                    {"OBJV_REPORTS", "/tmp/env-reports"}};
    // Stands in for getenv and keeps its contract, with null for an unset variable. The returned
    // pointers belong to the map, which outlives the call.
    const Settings from_env = read_environment([&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });

    Settings cli;
    cli.server = "cli-host:3";

    // The second argument wins, so the order of nesting is the order of precedence. The server
    // goes from file-host:1 to env-host:2 to cli-host:3, while the branch code stops at the
    // environment's 0002 because the command line does not name one.
    const Settings s = merged(merged(file, from_env), cli);
    EXPECT_EQ(s.server, "cli-host:3");
    EXPECT_EQ(s.database, "sqlite:/from/file.db"); // only the file names it
    EXPECT_EQ(s.branch_code, "0002");
    EXPECT_EQ(s.branch_name, "From file");
    // The environment's "no" has to replace the file's true, so false must count as a given value
    // and not as unset.
    EXPECT_EQ(s.single_branch, false);
    EXPECT_EQ(s.product_picture, "999");
    EXPECT_EQ(s.report_folder, "/tmp/env-reports");

    const auto config = to_shell_config(s);
    EXPECT_EQ(config.server_host, "cli-host");
    EXPECT_EQ(config.server_port, 3);
    // None of the sources names a dialect; it follows from the sqlite: address.
    EXPECT_EQ(config.dialect, host::Dialect::SQLite);
    EXPECT_EQ(config.branch_code, "0002");
    EXPECT_EQ(config.report_folder, "/tmp/env-reports");
    EXPECT_FALSE(config.single_branch);
}

TEST(ShellSettings, BadEnvironmentValuesAreRefusedByName) {
    for (const auto& [name, value] :
         std::map<std::string, std::string>{{"OBJV_SERVER", "nohost"},
                                            {"OBJV_SINGLE_BRANCH", "maybe"},
                                            {"OBJV_DIALECT", "sybase"}}) {
        SCOPED_TRACE(name);
        try {
            // The lookup answers for one variable and reports the others as unset, so the error
            // can come only from the value under test.
            read_environment(
                [&](const char* n) -> const char* { return name == n ? value.c_str() : nullptr; });
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST(ShellSettings, NoServerMeansTheEmbeddedDefaultAndTheDialectFollowsTheDatabase) {
    Settings s;
    auto config = to_shell_config(s);
    // Port 0 is the mark for "no server configured", which leads the shell to start the embedded
    // one.
    EXPECT_EQ(config.server_port, 0);
    EXPECT_TRUE(config.database.empty());

    s.database = "postgresql://vendas@db:5432/objvenda";
    EXPECT_EQ(to_shell_config(s).dialect, host::Dialect::PostgreSQL);
    // A scheme with no matching dialect is refused instead of falling back to a default.
    s.database = "mysql://db/objvenda";
    EXPECT_THROW(to_shell_config(s), ConfigError);
}

TEST(ShellSettings, TheDialectIsSetOnItsOwnWhereItsTextsRunOnTheDatabase) {
    using host::Dialect;
    const std::optional<std::string> none;
    const std::string postgresql = "postgresql://vendas@db:5432/objvenda";
    const std::string sqlite = "sqlite:/srv/objvenda.db";
    struct Case {
        std::optional<std::string> database;
        std::optional<Dialect> dialect;
        std::optional<Dialect> runs; // nullopt: refused
    };
    // Oracle and MSSQL texts are accepted on PostgreSQL but not on SQLite, and InterBase is
    // refused on PostgreSQL. Asking for SQLite on PostgreSQL, or the reverse, is no error: the
    // result takes the name of the actual database.
    const Case cases[] = {
        {none, std::nullopt, Dialect::SQLite},
        {postgresql, std::nullopt, Dialect::PostgreSQL},
        {postgresql, Dialect::Oracle, Dialect::Oracle},
        {postgresql, Dialect::MSSQL, Dialect::MSSQL},
        // The standard text is named after the database it runs on.
        {postgresql, Dialect::SQLite, Dialect::PostgreSQL},
        {sqlite, Dialect::PostgreSQL, Dialect::SQLite},
        {postgresql, Dialect::InterBase, std::nullopt},
        {sqlite, Dialect::MSSQL, std::nullopt},
        {sqlite, Dialect::Oracle, std::nullopt},
        // Without a database the shell opens its SQLite file.
        {none, Dialect::Oracle, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database.value_or("(none)") + " / " +
                     std::string(c.dialect ? host::dialect_name(*c.dialect) : "(none)"));
        Settings s;
        s.database = c.database;
        s.dialect = c.dialect;
        if (c.runs) {
            EXPECT_EQ(to_shell_config(s).dialect, *c.runs);
        } else {
            try {
                to_shell_config(s);
                ADD_FAILURE() << "accepted";
            } catch (const ConfigError& e) {
                // Reads c.dialect without a check, so every refused case in the table has to set
                // one.
                EXPECT_NE(std::string(e.what()).find(host::dialect_name(*c.dialect)),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

TEST(ShellSettings, GatherReadsTheNamedFileAndRefusesAMissingOne) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("objv-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "shop.conf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before gather_settings reads it.
    std::ofstream(file) << "branch = 0003\nbranch_name = Filial Santos\n";

    // Only the file and the command line speak here.
    ::unsetenv("OBJV_BRANCH");
    ::unsetenv("OBJV_BRANCH_NAME");
    Settings cli;
    cli.branch_name = "Santos (linha de comando)";
    // The file gives both values and the command line only the name, so the code comes from the
    // file and the name from the command line.
    const Settings s = gather_settings(cli, file);
    EXPECT_EQ(s.branch_code, "0003");
    EXPECT_EQ(s.branch_name, "Santos (linha de comando)");

    // A file the caller names must exist; its absence is an error, not an empty set of settings.
    EXPECT_THROW(gather_settings(cli, dir / "missing.conf"), ConfigError);
    fs::remove_all(dir);
}

} // namespace
} // namespace objv::shell

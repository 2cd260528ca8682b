// A shell's session: the database, the application server and the loaded screen modules, set up
// in that order and torn down in the reverse one.
//
// With no server configured (port 0) the session starts the application server in-process on a
// free loopback port over the configured database (by default the SQLite file in the user's data
// folder, which is created with the schema and filled with the demo seed the first time). Either
// way it opens the same database as the shell's shared session (host::dtmDBGeral()) for the
// screens' lookups, fills host::shell_config() and host::shell_services(), and loads modules
// through one host::ModuleLoader: Initialize on load, IniProc on open, Finalize on exit.
//
// All of it is installed through one host::ProcessScope and put back when the session ends. The
// person and the call hooks belong to the shell and are not touched here.
#pragma once

#include "objv/host/module_loader.hpp"
#include "objv/host/process_scope.hpp"
#include "objv/host/shell_state.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace objv::server {
class Server;
}

namespace objv::shell {

// The module file of the sales-target screens.
inline constexpr const char* main_module_name = "PKG_VND06800";

struct SessionOptions {
    // What the shell was configured with (to_shell_config); an empty database means the default
    // file, port 0 the embedded server.
    host::ShellConfig config;
    // Seed given to an SQLite file that does not exist yet ("demo", or "" for the schema only).
    std::string seed_for_new_database = "demo";
    // Folders searched for modules before the folder of the running program.
    std::vector<std::filesystem::path> module_path;
    int server_threads = 4;
    // Where the session logs (cache refreshes, the server's address); null: standard error.
    std::shared_ptr<spdlog::logger> logger;
};

class Session {
public:
    // Throws std::exception with a text for the person when the database cannot be opened or the
    // embedded server cannot start; nothing is left set up then.
    explicit Session(SessionOptions options);
    // Releases every form, unloads the modules (Finalize), clears the shell's services, stops the
    // embedded server and detaches the shared database.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool embedded() const { return server_ != nullptr; }
    // The database the lookups use (and the embedded server, when there is one).
    const std::string& database_url() const { return database_url_; }
    const host::ShellConfig& config() const;

    // Loads a module by name or path (once; Initialize runs on the first load). Throws tk::Error
    // naming the module when it is missing or broken.
    host::LoadedModule& load(const std::string& name);
    // Loads the module and runs its IniProc (host::shell_services().load_module does the same).
    void open(const std::string& name = main_module_name);
    host::ModuleLoader& loader() { return *loader_; }
    spdlog::logger& log() { return *logger_; }

private:
    void teardown() noexcept;

    std::shared_ptr<spdlog::logger> logger_;
    std::string database_url_;
    std::unique_ptr<server::Server> server_;
    // The shared database, the configuration and the services, installed for the session.
    std::optional<host::ProcessScope> scope_;
    std::unique_ptr<host::ModuleLoader> loader_;
};

} // namespace objv::shell

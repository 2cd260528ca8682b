// The administration subcommands of objvenda-server: user add|passwd|disable|list, audit, undo,
// approve, reopen.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace objv::server {

class AdminCommands {
public:
    // Registers the subcommands on `app`; each takes its own --db.
    explicit AdminCommands(CLI::App& app);
    ~AdminCommands();

    // True when the command line chose one of them (after parsing).
    bool chosen() const;
    // Runs the chosen one; returns the process status (messages on stdout and stderr).
    int run();

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace objv::server

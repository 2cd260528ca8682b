// The planning subcommands of objvenda-server: backtest, region add|branches|remove|list and
// event add|import|remove|list.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

namespace objv::server {

class ForecastCommands {
public:
    // Registers the subcommands on `app`; each takes its own --db.
    explicit ForecastCommands(CLI::App& app);
    ~ForecastCommands();

    // True when the command line chose one of them (after parsing).
    bool chosen() const;
    // Runs the chosen one; returns the process status (messages on stdout and stderr).
    int run();

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace objv::server

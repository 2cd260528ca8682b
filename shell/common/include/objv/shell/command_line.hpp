// The settings options every shell takes on its command line (see settings.hpp).
#pragma once

#include "objv/shell/settings.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>

namespace objv::shell {

// Adds --config, --server, --db, --branch, --branch-name, --single-branch, --product-picture and
// --reports; what the person gives lands in `settings` and `config_file` when the app parses.
void add_settings_options(CLI::App& app, Settings& settings,
                          std::optional<std::filesystem::path>& config_file);

} // namespace objv::shell

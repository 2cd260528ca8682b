// The screens' help pages, shipped with the shells: one HTML page in Portuguese per help
// context, `help/<context>.html` in the folder of the running program (or in the folders of
// OBJV_HELP_PATH, ':'-separated, searched first).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace objv::host {

struct HelpPage {
    std::string title; // the page's <title>
    std::string html;
    std::filesystem::path file;
};

// The page of a help context, or nullopt when no page is shipped for it.
std::optional<HelpPage> find_help_page(int context);

} // namespace objv::host

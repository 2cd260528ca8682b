/*
 * Looks up the help page of a numeric context as a file named after it, such as 12.html for 12.
 * Folders from OBJV_HELP_PATH are tried before the help folder beside the program, and the first
 * file that opens ends the search.
 */
#include "objv/host/help_pages.hpp"

#include "objv/host/functions.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace objv::host {

namespace {

std::vector<std::filesystem::path> help_folders() {
    std::vector<std::filesystem::path> folders;
    if (const char* extra = std::getenv("OBJV_HELP_PATH"); extra && *extra)
        for (const auto& f : host::split_list(extra, ':'))
            if (!f.empty())
                folders.emplace_back(f);
    std::error_code ec;
    // The error-code form keeps an unreadable link from throwing; the program's own folder is then
    // left out.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back(self.parent_path() / "help");
    return folders;
}

std::string title_of(const std::string& html) {
    const auto open = html.find("<title>");
    const auto close = html.find("</title>", open);
    if (open == std::string::npos || close == std::string::npos)
        return {};
    // Seven is the length of the opening tag: with that tag at 0 and the closing one at 12, the
    // title is the 5 characters from position 7.
    return html.substr(open + 7, close - open - 7);
}

} // namespace

std::optional<HelpPage> find_help_page(int context) {
    if (context <= 0)
        return std::nullopt;
    for (const auto& folder : help_folders()) {
        const auto file = folder / (std::to_string(context) + ".html");
        std::ifstream in(file, std::ios::binary);
        if (!in)
            continue;
        std::ostringstream text;
        text << in.rdbuf();
        HelpPage page{{}, text.str(), file};
        page.title = title_of(page.html);
        return page;
    }
    return std::nullopt;
}

} // namespace objv::host

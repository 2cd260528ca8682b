// The panel's pages, scripts and styles, built into the server from server/web/ (see
// objv_embedded_files in cmake/ObjvendaTargets.cmake): nothing is read or fetched at run time.
#pragma once

#include <span>
#include <string_view>

namespace objv::server::panel {

struct StaticFile {
    std::string_view name; // the file's name in server/web/, e.g. "painel.js"
    std::string_view body;
};

std::span<const StaticFile> static_files();

} // namespace objv::server::panel

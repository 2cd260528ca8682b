// A private folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <filesystem>

namespace objv::shell::script {

class TempFolder {
public:
    TempFolder(); // throws std::runtime_error when it cannot be made
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace objv::shell::script

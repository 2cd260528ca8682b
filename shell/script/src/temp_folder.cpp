/*
 * Makes a uniquely named folder on construction and removes the whole tree on destruction.
 */
#include "temp_folder.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace objv::shell::script {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "objvenda-script-XXXXXX").string();
    // mkdtemp writes the final name over the X's in pattern's own buffer, so path_ can be set only
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder: " +
                                 std::string(std::strerror(errno)));
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace objv::shell::script

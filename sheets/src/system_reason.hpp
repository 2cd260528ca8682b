// Why the system refused a file, in the person's language for the usual reasons.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace objv::sheets::detail {

inline std::string system_reason(int err) {
    switch (err) {
    case ENOENT:
        return "arquivo ou pasta inexistente";
    case EACCES:
    case EPERM:
        return "sem permissão";
    case ENOSPC:
        return "disco cheio";
    case EISDIR:
        return "é uma pasta";
    default:
        return std::strerror(err);
    }
}

} // namespace objv::sheets::detail

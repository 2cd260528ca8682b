// The keys of a matrix as a script names them: "up", "down", "left", "right", "home", "end",
// "tab" and "enter", each after "shift+", "ctrl+" or "ctrl+shift+" when held with them.
#pragma once

#include "objv/toolkit/matrix.hpp"

#include <optional>
#include <string_view>

namespace objv::shell::script {

struct MatrixStroke {
    tk::MatrixKey key;
    bool shift = false, ctrl = false;
};

std::optional<MatrixStroke> parse_matrix_key(std::string_view word);

} // namespace objv::shell::script

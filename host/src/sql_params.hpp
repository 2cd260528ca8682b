// Finding the ":NAME" parameters of a query text (private to the host).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace objv::host::detail {

// The parameter names of the text, each once, in order of first use. Markers inside quoted
// texts or identifiers and inside comments are not parameters, nor is a "::" cast.
std::vector<std::string> parameter_names(std::string_view sql);

// The text with each ":NAME" marker replaced by "?", and the name of each marker in order (a
// name used twice is there twice): for a database whose client binds by position only, or,
// like Firebird's, supports no name used twice.
struct PositionalText {
    std::string text;
    std::vector<std::string> names;
};
PositionalText positional_text(std::string_view sql);

} // namespace objv::host::detail

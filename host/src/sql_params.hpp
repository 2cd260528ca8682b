// Finding the ":NAME" parameters of a query text (private to the host).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace objv::host::detail {

// The parameter names of the text, each once, in order of first use. Markers inside quoted
// texts or identifiers and inside comments are not parameters, nor is a "::" cast.
std::vector<std::string> parameter_names(std::string_view sql);

} // namespace objv::host::detail

// Selection lists of the transfer screen: codes joined by ";".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

// The elements of a list, each without surrounding blanks; empty elements are dropped.
std::vector<std::string> split_list(std::string_view list);

// The elements as a JSON array text.
std::string list_as_json(std::string_view list);

} // namespace objv::server

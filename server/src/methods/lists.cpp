/*
 * Splits the ";"-joined selections into codes and renders the same split as JSON, so both forms
 * agree on what counts as an element.
 */
#include "methods/lists.hpp"

#include <nlohmann/json.hpp>

namespace objv::server {

std::vector<std::string> split_list(std::string_view list) {
    std::vector<std::string> items;
    while (true) {
        auto semi = list.find(';');
        std::string_view item = list.substr(0, semi);
        auto first = item.find_first_not_of(" \t");
        // Blank items are skipped: " 1 ;;21" gives "1" and "21".
        if (first != std::string_view::npos) {
            auto last = item.find_last_not_of(" \t");
            items.emplace_back(item.substr(first, last - first + 1));
        }
        if (semi == std::string_view::npos)
            break;
        list.remove_prefix(semi + 1);
    }
    return items;
}

std::string list_as_json(std::string_view list) {
    // Invalid UTF-8 becomes the replacement character; the default handler would throw.
    return nlohmann::json(split_list(list))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace objv::server

// The ":NAME" markers of a query text, found the way the database finds them.
#include "sql_params.hpp"

#include <algorithm>

namespace objv::host::detail {

namespace {
// A digit can't start a name, so the ":30" in 12:30 is not a parameter.
bool name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool name_char(char c) {
    return name_start(c) || (c >= '0' && c <= '9');
}
} // namespace

namespace {

// Calls on_marker(start, end) for each ":NAME" marker, `start` at the colon and `end` past the
// name. Markers inside quoted texts or identifiers and inside comments are not parameters, nor is
// a "::" cast.
template <typename F> void for_each_marker(std::string_view sql, F on_marker) {
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            // A quoted text or identifier; a doubled quote stays inside it.
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            i += 2;
        } else if (c == ':' && i + 1 < n && name_start(sql[i + 1])) {
            std::size_t start = i++;
            while (i < n && name_char(sql[i]))
                ++i;
            on_marker(start, i);
        } else {
            ++i;
        }
    }
}

} // namespace

std::vector<std::string> parameter_names(std::string_view sql) {
    std::vector<std::string> names;
    for_each_marker(sql, [&](std::size_t start, std::size_t end) {
        std::string name(sql.substr(start + 1, end - start - 1));
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    });
    return names;
}

PositionalText positional_text(std::string_view sql) {
    PositionalText out;
    std::size_t copied = 0;
    for_each_marker(sql, [&](std::size_t start, std::size_t end) {
        out.text.append(sql.substr(copied, start - copied));
        out.text += '?';
        out.names.emplace_back(sql.substr(start + 1, end - start - 1));
        copied = end;
    });
    out.text.append(sql.substr(copied));
    return out;
}

} // namespace objv::host::detail

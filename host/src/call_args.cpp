// Server call arguments on the wire: texts, "YYYY-MM-DD" dates, change sets, Booleans, numbers.
#include "call_args.hpp"

#include "objv/wire/json.hpp"

namespace objv::host {

namespace detail {

// Keeps the order of the arguments, since the server matches them by position. No arguments give
// an empty array, not null.
nlohmann::json args_to_json(const std::vector<ServerArg>& args) {
    auto params = nlohmann::json::array();
    for (const auto& a : args) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Dates and change sets need a wire form of their own; the other types of the
                // variant go into the JSON array as they are.
                if constexpr (std::is_same_v<T, wire::Date>)
                    params.push_back(wire::format_iso_date(v));
                else if constexpr (std::is_same_v<T, wire::ChangeSet>)
                    params.push_back(wire::to_json(v));
                else
                    params.push_back(v);
            },
            a);
    }
    return params;
}

} // namespace detail

// Uses the same conversion as a sent call, so the text shows the arguments as the server receives
// them.
std::string format_args(const std::vector<ServerArg>& args) {
    return wire::dump_wire(detail::args_to_json(args));
}

} // namespace objv::host

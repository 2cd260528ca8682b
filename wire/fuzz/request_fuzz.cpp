// Fuzzing the direct reader of single calls against the general way: whatever text it takes,
// the JSON library and parse_request must take too and read as the same request, of the same
// JSON types. Built with clang's libFuzzer (OBJV_FUZZ=ON).
#include "objv/wire/json.hpp"

#include <cstdint>

namespace {

bool same_json(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type())
        return false;
    if (a.is_array() || a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if ((a.is_object() && i.key() != j.key()) || !same_json(*i, *j))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace objv::wire;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::optional<RpcRequest> plain = read_plain_request(body);
    if (!plain)
        return 0;
    const ParsedJson parsed = parse_json(body);
    if (parsed.status != ParsedJson::Status::Ok)
        __builtin_trap();
    RpcRequest general;
    try {
        general = parse_request(parsed.value);
    } catch (const WireError&) {
        __builtin_trap();
    }
    if (!same_json(plain->id, general.id) || plain->method != general.method ||
        !same_json(plain->params, general.params) || plain->notification != general.notification)
        __builtin_trap();
    return 0;
}

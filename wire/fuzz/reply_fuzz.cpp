// Fuzzing the client's side of the wire: a reply body read as the client connection reads it
// (JSON-RPC response, then a data packet), and change sets as the record set gets them back.
// Built with clang's libFuzzer (OBJV_FUZZ=ON).
#include "objv/wire/json.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace objv::wire;
    const RpcResponse r =
        parse_response_body(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r.ok() || !r.result.is_object())
        return 0;
    try {
        const DataPacket p = packet_from_json(r.result);
        // What was read must write back to text that reads the same.
        const std::string text = dump_packet_result(r.id, p);
        if (!(packet_from_json(parse_response_body(text).result) == p))
            __builtin_trap();
    } catch (const WireError&) {
    }
    try {
        change_set_from_json(r.result);
    } catch (const WireError&) {
    }
    return 0;
}

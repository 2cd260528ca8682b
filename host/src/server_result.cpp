// CheckResultServ and checked_call: the one place where a server's refusal becomes an error for the
// person.
#include "objv/host/functions.hpp"

#include "objv/host/person.hpp"
#include "objv/toolkit/errors.hpp"

namespace objv::host {

wire::DataPacket CheckResultServ(const RawResult& result, bool raise, int) {
    if (!result.ok) {
        auto text = result.error.empty()
                        ? std::string("O servidor de aplicação informou uma falha.")
                        : result.error;
        if (raise)
            throw tk::Error(text);
        person().show_message(MsgKind::Error, text);
        return {};
    }
    return result.packet.value_or(wire::DataPacket{});
}

wire::DataPacket checked_call(AppServer& server, const std::string& method,
                              std::vector<ServerArg> args) {
    return CheckResultServ(server.call(method, std::move(args)), true, 0);
}

} // namespace objv::host

// The application-server connection a module's screens share. One screen of the module opens it
// (the sales-target screen's netObjVenda); the others send their calls through it and know that
// screen only through this accessor, which the module file defines.
#pragma once

#include "objv/host/connection.hpp"

namespace objv::host {

// module_server() — The server object of the module's shared connection. When the screen that
// holds it is closed (or was never opened), shows the module's refusal through MensErro, which
// ends the operation: nothing is sent. Hidden, so that each module file reaches its own.
[[gnu::visibility("hidden")]] AppServer& module_server();

} // namespace objv::host

// Whether a TCP connection to a host and port can be made (private to the host).
#pragma once

#include <string>

namespace objv::host::detail {

// Connects and disconnects at once; returns false when no address of the host accepts within
// the timeout.
bool tcp_reachable(const std::string& host, int port, int timeout_ms);

} // namespace objv::host::detail

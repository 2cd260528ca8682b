// The HTTP client of every call to the application server, plain or TLS as the shell is
// configured (private to the host).
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

namespace objv::host::detail {

// A keep-alive client for host:port with the timeouts given; over TLS when
// shell_config().server_tls, checking the server's certificate against server_ca_file (or the
// system's authorities when empty).
std::unique_ptr<httplib::Client> make_http_client(const std::string& host, int port,
                                                  int timeout_seconds);

} // namespace objv::host::detail

/*
 * Makes a client from the shell configuration as it stands at the call; later changes to that do
 * not reach a client already made.
 */
#include "http_client.hpp"

#include "objv/host/shell_state.hpp"

#include <algorithm>

namespace objv::host::detail {

std::unique_ptr<httplib::Client> make_http_client(const std::string& host, int port,
                                                  int timeout_seconds) {
    const ShellConfig& config = shell_config();
    // A colon marks an IPv6 address, which a URL needs in brackets: ::1 with port 8080 becomes
    // [::1]:8080.
    const std::string h = host.find(':') == std::string::npos ? host : "[" + host + "]";
    auto client = std::make_unique<httplib::Client>(
        (config.server_tls ? "https://" : "http://") + h + ":" + std::to_string(port));
    if (config.server_tls) {
        client->enable_server_certificate_verification(true);
        if (!config.server_ca_file.empty())
            client->set_ca_cert_path(config.server_ca_file);
    }
    client->set_keep_alive(true);
    // Without it every small call waits for the peer's delayed acknowledgement.
    client->set_tcp_nodelay(true);
    // Connecting waits 1 to 10 seconds whatever is asked: 30 gives 10 here but stays 30 for
    // reading and writing.
    client->set_connection_timeout(std::clamp(timeout_seconds, 1, 10), 0);
    client->set_read_timeout(timeout_seconds, 0);
    client->set_write_timeout(timeout_seconds, 0);
    return client;
}

} // namespace objv::host::detail

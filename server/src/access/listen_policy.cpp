// Where the server may listen in the clear: a server reachable from other machines carries
// passwords, tokens and targets, so it needs sign-in and TLS unless the operator says otherwise.
#include "objv/server/server.hpp"

#include "http/http.hpp"

#include <stdexcept>

namespace objv::server {

std::string check_listen_policy(const std::string& host, bool sign_in, bool tls,
                                bool allow_insecure) {
    if (http::is_loopback(host) || (sign_in && tls))
        return "";
    const std::string missing = !sign_in && !tls ? "sem entrada de usuários e sem TLS"
                                : !sign_in       ? "sem entrada de usuários"
                                                 : "sem TLS";
    if (!allow_insecure)
        throw std::invalid_argument("Recusado escutar em " + host + " " + missing +
                                    ": use --sign-in com --tls-cert e --tls-key, ou "
                                    "--allow-insecure por sua conta.");
    return "ATENÇÃO: escutando em " + host + " " + missing +
           " (--allow-insecure): qualquer um na rede lê e altera as metas.";
}

} // namespace objv::server

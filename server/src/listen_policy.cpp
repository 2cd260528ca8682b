// Where the server may listen in the clear: a server reachable from other machines carries
// passwords, tokens and targets, so it needs sign-in and TLS unless the operator says otherwise.
#include "objv/server/server.hpp"

#include <arpa/inet.h>

#include <stdexcept>

namespace objv::server {

namespace {

bool is_loopback(const std::string& host) {
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

} // namespace

std::string check_listen_policy(const std::string& host, bool sign_in, bool tls,
                                bool allow_insecure) {
    if (is_loopback(host) || (sign_in && tls))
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

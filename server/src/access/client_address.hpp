// The address of the client behind a request, for the sign-in throttle and the log.
//
// Behind a load balancer or reverse proxy every request arrives from the proxy's address. The
// proxy names the client in X-Forwarded-For ("client, proxy1, proxy2": each hop appends the
// address it received the request from), but anyone can send that header: it is believed only
// when the request comes from a proxy the operator named, and then only as far as the chain of
// named proxies goes. The first address from the right that is not a named proxy is the client.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

class ClientAddress {
public:
    // `trusted_proxies`: IPv4 or IPv6 addresses; throws std::invalid_argument for one that is
    // not an address.
    explicit ClientAddress(const std::vector<std::string>& trusted_proxies);

    // `peer`: the address the connection comes from; `forwarded_for`: the X-Forwarded-For
    // header, or null.
    std::string of(const std::string& peer, const std::string* forwarded_for) const;

private:
    bool trusted(std::string_view address) const;

    std::vector<std::string> proxies_; // in canonical text form
};

} // namespace objv::server

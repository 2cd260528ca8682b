/*
 * Finds the client's address by walking X-Forwarded-For from right to left, starting at the
 * connection's peer and moving one hop further only while the current address is a configured
 * proxy. Both the configured proxies and the hops go through the same canonical form, so that a
 * plain string comparison is enough to match them. The proxy list is filled in the constructor and
 * only read afterwards.
 */
#include "access/client_address.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace objv::server {

namespace {

// One text per address ("::FFFF:10.0.0.1" and "::ffff:10.0.0.1" are the same), or nullopt for
// a text that is not an address.
std::optional<std::string> canonical(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Brackets are removed only as a pair around the whole text: "[::1]" is accepted, while
    // "[::1]:443" keeps its brackets and fails to parse.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // INET6_ADDRSTRLEN counts the terminating null, so a text of that length or more cannot be an
    // address.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
        return std::nullopt;
    // inet_pton needs a null-terminated string, which a string_view does not promise.
    const std::string s(text);
    std::array<unsigned char, 16> bytes{};
    std::array<char, INET6_ADDRSTRLEN> out{};
    if (inet_pton(AF_INET, s.c_str(), bytes.data()) == 1)
        return inet_ntop(AF_INET, bytes.data(), out.data(), out.size())
                   ? std::optional(std::string(out.data()))
                   : std::nullopt;
    if (inet_pton(AF_INET6, s.c_str(), bytes.data()) == 1)
        return inet_ntop(AF_INET6, bytes.data(), out.data(), out.size())
                   ? std::optional(std::string(out.data()))
                   : std::nullopt;
    return std::nullopt;
}

} // namespace

ClientAddress::ClientAddress(const std::vector<std::string>& trusted_proxies) {
    for (const std::string& p : trusted_proxies) {
        auto c = canonical(p);
        // One bad entry stops construction, so a mistyped proxy is reported instead of silently
        // never matching.
        if (!c)
            throw std::invalid_argument("Proxy confiável inválido (esperado um endereço IP): " + p);
        proxies_.push_back(std::move(*c));
    }
}

bool ClientAddress::trusted(std::string_view address) const {
    const auto c = canonical(address);
    return c && std::find(proxies_.begin(), proxies_.end(), *c) != proxies_.end();
}

std::string ClientAddress::of(const std::string& peer, const std::string* forwarded_for) const {
    // Without a header, or from an unlisted peer, the peer is returned exactly as given, not in
    // canonical form.
    if (!forwarded_for || !trusted(peer))
        return peer;
    std::string client = peer;
    std::string_view rest = *forwarded_for;
    // For "A, B" from a trusted peer, B is examined first. If B is a listed proxy the walk goes on
    // to A; otherwise B is the client. If every hop is a listed proxy, the leftmost one is
    // returned.
    while (!rest.empty()) {
        const auto comma = rest.rfind(',');
        const std::string_view hop =
            comma == std::string_view::npos ? rest : rest.substr(comma + 1);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        const auto address = canonical(hop);
        // Something that is not an address: the named proxy wrote no such thing, so the chain
        // is not to be believed past this point.
        if (!address)
            return client;
        client = *address;
        if (!trusted(client))
            return client;
    }
    return client;
}

} // namespace objv::server

// Routing and the request policy: everything of the HTTP layer that does not touch a socket.
#include "http/http.hpp"

#include "objv/wire/json.hpp"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace objv::server::http {

namespace {

// ASCII only, as header names and host names are; every request goes through it a few times.
constexpr char lower(char c) {
    // Other bytes, those of UTF-8 sequences included, come back unchanged, and no locale is
    // consulted.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    // The sizes must be compared first: this form of std::equal reads as many characters of b as a
    // has, so a shorter b would be read past its end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Whether `content_type`, with or without parameters such as "; charset=utf-8", is one of
// `types`.
bool is_one_of(std::string_view content_type, const std::vector<std::string>& types) {
    // Without a ';' find gives npos and substr keeps the whole text. "application/json ;
    // charset=utf-8" is cut to "application/json " and the trim drops the last space, so the
    // comparison sees the bare media type.
    const std::string_view media = trim(content_type.substr(0, content_type.find(';')));
    return std::any_of(types.begin(), types.end(),
                       [&](const std::string& t) { return iequals(media, t); });
}

// "a", "a ou b", "a, b ou c".
std::string either(const std::vector<std::string>& types) {
    std::string out;
    // The first element is tested before the last one, so a list of a single type gets no
    // separator at all; an empty list gives an empty string.
    for (std::size_t i = 0; i < types.size(); ++i)
        out += (i == 0 ? "" : i + 1 == types.size() ? " ou " : ", ") + types[i];
    return out;
}

// The name part of a Host header: "[::1]:8211" -> "::1", "example:80" -> "example".
std::string_view host_name(std::string_view host) {
    host = trim(host);
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        // In "[::1]:8211" the bracket closes at 4, so three characters from 1 are kept: "::1". The
        // colons inside the brackets are why this case comes before the cut at the first ':'
        // below. A bracket that never closes returns the text as it stands.
        return close == std::string_view::npos ? host : host.substr(1, close - 1);
    }
    return host.substr(0, host.find(':'));
}

// A page the server itself serves under `policy.own_pages` posts with the server's origin.
bool is_own_origin(const Request& req, const Policy& policy, std::string_view origin) {
    const std::string& prefix = policy.own_pages;
    // The prefix must end at a path boundary: with "/painel", both "/painel" and "/painel/lojas"
    // match, while "/painelx" does not. An empty prefix means there are no own pages, so no origin
    // passes this way.
    if (prefix.empty() || req.path.compare(0, prefix.size(), prefix) != 0 ||
        (req.path.size() > prefix.size() && req.path[prefix.size()] != '/'))
        return false;
    const std::string* host = req.header("Host");
    if (!host)
        return false;
    const std::string_view name = host_name(*host);
    // An Origin that merely agrees with the Host is not enough, as the client supplies both; the
    // name must also be one the policy lists.
    const bool known = std::any_of(policy.host_names.begin(), policy.host_names.end(),
                                   [&](const std::string& h) { return iequals(h, name); });
    // The whole Host is compared, port included, and the scheme follows the connection. A page
    // from another port of the same machine, or from http when the request came over TLS, is
    // therefore not an own page.
    return known &&
           iequals(origin, (req.secure ? "https://" : "http://") + std::string(trim(*host)));
}

} // namespace

const std::string* Request::header(std::string_view name) const {
    // The first header of that name wins when it is repeated. The pointer leads into the request's
    // own headers, so it must not outlive them; null means absent, which differs from present but
    // empty.
    for (const auto& [n, v] : headers)
        if (iequals(n, name))
            return &v;
    return nullptr;
}

Response error_reply(int status, int code, std::string_view message) {
    Response r;
    // Two separate numbers: `status` is the HTTP status, `code` goes into the error object of the
    // body.
    r.status = status;
    r.body = wire::dump_wire(wire::make_error(nullptr, code, message));
    return r;
}

// An empty host, a name that does not resolve and an address of another family all count as not
// loopback, so doubt leads to the stricter answer.
bool is_loopback(std::string_view host) {
    if (host.empty())
        return false;
    // The addresses the name stands for, as the listener resolves it to bind: a name is
    // loopback only when every one of them is, whatever the name looks like.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The copy into a std::string supplies the terminating null that a string_view does not
    // promise.
    if (::getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // Owns the list from here on, so the early returns inside the loop free it too.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127)
                return false;
        } else if (a->ai_family == AF_INET6) {
            const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
            const bool mapped_loopback = IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
            if (!IN6_IS_ADDR_LOOPBACK(&v6) && !mapped_loopback)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Routes stay in the order they were added, and find takes the first match: a second route for the
// same path is never reached.
void Router::add(std::string path, Route route) {
    routes_.emplace_back(std::move(path), std::move(route));
}

void Router::set_gate(Gate gate) {
    gate_ = std::move(gate);
}

void Router::set_refusal_observer(RefusalObserver observer) {
    refusal_observer_ = std::move(observer);
}

// Optional: without it, or when it throws, handle falls back to the address of the direct peer.
void Router::set_client_address(std::function<std::string(const Request&)> address_of) {
    address_of_ = std::move(address_of);
}

void Router::set_policy(Policy policy) {
    policy_ = std::move(policy);
}

void Router::set_main_path(std::string path) {
    main_path_ = std::move(path);
}

const Route* Router::find(const std::string& path) const {
    // The match is exact: case and a trailing slash count.
    for (const auto& [p, route] : routes_)
        if (p == path)
            return &route;
    return nullptr;
}

// Returns the refusal, or nullopt when the request may go on. `route` is null for an unknown path;
// the origin and host checks still apply then, and only the content type is left out.
std::optional<Response> Router::refuse_by_policy(const Request& req, const Route* route) const {
    using wire::rpc_code::invalid_request;
    // A request without an Origin header passes this check; browsers send it with cross-origin
    // POSTs, other clients usually do not.
    if (const std::string* origin = req.header("Origin")) {
        const bool allowed =
            std::any_of(policy_.allowed_origins.begin(), policy_.allowed_origins.end(),
                        [&](const std::string& o) { return iequals(o, trim(*origin)); });
        if (!allowed && !is_own_origin(req, policy_, trim(*origin)))
            return error_reply(403, invalid_request,
                               "Chamada recusada: a origem da página não é permitida.");
    }
    if (policy_.check_host) {
        const std::string* host = req.header("Host");
        // A missing Host becomes an empty name, which is refused like any other name absent from
        // the list.
        const std::string_view name = host ? host_name(*host) : std::string_view();
        const bool known = std::any_of(policy_.host_names.begin(), policy_.host_names.end(),
                                       [&](const std::string& h) { return iequals(h, name); });
        if (!known)
            return error_reply(403, invalid_request,
                               "Chamada recusada: o servidor não atende por este nome.");
    }
    // Only a POST has its content type checked; a wrong method gets its 405 later, in dispatch.
    if (route && req.method == "POST") {
        const std::string* type = req.header("Content-Type");
        if (!type || !is_one_of(*type, route->content_types))
            return error_reply(415, invalid_request,
                               "Chamada recusada: o conteúdo deve ser " +
                                   either(route->content_types) + ".");
    }
    return std::nullopt;
}

// For callers that need only the reply: what dispatch notes in the Caller is discarded.
Response Router::handle(const Request& req) const {
    Caller anyone;
    return handle(req, anyone);
}

Response Router::handle(const Request& req, Caller& caller) const {
    Identity who;
    try {
        who.address = address_of_ ? address_of_(req) : req.peer;
    } catch (const std::exception&) {
        who.address = req.peer;
    }
    // The gate may fill in `who` along the way, so the observer below sees the identity as
    // dispatch left it.
    Response res = dispatch(req, who, caller);
    if ((res.status == 401 || res.status == 403) && refusal_observer_) {
        try {
            refusal_observer_(req, who, res);
        } catch (const std::exception&) {
            // The log failing must not change the answer.
        }
    }
    return res;
}

Response Router::dispatch(const Request& req, Identity& who, Caller& caller) const {
    const Route* route = find(req.path);
    // Policy comes before the 404, so a page from a refused origin gets 403 whether or not the
    // path exists.
    if (auto refused = refuse_by_policy(req, route))
        return std::move(*refused);
    if (!route)
        return error_reply(404, wire::rpc_code::invalid_request,
                           "Caminho desconhecido: as chamadas vão por POST para " + main_path_ +
                               ".");
    if (req.method != route->method) {
        Response r = error_reply(405, wire::rpc_code::invalid_request, route->wrong_method_message);
        // HTTP requires a 405 to name the methods the path does accept.
        r.headers.emplace_back("Allow", route->method);
        return r;
    }
    try {
        // The gate also runs for an ungated route when the caller demands a session, as a reserved
        // slot would.
        if (gate_ && (route->gated || caller.session_required)) {
            caller.gate_ran = true;
            std::optional<Response> refused = gate_(req, who);
            // No response from the gate means it let the request through.
            caller.signed_in = !refused;
            if (refused && caller.session_required) {
                // The gate's refusal is dropped and an empty Response goes back; turned_away is
                // what tells this from a real reply.
                caller.turned_away = true;
                return {};
            }
            if (refused)
                return std::move(*refused);
            if (!route->gated) { // the route's handler sees no caller, on any slot
                who.user.clear();
                who.signed_in.reset();
            }
        } else if (caller.session_required) {
            // With no gate set nothing can prove a session, so a caller that demands one is turned
            // away.
            caller.turned_away = true;
            return {};
        }
        return route->handler(req, who);
    } catch (const std::exception&) {
        // Covers the gate as well as the handler. The exception's own text is not sent to the
        // client.
        return error_reply(500, wire::rpc_code::internal_error,
                           "Erro no servidor de aplicação; nada foi gravado.");
    }
}

} // namespace objv::server::http

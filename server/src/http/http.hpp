// The server's HTTP layer: requests, replies, the router and the listener.
//
// How to use it
// - Register endpoints in a Router: `router.add("/path", Route{.handler = fn})`. A handler gets
//   the request and the caller's Identity and returns a Response. Handlers run on the bounded
//   worker pool (one worker per database connection), so they may block on the database;
//   `Route::on_io_thread` is for cheap handlers that never block. A worker writes a plain reply
//   (200, a body, no headers of its own) to the socket itself and may take the connection's
//   next request right after it (ListenerOptions::worker_linger).
// - `Router::set_gate(fn)` installs one check that runs on the worker before the handler of
//   every route with `gated = true`. It sees the whole request (headers included) and either
//   returns a Response to refuse the call (a 401 with a JSON-RPC error body, say) or fills in
//   the Identity that the handler then receives.
// - `Router::set_client_address(fn)` says how the client's address is read from a request
//   (behind named proxies, from X-Forwarded-For); every handler and the gate find it in
//   `Identity::address`. `Router::set_refusal_observer(fn)` is told of every 401 and 403, for the
//   log.
// - A Response with `stream` set is sent with chunked transfer encoding, piece by piece: the
//   producer runs on a worker and is called for the next piece only once the previous one has
//   been written to the socket, so a slow reader slows the producer down instead of filling
//   memory.
// - Listener serves a Router on a host and port, with TLS when given a certificate and key.
//   Requests the layer refuses on its own (size limits, deadlines, too many connections, a
//   body framed otherwise than by chunks or a length, a foreign Origin or Host, a body that is
//   not JSON) never reach a handler; every refusal with a body carries a JSON-RPC error the
//   client can show. How connections share the slots of the limit: slots.hpp.
//
// Only listener.cpp includes Boost.Beast (it compiles slowly): this header and router.cpp do not.
#pragma once

#include "methods/identity.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace objv::server::http {

// Who is calling, as the gate established it. Empty for a route without a gate, or when no
// gate is installed.
struct Identity {
    // The client's address: the connection's peer, or the one the operator's proxies name
    // (Router::set_client_address). Filled in before the gate, for every route.
    std::string address;
    std::string user;
    // The signed-in user's role and branches (see methods/identity.hpp).
    std::optional<objv::server::Identity> signed_in;
};

struct Request {
    std::string method;                                       // "POST", "GET", ...
    std::string target;                                       // as sent, query included
    std::string path;                                         // the target without its query
    std::vector<std::pair<std::string, std::string>> headers; // in the order received
    std::string body;
    std::string peer;    // the client's address
    bool secure = false; // arrived over TLS

    // The first header of that name (case-insensitive), or null.
    const std::string* header(std::string_view name) const;
};

// Fills `piece` with the next part of a streamed body; returns false after the last one (the
// piece filled by that call is still sent). May throw: the connection is then closed, so the
// client sees a truncated body and never a complete-looking one.
using Producer = std::function<bool(std::string& piece)>;

struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Producer stream; // when set, `body` is ignored and the body is sent chunked
    // Kept until the body has been written (or the connection is closed): what the body holds
    // of a memory budget, given back when this goes.
    std::shared_ptr<void> hold;
};

// A reply whose body is a JSON-RPC error object with a null id: what every refusal of the HTTP
// layer sends.
Response error_reply(int status, int code, std::string_view message);

using Handler = std::function<Response(const Request&, const Identity&)>;
// nullopt lets the call through (with `who` filled in as the gate sees fit); a Response refuses
// it and is sent instead.
using Gate = std::function<std::optional<Response>(const Request&, Identity& who)>;
// Told of every 401 and 403 answer, with whoever the gate had established by then.
using RefusalObserver =
    std::function<void(const Request&, const Identity& who, const Response& refusal)>;

struct Route {
    Handler handler;
    std::string method = "POST"; // other methods get 405
    // The media types a POST may carry in Content-Type (parameters aside), on every route: none
    // of them is one a browser sends to another site without asking first.
    std::vector<std::string> content_types{"application/json"};
    bool gated = true;
    bool on_io_thread = false;
    // Imports and exports: the handler (and every piece of a streamed reply) runs on the
    // listener's file workers, so that ordinary calls never wait behind a file. At most
    // ListenerOptions::file_workers run at once, each holding its place until its reply is
    // written; one more is answered 503 at once, before its body is read.
    bool file_work = false;
    // A body larger than this is refused (413) before it is read; 0: Limits::max_body_bytes. Only
    // lowers that limit, never raises it.
    std::size_t max_body_bytes = 0;
    // Said after the 413 answer's message: how to send the same in smaller requests.
    std::string too_large_advice = std::string();
    // The message of the 405 answer.
    std::string wrong_method_message = "Chamada inválida: método HTTP não aceito neste caminho.";
};

// Which requests a browser page could have forged, and are refused before routing.
struct Policy {
    // Requests that carry an Origin header must carry one of these ("http://host:port",
    // compared without regard to case). Empty: every request with an Origin is refused.
    std::vector<std::string> allowed_origins;
    // When set, the Host header (without its port) must be one of `host_names`: a page on
    // another name that resolves to this machine cannot reach a loopback server.
    bool check_host = false;
    std::vector<std::string> host_names;
    // Paths under this prefix ("/painel") are a page's own: there a request may also carry the
    // origin of the server itself (the connection's scheme and a Host of `host_names`).
    std::string own_pages;
};

// What the listener tells the router of the connection a request came on, and learns back.
struct Caller {
    // In: the connection holds a slot kept for signed-in callers. Then the gate runs whatever
    // the route, and a request it does not let through is turned away before any handler.
    bool session_required = false;
    // Out: whether the gate ran, and whether it named the caller.
    bool gate_ran = false;
    bool signed_in = false;
    // Out: the request was not handled; the listener answers it.
    bool turned_away = false;
};

class Router {
public:
    void add(std::string path, Route route);
    void set_gate(Gate gate);
    void set_policy(Policy policy);
    void set_refusal_observer(RefusalObserver observer);
    // How the client's address is read from a request; without it, the connection's peer.
    void set_client_address(std::function<std::string(const Request&)> address_of);
    // The path that unknown paths are told to use.
    void set_main_path(std::string path);

    // The route of a request and whether it runs on the I/O thread; null for none.
    const Route* find(const std::string& path) const;
    // The policy, the route, the gate and the handler, in that order. Never throws: a handler
    // that throws gets a 500.
    Response handle(const Request& req) const;
    // The same, for a request on a connection the listener tells about, which learns back what
    // the gate said.
    Response handle(const Request& req, Caller& caller) const;
    bool has_gate() const { return static_cast<bool>(gate_); }

private:
    std::optional<Response> refuse_by_policy(const Request& req, const Route* route) const;
    Response dispatch(const Request& req, Identity& who, Caller& caller) const;

    std::vector<std::pair<std::string, Route>> routes_;
    Gate gate_;
    RefusalObserver refusal_observer_;
    std::function<std::string(const Request&)> address_of_;
    Policy policy_;
    std::string main_path_;
};

struct Limits {
    // Connections served at once; beyond, the one waiting longest for its client is let go, or
    // the new one answered 503 (see slots.hpp).
    std::size_t max_connections = 512;
    // Of one client address; 0: no limit.
    std::size_t max_connections_per_address = 64;
    // Of max_connections (at most half), kept for requests that carry a live session; only
    // with a gate.
    std::size_t reserved_for_signed_in = 64;
    std::size_t max_body_bytes = 16u * 1024 * 1024;
    std::size_t max_header_bytes = 16u * 1024;
    std::size_t max_header_fields = 100;
    // Counted from the first byte of a request until its head is complete.
    std::chrono::milliseconds head_timeout{10'000};
    // From the end of the head until the body is complete.
    std::chrono::milliseconds body_timeout{60'000};
    // A keep-alive connection waiting for its next request (or a new one for its first).
    std::chrono::milliseconds idle_timeout{30'000};
    // Writing a reply without progress: each write of a part of it has this deadline, so a
    // reader that keeps taking bytes gets a reply of any size and one that stops is cut off.
    std::chrono::milliseconds write_timeout{30'000};
};

struct ListenerOptions {
    std::string host = "127.0.0.1";
    int port = 0;       // 0: the kernel chooses; Listener::port() tells
    int io_threads = 2; // each with a context of its own (see listener.cpp)
    int workers = 8;
    // Workers of the routes with `file_work`, and how many of those run at once.
    int file_workers = 2;
    // How long a worker that has answered on a plain connection waits for that connection's
    // next request while every call waiting has a free worker (see listener.cpp); zero: never.
    std::chrono::microseconds worker_linger{300};
    Limits limits;
    // PEM files; both or neither. With them every connection is TLS.
    std::string tls_cert;
    std::string tls_key;
};

class Listener {
public:
    // Binds and starts serving; throws std::runtime_error with a message for the user.
    Listener(ListenerOptions options, std::shared_ptr<const Router> router);
    // stop()
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const;
    // Stops accepting, closes idle connections, lets the calls in progress answer, then returns.
    // Idempotent.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether every address `host` stands for is a loopback one (127.0.0.0/8, ::1, or 127.x.x.x
// mapped into IPv6): an address in any form, or a name, which is resolved. False when it does
// not resolve.
bool is_loopback(std::string_view host);

} // namespace objv::server::http

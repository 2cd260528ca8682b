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
// - A Response with `stream` set is sent with chunked transfer encoding, piece by piece: the
//   producer runs on a worker and is called for the next piece only once the previous one has
//   been written to the socket, so a slow reader slows the producer down instead of filling
//   memory.
// - Listener serves a Router on a host and port, with TLS when given a certificate and key.
//   Requests the layer refuses on its own (size limits, deadlines, too many connections, a
//   foreign Origin or Host, a body that is not JSON) never reach a handler; every refusal with a
//   body carries a JSON-RPC error the client can show.
//
// Only listener.cpp includes Boost.Beast (it compiles slowly): this header and router.cpp do not.
#pragma once

#include "../identity.hpp"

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
    std::string user;
    // The signed-in user's role and branches (see ../identity.hpp).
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

struct Route {
    Handler handler;
    std::string method = "POST"; // other methods get 405
    // A POST must carry Content-Type: application/json (a browser cannot send that to another
    // site without asking first).
    bool json_body = true;
    bool gated = true;
    bool on_io_thread = false;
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
};

class Router {
public:
    void add(std::string path, Route route);
    void set_gate(Gate gate);
    void set_policy(Policy policy);
    // The path that unknown paths are told to use.
    void set_main_path(std::string path);

    // The route of a request and whether it runs on the I/O thread; null for none.
    const Route* find(const std::string& path) const;
    // The policy, the route, the gate and the handler, in that order. Never throws: a handler
    // that throws gets a 500.
    Response handle(const Request& req) const;

private:
    std::optional<Response> refuse_by_policy(const Request& req, const Route* route) const;

    std::vector<std::pair<std::string, Route>> routes_;
    Gate gate_;
    Policy policy_;
    std::string main_path_;
};

struct Limits {
    std::size_t max_connections = 512; // beyond it: 503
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

// Whether `host` names a loopback address ("127.x.x.x", "::1", "localhost").
bool is_loopback(std::string_view host);

} // namespace objv::server::http

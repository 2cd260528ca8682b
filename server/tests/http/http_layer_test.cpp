// The HTTP layer against hostile and unlucky clients: size limits on every transfer encoding,
// deadlines, idle and slow connections, the gate, streamed replies, a clean stop and TLS (the
// connection limit: connection_slots_test.cpp). Real sockets on loopback, no database.
#include "support/raw_socket.hpp"

#include "http/http.hpp"

#include "objv/wire/json.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;
using namespace std::chrono_literals;

namespace {

// A piece of a streamed reply: its number, repeated.
std::string piece_text(int i) {
    // The letter steps with the piece number and wraps after 26 (piece 0 is all 'a', 25 all 'z',
    // 26 'a' again), so neighbouring pieces differ and a lost or doubled one shifts what a test
    // finds at a given offset.
    return std::string(64 * 1024, static_cast<char>('a' + i % 26));
}

// The body of /large: 16 MiB of a pattern that shows a lost or repeated part.
std::string large_body() {
    std::string body(16u << 20, ' ');
    // The i / 4096 term skips one letter at each 4 KiB boundary: byte 4095 is 'n', byte 4096 is
    // 'p' where a plain cycle would give 'o'. That stretches the period from 26 bytes to 26 *
    // 4096, so a block dropped or sent twice shows up in a comparison.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + (i / 4096 + i) % 26);
    return body;
}

// State shared between the test and the handlers that run on the server's threads. The handlers
// and the holds keep a pointer or reference to it, so it must stay in place and outlive the
// listener.
struct World {
    // The handler of /block waits for `release`.
    std::mutex mutex;
    // Carries two signals, "a call is blocked" and "release it". The waiters look at different
    // flags, hence notify_all and a predicate on each wait.
    std::condition_variable changed;
    // Guarded by `mutex`, like `release`. Neither flag is ever set back, so a World can stage one
    // blocking call: a later /block would return at once.
    bool blocked = false;
    bool release = false;
    // Counts pieces when they are produced, not when they are sent. The test reads it while the
    // server is still producing, without the mutex, hence the atomic.
    std::atomic<int> pieces_made{0};
    // The replies of /large whose hold has not been let go.
    std::atomic<int> holds{0};
    // Ties the count to a lifetime: up when a /large reply is made, down when the last shared_ptr
    // to its hold goes. The test can thus see from outside how long the server keeps a reply's
    // resources.
    struct Hold {
        explicit Hold(World& w) : world(w) { ++world.holds; }
        ~Hold() { --world.holds; }
        // A copy would raise nothing when made but still lower the count when destroyed, so copies
        // are ruled out.
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        World& world;
    };

    // Builds the routes and the gate. The handlers of /block, /stream and /large capture `this`,
    // so the router must not be used after this World is gone.
    std::shared_ptr<http::Router> router() {
        auto r = std::make_shared<http::Router>();
        r->set_main_path("/echo");
        // The caller's name goes in front of the body, so one comparison such as "ana:x" checks
        // both what the gate found and what was read from the socket.
        r->add("/echo", {.handler = [](const http::Request& req, const http::Identity& who) {
                   http::Response res;
                   res.body = who.user + ":" + req.body;
                   return res;
               }});
        // The same, for bodies of at most 4 KiB.
        r->add("/small", {.handler =
                              [](const http::Request& req, const http::Identity& who) {
                                  http::Response res;
                                  res.body = who.user + ":" + req.body;
                                  return res;
                              },
                          .max_body_bytes = 4096});
        // Not gated, so it answers without a token. It still prints the user, which shows that
        // nobody was named: the reply is then just "open:".
        r->add("/open", {.handler =
                             [](const http::Request&, const http::Identity& who) {
                                 http::Response res;
                                 res.body = "open:" + who.user;
                                 return res;
                             },
                         .gated = false});
        // Keeps its worker until unblock() is called. The wait gives the mutex back meanwhile,
        // which is what lets wait_blocked() see the flag and unblock() set the other one.
        r->add("/block", {.handler = [this](const http::Request&, const http::Identity&) {
                   std::unique_lock lock(mutex);
                   blocked = true;
                   changed.notify_all();
                   changed.wait(lock, [&] { return release; });
                   http::Response res;
                   res.body = "released";
                   return res;
               }});
        // 256 pieces of 64 KiB; a request body "fail" makes piece 10 throw.
        r->add("/stream", {.handler = [this](const http::Request& req, const http::Identity&) {
                   http::Response res;
                   res.content_type = "text/plain";
                   const bool fail = req.body == "fail";
                   // The counter lives in the closure, hence `mutable`, and each reply starts from
                   // its own 0. The return value says whether more follows: piece 255 is filled in
                   // and returned together with false, so it still counts as data.
                   res.stream = [this, fail, i = 0](std::string& piece) mutable {
                       // Thrown before the piece is filled or counted, so a failing stream has
                       // produced exactly pieces 0 to 9.
                       if (fail && i == 10)
                           throw std::runtime_error("the source failed");
                       piece = piece_text(i);
                       ++pieces_made;
                       return ++i < 256;
                   };
                   return res;
               }});
        // A large plain reply, which the worker starts writing itself; with "framed" in the
        // query a header of its own sends it the other way, through the I/O thread.
        r->add("/large", {.handler = [this](const http::Request& req, const http::Identity&) {
                   http::Response res;
                   res.content_type = "text/plain";
                   res.body = large_body();
                   // The hold travels with the response, so its count falls only when the server
                   // has let go of the reply, not when this handler returns.
                   res.hold = std::make_shared<Hold>(*this);
                   if (req.target.find("framed") != std::string::npos)
                       res.headers.emplace_back("X-Framed", "1");
                   return res;
               }});
        // The gate of the signed-in world: a bearer token names the caller.
        r->set_gate([](const http::Request& req,
                       http::Identity& who) -> std::optional<http::Response> {
            const std::string* auth = req.header("authorization");
            // rfind with position 0 tests for a prefix: it matches only if the value starts with
            // "Bearer ", 7 characters, the same number that is cut off below to leave the name.
            if (!auth || auth->rfind("Bearer ", 0) != 0)
                return http::error_reply(401, wire::rpc_code::invalid_request, "Entre primeiro.");
            who.user = auth->substr(7);
            return std::nullopt;
        });
        return r;
    }

    // Returns once a /block handler is running. It has no timeout, so the call must already be on
    // its way from another thread.
    void wait_blocked() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return blocked; });
    }
    // May come before or after the handler starts waiting: the flag is set under the mutex and the
    // handler's predicate reads it, so the wake-up cannot be lost.
    void unblock() {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
};

// A listener on a World of its own. Members are destroyed in reverse order, so the listener goes
// first, while the World its handlers and holds point to still exists; keep `world` declared above
// it.
struct Running {
    World world;
    std::unique_ptr<http::Listener> listener;

    // The defaults give a plain HTTP server with two workers. The TLS tests pass the paths of a
    // certificate and its key.
    explicit Running(http::Limits limits = {}, int workers = 2, std::string cert = "",
                     std::string key = "") {
        http::ListenerOptions o;
        o.limits = limits;
        o.workers = workers;
        // One I/O thread for all connections, so a connection that held it up would be felt by the
        // others in the same test.
        o.io_threads = 1;
        o.tls_cert = std::move(cert);
        o.tls_key = std::move(key);
        listener = std::make_unique<http::Listener>(o, world.router());
    }
    int port() const { return listener->port(); }

    // Each call makes a new client already signed in as "ana". The 10 second read timeout turns a
    // server that never answers into a failed result instead of a hung test.
    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port());
        c->set_read_timeout(10, 0);
        c->set_default_headers({{"Authorization", "Bearer ana"}});
        return c;
    }
};

// One chunk of a chunked body: the size in hexadecimal, the data, each ended by CRLF. "{}" becomes
// "2\r\n{}\r\n" and a 64 KiB piece starts with "10000\r\n". Empty data would give "0\r\n\r\n",
// which ends the body, so callers write that terminator themselves.
std::string chunk(std::string_view data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + std::string(data) + "\r\n";
}

// Ends in CRLF, so it can be placed between other header lines or followed by more of them.
const std::string auth = "Authorization: Bearer ana\r\n";

} // namespace

TEST(HttpLayer, BodiesPastTheLimitAreRefusedWhateverTheirEncoding) {
    http::Limits limits;
    // The sizes below are set against this: 8 pieces of 64 KiB are 512 KiB and pass, 64 pieces are
    // 4 MiB and do not.
    limits.max_body_bytes = 1024 * 1024;
    Running server(limits);
    const std::string piece(64 * 1024, 'x');

    {
        SCOPED_TRACE("a chunked body within the limit is read whole");
        RawSocket s(server.port());
        std::string req = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                          "application/json\r\n" +
                          auth + "Transfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 8; ++i)
            req += chunk(piece);
        req += "0\r\n\r\n";
        ASSERT_TRUE(s.send(req));
        // The marker is the whole expected body, so the read ends only when its last byte has
        // come. The connection stays open after a reply like this one, so waiting for a close
        // would not do.
        const std::string reply = s.read_until(std::string(8 * piece.size(), 'x'), 10s);
        EXPECT_EQ(status_of(reply), 200);
        EXPECT_EQ(body_of(reply), "ana:" + std::string(8 * piece.size(), 'x'));
    }
    // One body past a limit. `pieces` sets both the length declared in the head and the number of
    // sends, and `limit` is the text that shows which of the two limits was applied.
    struct Case {
        const char* what;
        bool chunked;
        const char* path;
        const char* limit; // as the refusal names it
        int pieces;        // of 64 KiB
    };
    for (const Case c :
         {Case{"a declared length past the limit", false, "/echo", "1 MiB", 64},
          Case{"chunks adding up past the limit", true, "/echo", "1 MiB", 64},
          Case{"a length past a route's own limit", false, "/small", "4 KiB neste caminho", 1},
          // A first chunk read together with the head may pass (the route is known only once the
          // head is parsed): the next chunk header is refused.
          Case{"chunks past a route's own limit", true, "/small", "4 KiB neste caminho", 2}}) {
        SCOPED_TRACE(c.what);
        RawSocket s(server.port());
        std::string head = "POST " + std::string(c.path) +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                           auth;
        head += c.chunked
                    ? "Transfer-Encoding: chunked\r\n\r\n"
                    : "Content-Length: " + std::to_string(c.pieces * piece.size()) + "\r\n\r\n";
        ASSERT_TRUE(s.send(head));
        // Send until the server has had enough; it answers before closing.
        for (int i = 0; i < c.pieces && s.send(c.chunked ? chunk(piece) : piece); ++i) {
        }
        const std::string reply = s.read_all(10s);
        EXPECT_EQ(status_of(reply), 413) << reply.substr(0, 200);
        const wire::RpcResponse r = wire::parse_response_body(body_of(reply));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, wire::rpc_code::invalid_request);
        EXPECT_NE(r.error->message.find(c.limit), std::string::npos) << r.error->message;
    }
    // The refusals must cost only their own connections: a new client is served as usual.
    auto res = server.client()->Post("/echo", "still here", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "ana:still here");
    // Exactly 4096 bytes pass on /small, so the limit itself is still allowed.
    res = server.client()->Post("/small", std::string(4096, 'y'), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "ana:" + std::string(4096, 'y'));
}

// After a reply the worker that wrote it waits a moment for the connection's next request and
// reads it itself; whatever the client does meanwhile, each request is answered once, in order.
TEST(HttpLayer, KeepAliveRequestsAreAnsweredInOrderHoweverTheyArrive) {
    Running server;
    const std::string a = http_post("/echo", "a", "application/json", auth);
    const std::string b = http_post("/echo", "b", "application/json", auth);
    // Offset of the first body byte: the blank line's position plus its 4 characters. It lets the
    // cases cut the second request exactly between head and body.
    const std::size_t body_at = b.find("\r\n\r\n") + 4;
    struct Case {
        const char* what;
        // The pause comes before its bytes are sent, so 30ms on the second entry delays the second
        // request, not the first.
        std::vector<std::pair<std::chrono::milliseconds, std::string>> sends; // pause, bytes
    };
    const Case cases[] = {
        {"two requests in one write", {{0ms, a + b}}},
        {"the next request at once", {{0ms, a}, {0ms, b}}},
        {"the next request after the wait", {{0ms, a}, {30ms, b}}},
        {"a head, then its body a moment later",
         {{0ms, a}, {0ms, b.substr(0, body_at)}, {1ms, b.substr(body_at)}}},
        {"a head, then its body after the wait",
         {{0ms, a}, {0ms, b.substr(0, body_at)}, {30ms, b.substr(body_at)}}},
        {"the second head cut in two", {{0ms, a + b.substr(0, 10)}, {2ms, b.substr(10)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket s(server.port());
        for (const auto& [pause, bytes] : c.sends) {
            std::this_thread::sleep_for(pause);
            ASSERT_TRUE(s.send(bytes));
        }
        // "ana:b" ends the second reply, so everything the server sent before it, including the
        // whole first reply, is in this text.
        const std::string replies = s.read_until("ana:b", 5s);
        const auto first = replies.find("ana:a");
        ASSERT_NE(first, std::string::npos) << replies;
        EXPECT_NE(replies.find("ana:b", first), std::string::npos) << replies;
        // Found at position 0, so the stream begins with exactly this head and nothing stands
        // before it. Content-Length 5 is "ana:a".
        EXPECT_EQ(replies.find("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                               "Content-Length: 5\r\n\r\nana:a"),
                  0u)
            << replies;
    }
    {
        SCOPED_TRACE("a client that asks to close, and one that hangs up after its reply");
        RawSocket closing(server.port());
        closing.send(http_post("/echo", "c", "application/json", auth + "Connection: close\r\n"));
        const std::string reply = closing.read_all(5s);
        EXPECT_NE(reply.find("\r\nConnection: close\r\n"), std::string::npos) << reply;
        EXPECT_NE(reply.find("ana:c"), std::string::npos) << reply;
        {
            // The inner scope ends just after the reply has been read, so this client leaves
            // without sending another request or asking to close. The five calls after it show
            // that the server carries on.
            RawSocket gone(server.port());
            gone.send(a);
            EXPECT_NE(gone.read_until("ana:a", 5s).find("ana:a"), std::string::npos);
        }
        auto client = server.client();
        for (int i = 0; i < 5; ++i) {
            auto res = client->Post("/echo", std::to_string(i), "application/json");
            ASSERT_TRUE(res) << "call " << i;
            EXPECT_EQ(res->body, "ana:" + std::to_string(i));
        }
    }
}

// Only "chunked" alone or a length frames a body; a proxy in front could frame anything else
// otherwise, and the rest of the body would pass for a second request.
TEST(HttpLayer, ABodyFramedByAnythingButChunkedOrALengthIsRefused) {
    Running server;
    const std::string head = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                             "application/json\r\n" +
                             auth;
    // 12 bytes on the wire: "2\r\n{}\r\n" and then "0\r\n\r\n". The case that also declares
    // Content-Length: 9 therefore gives two different ends for the same body.
    const std::string chunked_body = chunk("{}") + "0\r\n\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked_body, 200},
        {"chunked in capitals", head + "Transfer-Encoding: CHUNKED\r\n\r\n" + chunked_body, 200},
        {"a length", head + "Content-Length: 2\r\n\r\n{}", 200},
        {"chunked, identity", head + "Transfer-Encoding: chunked, identity\r\n\r\n" + chunked_body,
         400},
        {"gzip, chunked", head + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunked_body, 400},
        {"xchunked with a length",
         head + "Transfer-Encoding: xchunked\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"chunked with a length",
         head + "Transfer-Encoding: chunked\r\nContent-Length: 9\r\n\r\n" + chunked_body, 400},
        {"chunked twice",
         head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked_body,
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket s(server.port());
        ASSERT_TRUE(s.send(c.request));
        // An accepted call leaves the connection open, so its reply is read up to the echoed body;
        // a refused one is read until the server closes.
        const std::string reply = c.status == 200 ? s.read_until("ana:{}", 5s) : s.read_all(5s);
        ASSERT_EQ(status_of(reply), c.status) << reply;
        if (c.status == 400) {
            const wire::RpcResponse r = wire::parse_response_body(body_of(reply));
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error->code, wire::rpc_code::invalid_request);
            EXPECT_NE(r.error->message.find("Chamada HTTP inválida"), std::string::npos)
                << r.error->message;
            // The echo handler would have put "ana:" in the output. Its absence shows that neither
            // the request nor any leftover of its body was run as a call.
            EXPECT_EQ(reply.find("ana:"), std::string::npos) << "the call ran: " << reply;
        }
    }
}

// Whether the server guards itself as a loopback one (the Host check, listening without TLS)
// follows the address a name stands for, not what the name looks like.
TEST(HttpLayer, LoopbackIsTheAddressANameStandsFor) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.3.2.1", true},
        {"localhost", true},
        {"::1", true},
        {"0:0:0:0:0:0:0:1", true},
        {"::ffff:127.0.0.1", true},
        {"2130706433", true},
        {"0x7f.0.0.1", true},
        {"0.0.0.0", false},
        {"10.1.2.3", false},
        {"::", false},
        {"::ffff:10.0.0.1", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(http::is_loopback(c.host), c.loopback) << c.host;
}

TEST(HttpLayer, HeadersPastTheirLimitsAreRefused) {
    Running server;
    struct Case {
        const char* what;
        std::string headers;
    };
    // These 150 fields come to about 2.3 KiB, far less than the single 20 KiB header, so this case
    // is refused for the number of fields and not for their size.
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "X-Field-" + std::to_string(i) + ": 1\r\n";
    const Case cases[] = {
        {"one header of 20 KiB", "X-Big: " + std::string(20 * 1024, 'a') + "\r\n"},
        {"150 header fields", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket s(server.port());
        s.send(http_post("/echo", "{}", "application/json", auth + c.headers));
        // 431 is the status for header fields that are too large, one alone or all together.
        EXPECT_EQ(status_of(s.read_all(5s)), 431);
    }
}

TEST(HttpLayer, SlowSendersAndIdleConnectionsDoNotHoldBackOtherClients) {
    Running server({}, /*workers=*/2);
    // Eight senders stuck in the middle of their heads, and 200 connections that say nothing:
    // with a worker per connection, any of these would shut the next client out.
    std::vector<std::unique_ptr<RawSocket>> held;
    // Eight stuck heads against two workers: if a half-sent head held a worker, the first two
    // would already use them up.
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<RawSocket>(server.port()));
        held.back()->send("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-");
    }
    for (int i = 0; i < 200; ++i)
        held.push_back(std::make_unique<RawSocket>(server.port()));

    auto client = server.client();
    // Shorter than the client's usual 10 seconds, so that a call held back by the other
    // connections fails here instead of merely arriving late.
    client->set_read_timeout(3, 0);
    for (int i = 0; i < 20; ++i) {
        auto res = client->Post("/echo", std::to_string(i), "application/json");
        ASSERT_TRUE(res) << "call " << i;
        EXPECT_EQ(res->body, "ana:" + std::to_string(i));
    }
}

TEST(HttpLayer, EachPhaseOfARequestHasADeadline) {
    http::Limits limits;
    // All three are short and equal, so the 5 seconds allowed below are ample whichever deadline
    // applies to a case.
    limits.idle_timeout = 400ms;
    limits.head_timeout = 400ms;
    limits.body_timeout = 400ms;
    Running server(limits);
    struct Case {
        const char* what;
        std::string sent;
    };
    // One case for each place a client can stop: before its first byte, inside the head and inside
    // the body, where 5 of the 100 declared bytes arrive.
    const Case cases[] = {
        {"a connection that never sends", ""},
        {"a head that never ends", "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
        {"a body shorter than its Content-Length",
         "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\nshort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket s(server.port());
        s.send(c.sent);
        EXPECT_TRUE(s.closed_by_peer(5s));
    }
    {
        SCOPED_TRACE("a head sent a byte at a time is cut by the deadline of the whole head");
        RawSocket s(server.port());
        // The head is 150 bytes, so at 50 ms a byte it would take about 7.5 seconds against a
        // deadline of 400 ms. The gap between two bytes stays far below 400 ms, so a timer
        // restarted by each byte would never cut it.
        const std::string head =
            "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(100, 'z') +
            "\r\n\r\n";
        bool cut = false;
        for (char ch : head) {
            // The wait for a close also sets the pace between bytes. A failed send counts as a cut
            // too, since the close may be noticed there first.
            if (!s.send(std::string(1, ch)) || s.closed_by_peer(50ms)) {
                cut = true;
                break;
            }
        }
        EXPECT_TRUE(cut) << "the whole head got through at one byte per 50 ms";
    }
}

TEST(HttpLayer, TheGateRefusesOrNamesTheCaller) {
    Running server;
    // Made directly rather than through client(), which would add the token.
    httplib::Client anonymous("127.0.0.1", server.port());
    auto refused = anonymous.Post("/echo", "x", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    const wire::RpcResponse r = wire::parse_response_body(refused->body);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->message, "Entre primeiro.");

    // The same client without a token gets through here, and the empty name after "open:" shows
    // that no identity was made up for it.
    auto open = anonymous.Post("/open", "", "application/json");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->body, "open:");

    auto named = server.client()->Post("/echo", "x", "application/json");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->body, "ana:x");
}

TEST(HttpLayer, AStreamedReplyIsProducedAsTheReaderReadsIt) {
    Running server;
    RawSocket s(server.port());
    s.send(http_post("/stream", "", "application/json", auth));
    const std::string head = s.read_until("\r\n\r\n", 5s);
    EXPECT_EQ(status_of(head), 200);
    EXPECT_NE(head.find("chunked"), std::string::npos) << head;
    // The reader stops: once the socket buffers are full the producer must wait.
    int before = -1;
    // Waits for the producer to come to rest: the loop ends when the count has not moved for 50
    // ms, or after 100 rounds. Starting from -1 makes the first comparison differ, so at least one
    // pause is taken.
    for (int i = 0; i < 100 && server.world.pieces_made != before; ++i) {
        before = server.world.pieces_made;
        std::this_thread::sleep_for(50ms);
    }
    // 128 pieces are half the reply, 8 MiB. The bound is loose because the socket buffers on both
    // sides take some pieces before the producer is held back.
    EXPECT_LT(server.world.pieces_made, 128) << "the producer ran ahead of the reader";

    // Read the rest and undo the chunking.
    std::string raw = s.read_until("\r\n0\r\n\r\n", 30s);
    std::string body;
    // `at` stands at the start of a size line in each round, so the text read above must begin
    // right after the head. Only the chunk of size 0 ends the loop; a missing line end fails the
    // test.
    for (std::size_t at = 0;;) {
        const auto eol = raw.find("\r\n", at);
        ASSERT_NE(eol, std::string::npos);
        const std::size_t size = std::stoul(raw.substr(at, eol - at), nullptr, 16);
        if (size == 0)
            break;
        body.append(raw, eol + 2, size);
        // Steps over the size line's CRLF, the data and the CRLF after it. A chunk of 65536 bytes
        // at 0 has its line end at 5 and its data at 7, so the next size line is at 65545.
        at = eol + 2 + size + 2;
    }
    // Must hold before the pieces are compared, since substr throws when its start lies past the
    // end.
    ASSERT_EQ(body.size(), 256u * 64 * 1024);
    // Samples pieces 0, 51, 102, 153, 204 and 255, the first and last among them. Their letters
    // are a, z, y, x, w and v, so no two samples could be swapped unnoticed.
    for (int i = 0; i < 256; i += 51)
        EXPECT_EQ(body.substr(static_cast<std::size_t>(i) * 64 * 1024, 64 * 1024), piece_text(i));

    // The connection stays usable after a streamed reply.
    s.send(http_post("/echo", "after", "application/json", auth));
    EXPECT_EQ(body_of(s.read_until("ana:after", 5s)), "ana:after");
}

TEST(HttpLayer, ALargeReplyGoesWholeToASlowReaderAndIsCutForOneThatStalls) {
    // The reader below takes the reply in about two seconds: more than the write timeout, and
    // several times the wait of one write (until the kernel's send buffer has room again).
    http::Limits limits;
    // The slow reader needs about 128 reads of 128 KiB with 16 ms between them, some 2 seconds. It
    // gets the whole reply only if the timeout measures time without progress and not the length
    // of the whole write.
    limits.write_timeout = 800ms;
    Running server(limits);
    const std::string body = large_body();
    // A small receive buffer: what the client has not read holds the server's writes back.
    constexpr int receive_buffer = 64 * 1024;
    // Polls for up to 5 seconds, because the server lets a hold go on its own thread, possibly
    // after the client has the last byte. It returns the last count seen, so a failed check prints
    // the real number.
    const auto wait_for_holds = [&](int n) {
        for (int i = 0; i < 200 && server.world.holds != n; ++i)
            std::this_thread::sleep_for(25ms);
        return server.world.holds.load();
    };
    // Runs both ways of writing a large reply: started by the worker itself, and through the I/O
    // thread.
    for (const char* path : {"/large", "/large?framed"}) {
        SCOPED_TRACE(path);
        {
            SCOPED_TRACE("a reader that takes up to 128 KiB every 16 ms");
            RawSocket s(server.port(), receive_buffer);
            s.send(http_post(path, "", "application/json", auth));
            const std::string head = s.read_until("\r\n\r\n", 5s);
            ASSERT_EQ(status_of(head), 200) << head;
            std::string got;
            // An empty part means nothing came within 2 seconds or the connection ended. The loop
            // then stops and the size check below reports how much is missing.
            while (got.size() < body.size()) {
                const std::string part = s.read_up_to(128 * 1024, 2s);
                if (part.empty())
                    break;
                // True for the one read that crosses the 8 MiB mark. Half the reply is still to be
                // read at that point, so its hold must still be counted.
                if (got.size() < body.size() / 2 && got.size() + part.size() >= body.size() / 2) {
                    EXPECT_EQ(server.world.holds, 1) << "let go before the reply was written";
                }
                got += part;
                std::this_thread::sleep_for(16ms);
            }
            EXPECT_EQ(got.size(), body.size());
            // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 16 MiB.
            EXPECT_TRUE(got == body) << "the body arrived altered";
            EXPECT_EQ(wait_for_holds(0), 0) << "kept after the reply was written";
        }
        {
            SCOPED_TRACE("a reader that takes nothing");
            RawSocket s(server.port(), receive_buffer);
            s.send(http_post(path, "", "application/json", auth));
            // Shows that the handler has run and its reply is held. It relies on the count being
            // back at 0 after the reader above; otherwise an older hold would satisfy it.
            ASSERT_EQ(wait_for_holds(1), 1);
            // Cut after the write timeout without progress; its hold goes with it.
            EXPECT_EQ(wait_for_holds(0), 0);
            // What was already in the socket buffers can still be read after the cut, so the body
            // may be partly there but must not be complete.
            EXPECT_LT(body_of(s.read_all(5s)).size(), body.size());
        }
    }
}

TEST(HttpLayer, AStreamWhoseSourceFailsIsCutShort) {
    Running server;
    // The source throws after ten pieces, 640 KiB, too late to answer with an error status. Ending
    // the connection without the final empty chunk is what makes the client report a failed call.
    auto res = server.client()->Post("/stream", "fail", "application/json");
    // A complete-looking body would pass for the whole export.
    EXPECT_FALSE(res);
}

TEST(HttpLayer, StopLetsTheCallInProgressAnswerAndClosesIdleConnections) {
    Running server;
    auto client = server.client();
    // Post blocks until the reply comes, so it needs a thread of its own. The future is declared
    // after the client and waits for that thread when destroyed, so the captured reference stays
    // valid.
    auto call = std::async(std::launch::async,
                           [&] { return client->Post("/block", "", "application/json"); });
    // Without this, stop could run before the request had reached its handler, and there would be
    // no call in progress to wait for.
    server.world.wait_blocked();
    // The blocked call holds one of the two workers; the other serves this connection.
    RawSocket idle(server.port());
    // Served once, so that the server has surely taken it before stopping.
    idle.send(http_post("/echo", "i", "application/json", auth));
    ASSERT_EQ(status_of(idle.read_until("ana:i", 5s)), 200);

    // stop() is expected to block until the call has answered, so it runs beside the test, which
    // still has to release that call.
    auto stopping = std::async(std::launch::async, [&] { server.listener->stop(); });
    EXPECT_TRUE(idle.closed_by_peer(5s));
    // Checked once the idle connection has been closed, so stop is known to be under way: it must
    // still be waiting, since /block has not been released.
    EXPECT_EQ(stopping.wait_for(100ms), std::future_status::timeout)
        << "stop did not wait for the call in progress";
    // Has to come before the two get() calls, both of which depend on the handler finishing.
    server.world.unblock();
    auto res = call.get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "released");
    // Waits for stop to return and passes on an exception if it threw one.
    stopping.get();
}

namespace {

// A self-signed certificate for localhost and 127.0.0.1, in a folder of its own.
struct TestCertificate {
    // The process id and the test's name keep parallel runs and different tests apart.
    // current_test_info() is null outside a running test, so the object must be created inside a
    // test body.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("objv-tls-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Built from `dir`, which therefore has to be declared before them.
    std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    bool made = false;

    TestCertificate() {
        std::filesystem::create_directories(dir);
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
            " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
            key + " -out " + cert + " 2>/dev/null";
        // False when the openssl command is missing or fails. The constructor does not throw, so
        // each test asserts `made` before it starts a server.
        made = std::system(make.c_str()) == 0;
    }
    ~TestCertificate() { std::filesystem::remove_all(dir); }
};

// Whether a TLS 1.2 handshake in which the client offers only `ciphers` succeeds.
bool tls12_handshake(int port, const char* ciphers) {
    RawSocket s(port);
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()),
                                                                &SSL_CTX_free);
    // Both bounds are set to 1.2, because TLS 1.3 has suites of its own that the cipher list below
    // does not govern: a 1.3 handshake could succeed whatever was offered.
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx.get(), TLS1_2_VERSION);
    // The call fails when no suite in the list is known to the library. Throwing keeps that apart
    // from a refusal by the server, which would otherwise look like a passed negative case.
    if (SSL_CTX_set_cipher_list(ctx.get(), ciphers) != 1)
        throw std::runtime_error(std::string("this OpenSSL does not know ") + ciphers);
    // Declared last so that it is freed first, before the context and before the socket whose
    // descriptor it uses. SSL_set_fd does not take ownership: closing stays with `s`.
    const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), &SSL_free);
    SSL_set_fd(ssl.get(), s.fd());
    return SSL_connect(ssl.get()) == 1;
}

} // namespace

// A recorded session must stay closed even to whoever later steals the server's key.
TEST(HttpLayer, TlsTwelveTakesOnlyForwardSecretAuthenticatedSuites) {
    const TestCertificate tls;
    ASSERT_TRUE(tls.made);
    Running server({}, 2, tls.cert, tls.key);
    struct Case {
        const char* offered;
        bool taken;
    };
    // The suites taken combine an ephemeral key exchange (ECDHE) with an authenticated cipher;
    // lacking either is enough to be refused. All of them authenticate with RSA because the test
    // certificate has an RSA key.
    const Case cases[] = {
        {"AES128-GCM-SHA256:AES256-GCM-SHA384", false},          // static RSA key exchange
        {"AES128-SHA:AES256-SHA256", false},                     // static RSA, CBC
        {"ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA384", false}, // forward secret, but CBC
        {"ECDHE-RSA-AES128-GCM-SHA256", true},
        {"ECDHE-RSA-AES256-GCM-SHA384", true},
        {"ECDHE-RSA-CHACHA20-POLY1305", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tls12_handshake(server.port(), c.offered), c.taken) << c.offered;
}

TEST(HttpLayer, TlsCarriesCallsWithACertificateTheClientTrusts) {
    namespace fs = std::filesystem;
    const TestCertificate tls;
    ASSERT_TRUE(tls.made);
    // These names are taken here because the client in the block below is also called `tls` and
    // hides the certificate there.
    const fs::path& dir = tls.dir;
    const std::string &cert = tls.cert, &key = tls.key;
    {
        Running server({}, 2, cert, key);
        httplib::SSLClient tls("127.0.0.1", server.port());
        // The certificate signed itself, so it is also the authority the client must trust.
        // Verification is switched on below, so a call succeeds only if the server presents this
        // very certificate.
        tls.set_ca_cert_path(cert.c_str());
        tls.enable_server_certificate_verification(true);
        tls.set_default_headers({{"Authorization", "Bearer ana"}});
        for (const char* body : {"one", "two"}) {
            auto res = tls.Post("/echo", body, "application/json");
            ASSERT_TRUE(res) << httplib::to_string(res.error());
            EXPECT_EQ(res->body, std::string("ana:") + body);
        }
        // Plain HTTP to the TLS port gets no answer.
        auto plain = server.client()->Post("/echo", "x", "application/json");
        // Both a failed call and a reply with another status are accepted; what must not happen is
        // that the call is served in plain text.
        EXPECT_FALSE(plain && plain->status == 200);
    }
    // The key exists and only the certificate is missing, and the constructor itself must throw: a
    // server given TLS files it cannot load must not start, least of all without TLS.
    EXPECT_THROW(Running({}, 2, (dir / "missing.pem").string(), key), std::runtime_error);
}

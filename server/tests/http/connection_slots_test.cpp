// How connections share the slots of the connection limit: a flood of idle or trickling sockets
// from one address or from many must not shut out anybody else, and signed-in callers keep slots
// of their own. Real sockets on loopback (every 127.x.x.x address is a client of its own), small
// limits through the options.
#include "support/raw_socket.hpp"

#include "http/http.hpp"

#include "objv/wire/json.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;
using namespace std::chrono_literals;

namespace {

// "/echo" for signed-in callers (a bearer token names them), "/open" for anyone.
std::shared_ptr<http::Router> router() {
    auto r = std::make_shared<http::Router>();
    r->set_main_path("/echo");
    r->add("/echo", {.handler = [](const http::Request& req, const http::Identity& who) {
               http::Response res;
               res.body = who.user + ":" + req.body;
               return res;
           }});
    r->add("/open", {.handler =
                         [](const http::Request& req, const http::Identity&) {
                             http::Response res;
                             res.body = "open:" + req.body;
                             return res;
                         },
                     .gated = false});
    r->set_gate([](const http::Request& req, http::Identity& who) -> std::optional<http::Response> {
        const std::string* auth = req.header("authorization");
        if (!auth || auth->rfind("Bearer ", 0) != 0)
            return http::error_reply(401, wire::rpc_code::invalid_request, "Entre primeiro.");
        who.user = auth->substr(7);
        return std::nullopt;
    });
    return r;
}

struct Slots {
    std::size_t total;
    std::size_t per_address = 0;
    std::size_t reserved = 0;
};

std::unique_ptr<http::Listener> listen_with(Slots slots) {
    http::ListenerOptions o;
    o.io_threads = 1;
    o.workers = 2;
    o.limits.max_connections = slots.total;
    o.limits.max_connections_per_address = slots.per_address;
    o.limits.reserved_for_signed_in = slots.reserved;
    return std::make_unique<http::Listener>(o, router());
}

const std::string signed_in = "Authorization: Bearer ana\r\n";

// An anonymous call on a connection that closes after its reply.
std::string open_call(std::string_view body) {
    return http_post("/open", body, "application/json", "Connection: close\r\n");
}

// A call on a connection of its own from `from`: the reply as it came, up to `until` or, when
// empty, until the server closes.
std::string call_from(int port, const char* from, const std::string& request,
                      std::string_view until = "") {
    RawSocket s(port, from);
    s.send(request);
    return until.empty() ? s.read_all(3s) : s.read_until(until, 3s);
}

// A connection from `from` that has been served once and now waits, idle.
std::unique_ptr<RawSocket> idle_after_a_call(int port, const char* from,
                                             const std::string& headers = "") {
    auto s = std::make_unique<RawSocket>(port, from);
    s->send(http_post(headers.empty() ? "/open" : "/echo", "x", "application/json", headers));
    const std::string reply = s->read_until(headers.empty() ? "open:x" : "ana:x", 3s);
    EXPECT_EQ(status_of(reply), 200) << reply;
    return s;
}

// A connection from `from` in the middle of a request body: the server is working for it.
std::unique_ptr<RawSocket> reading_a_body(int port, const std::string& from) {
    auto s = std::make_unique<RawSocket>(port, from.c_str());
    s->send("POST /open HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: 100\r\n\r\nabc");
    return s;
}

std::string address(int i) {
    return "127.0.0." + std::to_string(i);
}

} // namespace

TEST(ConnectionSlots, AFloodFromOneAddressLeavesEveryoneElseServed) {
    auto server = listen_with({.total = 16, .per_address = 4});
    // Three times the whole limit from one address: silent sockets and heads sent in part.
    std::vector<std::unique_ptr<RawSocket>> flood;
    for (int i = 0; i < 48; ++i) {
        flood.push_back(std::make_unique<RawSocket>(server->port(), "127.0.0.2"));
        if (i % 2)
            flood.back()->send("POST /open HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-");
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const std::string reply = call_from(
            server->port(), "127.0.0.1", open_call(std::to_string(i)), "open:" + std::to_string(i));
        EXPECT_EQ(status_of(reply), 200) << reply;
    }
    // The flooding address keeps no more than its share.
    std::size_t still_open = 0;
    for (auto& s : flood)
        still_open += !s->closed_by_peer(20ms);
    EXPECT_LE(still_open, 4u);
}

// With every slot taken, a new connection takes the place of the one that has waited longest
// for its client, anonymous ones before signed-in ones; a connection the server is working for
// keeps its place, so that with only such ones the new connection is told to come back.
TEST(ConnectionSlots, TheLongestWaitingAnonymousConnectionMakesRoom) {
    auto server = listen_with({.total = 4, .per_address = 4});
    const int port = server->port();
    auto oldest_signed_in = idle_after_a_call(port, "127.0.0.2", signed_in);
    auto oldest_anonymous = idle_after_a_call(port, "127.0.0.3");
    auto newer = idle_after_a_call(port, "127.0.0.4");
    auto newest = idle_after_a_call(port, "127.0.0.5");

    EXPECT_EQ(status_of(call_from(port, "127.0.0.6", open_call("in"), "open:in")), 200);
    EXPECT_TRUE(oldest_anonymous->closed_by_peer(2s));
    for (auto* kept : {&oldest_signed_in, &newer, &newest})
        EXPECT_FALSE((*kept)->closed_by_peer(50ms));

    // Bodies being read are work in progress: none is let go.
    std::vector<std::unique_ptr<RawSocket>> uploading;
    for (int i = 0; i < 4; ++i) {
        uploading.push_back(reading_a_body(port, address(10 + i)));
    }
    std::string refused;
    for (int attempt = 0; attempt < 50 && status_of(refused) != 503; ++attempt)
        refused = call_from(port, "127.0.0.20", open_call("late"));
    ASSERT_EQ(status_of(refused), 503) << refused;
    const wire::RpcResponse r = wire::parse_response_body(body_of(refused));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error->message.find("Servidor ocupado"), std::string::npos) << r.error->message;

    uploading.pop_back();
    // The server notices the closed connection on its own; until then a new one may be refused.
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 200; ++attempt)
        status = status_of(call_from(port, "127.0.0.21", open_call("again"), "open:again"));
    EXPECT_EQ(status, 200);
}

TEST(ConnectionSlots, SlotsKeptForSignedInCallersLetThemInWhenTheRestAreTaken) {
    auto server = listen_with({.total = 8, .per_address = 8, .reserved = 2});
    const int port = server->port();
    // The six ordinary slots, held by bodies being read (which no new connection displaces).
    std::vector<std::unique_ptr<RawSocket>> uploading;
    for (int i = 0; i < 6; ++i) {
        uploading.push_back(reading_a_body(port, address(10 + i)));
    }
    // Until the server has taken all six, a newcomer may still find an ordinary slot.
    std::string anonymous;
    for (int attempt = 0; attempt < 50 && status_of(anonymous) != 503; ++attempt)
        anonymous = call_from(port, "127.0.0.2", open_call("a"));
    ASSERT_EQ(status_of(anonymous), 503) << "an anonymous call took a slot kept for sessions";

    RawSocket member(port, "127.0.0.3");
    for (const char* body : {"one", "two"}) {
        member.send(http_post("/echo", body, "application/json", signed_in));
        const std::string reply = member.read_until(std::string("ana:") + body, 3s);
        EXPECT_EQ(status_of(reply), 200) << reply;
    }
    EXPECT_EQ(status_of(call_from(port, "127.0.0.4",
                                  http_post("/echo", "b", "application/json", signed_in), "ana:b")),
              200);

    // A request without a session on a kept slot, while the ordinary ones are still taken.
    member.send(open_call("no session"));
    const std::string reply = member.read_all(3s);
    EXPECT_EQ(status_of(reply), 503) << reply;
    EXPECT_EQ(reply.find("open:"), std::string::npos) << "the call ran: " << reply;
    EXPECT_TRUE(member.closed_by_peer(2s));
}

TEST(ConnectionSlots, AnAddressAtItsLimitGivesUpItsOwnIdleConnectionOrIsToldWhy) {
    auto server = listen_with({.total = 16, .per_address = 2});
    const int port = server->port();
    auto first = idle_after_a_call(port, "127.0.0.2");
    auto second = idle_after_a_call(port, "127.0.0.2");
    (void)second;
    auto other = idle_after_a_call(port, "127.0.0.3");
    EXPECT_EQ(status_of(call_from(port, "127.0.0.2", open_call("third"), "open:third")), 200);
    EXPECT_TRUE(first->closed_by_peer(2s));
    EXPECT_FALSE(other->closed_by_peer(50ms)) << "another address paid for this one's third";

    // With both of its connections busy reading bodies, the address is told it has too many.
    std::vector<std::unique_ptr<RawSocket>> uploading;
    for (int i = 0; i < 2; ++i)
        uploading.push_back(reading_a_body(port, "127.0.0.4"));
    std::string refused;
    for (int attempt = 0; attempt < 50 && status_of(refused) != 503; ++attempt)
        refused = call_from(port, "127.0.0.4", open_call("x"));
    ASSERT_EQ(status_of(refused), 503) << refused;
    const wire::RpcResponse r = wire::parse_response_body(body_of(refused));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error->message.find("deste endereço"), std::string::npos) << r.error->message;
}

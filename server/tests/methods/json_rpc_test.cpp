// JSON-RPC 2.0 as its own examples read it (single calls, notifications, batches, by-name
// params, the ids of error answers), the nesting limit, and the requests a web page could
// forge. The rules are the dispatcher's and the HTTP layer's, the same on every backend.
#include "support/raw_socket.hpp"
#include "support/server_fixture.hpp"

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

class JsonRpc : public ServerTest {
protected:
    // Posts a raw body; the reply parsed as JSON (null for an empty body).
    std::pair<int, json> post(const std::string& body) {
        const HttpReply reply = client().post(std::string(wire::rpc_path), body);
        // An accepted notification has no body, which becomes a JSON null; a body that is not JSON
        // makes parse throw and fails the test.
        return {reply.status, reply.body.empty() ? json() : json::parse(reply.body)};
    }
};

// March 2026 covers the row that AnswersAsTheProtocolSays puts first; the call carries id 1, which
// the shape of a good reply repeats.
const char* const get_call =
    R"({"jsonrpc":"2.0","id":1,"method":"getObjVenda","params":["0001","12","2026-03-01","2026-03-31"]})";

// Leaving out "id" is what makes the call a notification. Each one inserts 7.0 for store 0001/12
// on the given day, so the tests can tell from the table which were carried out although no reply
// says so.
std::string insert_notification(const char* day) {
    json cs = wire::to_json(
        daily_changes({{wire::Change::Op::Insert, {}, daily_row("0001", "12", day, 7.0)}}));
    return json{{"jsonrpc", "2.0"}, {"method", "SetObjVenda"}, {"params", json::array({cs})}}
        .dump();
}

// An error answer's id and code: what every case below checks of one.
json error_shape(const json& id, int code) {
    return {{"id", id}, {"code", code}};
}
// Reduces a reply to what the cases compare. A result becomes just true, so its content is not
// checked, and anything that is not an object, such as the null of an empty body, passes
// unchanged.
json shape_of(const json& reply) {
    if (!reply.is_object() || !reply.contains("error"))
        return reply.is_object() ? json{{"id", reply["id"]}, {"result", true}} : reply;
    return error_shape(reply["id"], reply["error"]["code"].get<int>());
}

} // namespace

TEST_P(JsonRpc, AnswersAsTheProtocolSays) {
    put_daily("0001", "12", "2026-03-01", 100);
    const json ok = {{"id", 1}, {"result", true}};
    struct Case {
        const char* what;
        std::string body;
        int status;
        json shape; // of the reply, or of each reply of a batch; null for no body
    };
    // Errors in the call itself still come with status 200; 204 means that nothing was left to
    // answer. "[]" gets one error object while "[1]" gets an array of one, because an empty list
    // is itself the bad request. In the mixed batch five entries give four replies: the insert is
    // silent, and the entry without a method is answered with a null id.
    const Case cases[] = {
        {"a call by position", get_call, 200, ok},
        {"params by name", R"({"jsonrpc":"2.0","id":2,"method":"getObjVenda","params":{"a":1}})",
         200, error_shape(2, wire::rpc_code::invalid_params)},
        {"an unknown method", R"({"jsonrpc":"2.0","id":"x","method":"foobar"})", 200,
         error_shape("x", wire::rpc_code::method_not_found)},
        {"not JSON", R"({"jsonrpc":"2.0","method":"foobar,"params":"bar","baz])", 200,
         error_shape(nullptr, wire::rpc_code::parse_error)},
        {"not a request", R"({"jsonrpc":"2.0","method":1,"params":"bar"})", 200,
         error_shape(nullptr, wire::rpc_code::invalid_request)},
        {"a bad request keeps the id it carries",
         R"({"jsonrpc":"1.0","id":9,"method":"getObjVenda","params":[]})", 200,
         error_shape(9, wire::rpc_code::invalid_request)},
        {"a batch that is not JSON", R"([{"jsonrpc":"2.0","method":"sum"},{"jsonrpc":"2.0")", 200,
         error_shape(nullptr, wire::rpc_code::parse_error)},
        {"an empty batch", "[]", 200, error_shape(nullptr, wire::rpc_code::invalid_request)},
        {"a batch of one non-request", "[1]", 200,
         json::array({error_shape(nullptr, wire::rpc_code::invalid_request)})},
        {"a batch of three non-requests", "[1,2,3]", 200,
         json::array({error_shape(nullptr, wire::rpc_code::invalid_request),
                      error_shape(nullptr, wire::rpc_code::invalid_request),
                      error_shape(nullptr, wire::rpc_code::invalid_request)})},
        {"a mixed batch, answered in order without its notification",
         "[" + std::string(get_call) + "," + insert_notification("2026-03-05") +
             R"(,{"foo":"boo"},{"jsonrpc":"2.0","id":"5","method":"foo.get"},)" +
             R"({"jsonrpc":"2.0","id":6,"method":"getConfereDia","params":["0001","12","2026-03-05"]}])",
         200,
         json::array({ok,
                      error_shape(nullptr, wire::rpc_code::invalid_request),
                      error_shape("5", wire::rpc_code::method_not_found),
                      {{"id", 6}, {"result", true}}})},
        {"a notification", insert_notification("2026-03-06"), 204, nullptr},
        {"a batch of notifications",
         "[" + insert_notification("2026-03-07") + "," + insert_notification("2026-03-08") + "]",
         204, nullptr},
        {"a failing notification", R"({"jsonrpc":"2.0","method":"foobar"})", 204, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [status, reply] = post(c.body);
        EXPECT_EQ(status, c.status);
        // An expected array is compared reply by reply and in order, so a missing or additional
        // answer fails too. The assertion on the type comes first, because iterating over a single
        // error object would walk its members.
        if (c.shape.is_array()) {
            ASSERT_TRUE(reply.is_array()) << reply.dump();
            json shapes = json::array();
            for (const json& r : reply)
                shapes.push_back(shape_of(r));
            EXPECT_EQ(shapes, c.shape);
        } else {
            EXPECT_EQ(shape_of(reply), c.shape) << reply.dump();
        }
    }
    // The notifications were carried out, in their batches too; the failing one wrote nothing.
    for (const char* day : {"2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08"})
        EXPECT_EQ(daily("0001", "12", day), 7.0) << day;
    // The row put at the start and the four days from 5 to 8 March.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 5);
}

TEST_P(JsonRpc, ABatchPastItsLimitIsRefusedWhole) {
    std::string body = "[";
    // Every entry is a notification, so an accepted batch would answer 204 with no body; the 200
    // with one null-id error shows that the 101 calls were refused together, before the first
    // insert.
    for (int i = 0; i < 101; ++i)
        body += (i ? "," : "") + insert_notification("2026-03-10");
    body += "]";
    const auto [status, reply] = post(body);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(shape_of(reply), error_shape(nullptr, wire::rpc_code::invalid_request));
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 0);
}

TEST_P(JsonRpc, NestingPastTheLimitIsRefusedBeforeItIsRead) {
    struct Case {
        const char* what;
        int depth;
        int code;
    };
    // The call sits at depth 1, params at 2: the innermost array is at depth + 2.
    const Case cases[] = {
        {"100,000 levels in params", 100'000, wire::rpc_code::invalid_request},
        {"one level past the limit", wire::max_nesting - 1, wire::rpc_code::invalid_request},
        {"at the limit: read, then refused for its arguments", wire::max_nesting - 2,
         wire::rpc_code::invalid_params},
    };
    // The call object and params add two levels: max_nesting - 1 puts the innermost array at
    // max_nesting + 1, refused unread, and max_nesting - 2 puts it exactly at the limit, where the
    // method is reached and finds one argument instead of four.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The brackets are balanced, so the text is valid JSON and only its depth can keep it from
        // being read.
        const std::string deep = std::string(static_cast<std::size_t>(c.depth), '[') +
                                 std::string(static_cast<std::size_t>(c.depth), ']');
        const auto [status, reply] = post(R"({"jsonrpc":"2.0","id":3,"method":"getObjVenda",)"
                                          R"("params":[)" +
                                          deep + "]}");
        EXPECT_EQ(status, 200);
        EXPECT_EQ(reply["error"]["code"], c.code) << reply.dump().substr(0, 300);
    }
    // An ordinary call must still be answered after the 100,000 levels.
    EXPECT_EQ(post(get_call).first, 200);
}

TEST_P(JsonRpc, RequestsAWebPageCouldForgeAreRefusedAndWriteNothing) {
    const std::string body = insert_notification("2026-03-11");
    const std::string json_type = "Content-Type: application/json\r\n";
    // Written by hand for a raw socket so that Host, Origin and a missing Content-Type reach the
    // server exactly as given. Content-Length must match the body in bytes, or the server would
    // wait for more or cut it short.
    auto request = [&](const std::string& host, const std::string& headers) {
        return "POST " + std::string(wire::rpc_path) + " HTTP/1.1\r\nHost: " + host + "\r\n" +
               headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string here = "127.0.0.1:" + std::to_string(server_->port());
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"a form post as text/plain", request(here, "Content-Type: text/plain\r\n"), 415},
        {"no content type", request(here, ""), 415},
        {"a form encoding", request(here, "Content-Type: application/x-www-form-urlencoded\r\n"),
         415},
        {"a foreign Origin", request(here, json_type + "Origin: http://evil.example\r\n"), 403},
        {"the null Origin of a sandboxed page", request(here, json_type + "Origin: null\r\n"), 403},
        {"another name for this machine (DNS rebinding)",
         request("evil.example:" + std::to_string(server_->port()), json_type), 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket s(server_->port());
        s.send(c.request);
        // Reads on to the end of the body, which closes with its "jsonrpc" member; stopping at the
        // blank line could leave the message unread.
        const std::string reply = s.read_until("\"2.0\"}", 5s);
        EXPECT_EQ(status_of(reply), c.status) << reply;
        const wire::RpcResponse r = wire::parse_response_body(body_of(reply));
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error->message.find("recusada"), std::string::npos) << r.error->message;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 0);

    // The same request as the shells send it is carried out, by address or by localhost.
    for (const std::string& host : {here, "localhost:" + std::to_string(server_->port())}) {
        RawSocket s(server_->port());
        s.send(request(host, json_type));
        // A notification has no body to wait for, so the end of the headers ends the read.
        EXPECT_EQ(status_of(s.read_until("\r\n\r\n", 5s)), 204) << host;
    }
    // Both requests insert the same store and day, so the two leave one row. The count is needed
    // besides the status, because a notification that fails is answered with 204 as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 1);
}

// Starts its own server, since the allow list is given at construction; the database is
// initialised before the server opens it.
TEST(JsonRpcOrigins, AnOriginInTheAllowListIsServed) {
    TestDatabase db(EngineKind::SQLite);
    init_database(db.url(), "demo");
    ServerOptions o;
    o.db = db.url();
    o.allowed_origins = {"https://painel.loja.example"};
    Server server(o);
    // The host of an origin compares without regard to case, and the whole origin must match: the
    // third one begins with the allowed text and is still refused.
    for (const auto& [origin, status] : {std::pair{"https://painel.loja.example", 200},
                                         std::pair{"https://PAINEL.loja.example", 200},
                                         std::pair{"https://painel.loja.example.evil", 403}}) {
        RawSocket s(server.port());
        s.send(http_post(wire::rpc_path, get_call, "application/json",
                         "Origin: " + std::string(origin) + "\r\n"));
        EXPECT_EQ(status_of(s.read_until("\r\n\r\n", 5s)), status) << origin;
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, JsonRpc, ::testing::Values(EngineKind::SQLite), backend_test_name);

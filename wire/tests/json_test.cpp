/*
 * Holds the JSON forms of cells, packets, change sets and JSON-RPC messages to a round trip, and
 * checks that malformed input ends in a WireError or, for replies, in an error response. The
 * shortcuts are measured against the general way: read_plain_request against parse_json followed
 * by parse_request, and dump_packet_result and PacketReplyWriter against the JSON tree,
 * std::to_chars or each other. A small two-row packet feeds the packet, change set, request and
 * response tests. The last tests cover the nesting limit, which is checked on the raw text before
 * a reply is parsed.
 */
#include "objv/wire/json.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

using namespace objv::wire;
using nlohmann::json;
using namespace std::chrono;

namespace {

// The second row ends in an empty cell, so each test that uses the packet also carries a null. The
// fields mix sizes of zero and above, which take different JSON shapes.
DataPacket daily_packet() {
    return {{{"CDFILIAL", FieldType::String, 4},
             {"CDLOJA", FieldType::String, 10},
             {"DTMETAVNDLOJ", FieldType::Date, 0},
             {"DIAVNDLOJ", FieldType::String, 2},
             {"VRMETAVNDLOJ", FieldType::Float, 0}},
            {{std::string("0001"), std::string("12"), Date{2026y, March, 1d}, std::string("01"),
              1500.0},
             {std::string("0001"), std::string("12"), Date{2026y, March, 2d}, std::string("02"),
              std::monostate{}}}};
}

} // namespace

TEST(WireValues, EachTypeRoundTripsThroughItsJsonForm) {
    struct Case {
        Value value;
        FieldType type;
        const char* json_text;
    };
    const Case cases[] = {
        {std::string("Loja Ção"), FieldType::String, R"("Loja Ção")"},
        {Date{2024y, February, 29d}, FieldType::Date, R"("2024-02-29")"},
        {1500.25, FieldType::Float, "1500.25"},
        {std::int64_t{-42}, FieldType::Integer, "-42"},
        {true, FieldType::Boolean, "true"},
        {false, FieldType::Boolean, "false"},
        {std::monostate{}, FieldType::Date, "null"},
        {std::monostate{}, FieldType::String, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json_text);
        EXPECT_EQ(to_json(c.value).dump(), c.json_text);
        // A null carries no type of its own: for a date field and a string field alike it reads
        // back as the empty value.
        EXPECT_EQ(value_from_json(json::parse(c.json_text), c.type), c.value);
    }
}

TEST(WireValues, CellsOfTheWrongKindAreRefused) {
    struct Case {
        const char* json_text;
        FieldType type;
    };
    // Nothing is converted on the way in: a quoted number is no float, 1 is no boolean and 1.5 is
    // not cut to an integer. 2026-02-30 has the right shape but is no calendar day, and
    // 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer.
    const Case cases[] = {
        {"12", FieldType::String},
        {R"("2026-02-30")", FieldType::Date},
        {R"("01/03/2026")", FieldType::Date},
        {"20260301", FieldType::Date},
        {R"("1500")", FieldType::Float},
        {"true", FieldType::Float},
        {"1.5", FieldType::Integer},
        {"18446744073709551615", FieldType::Integer},
        {R"("true")", FieldType::Boolean},
        {"1", FieldType::Boolean},
        {"[]", FieldType::String},
        {"{}", FieldType::Float},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json_text);
        EXPECT_THROW(value_from_json(json::parse(c.json_text), c.type), WireError);
    }
}

TEST(WireValues, FloatFieldsAcceptIntegralNumbersAndNonFiniteBecomesNull) {
    // The parser sees 1500 as an integer, so the declared field type has to turn it into a double.
    // A Value holding the integer 1500 would not equal one holding 1500.0.
    EXPECT_EQ(value_from_json(json::parse("1500"), FieldType::Float), Value{1500.0});
    // JSON has no notation for NaN, so the cell is sent as null.
    EXPECT_TRUE(to_json(Value{std::numeric_limits<double>::quiet_NaN()}).is_null());
}

TEST(DataPacketJson, RoundTripsAndHasTheDocumentedShape) {
    const DataPacket p = daily_packet();
    const json j = to_json(p);
    EXPECT_EQ(j["fields"][0], json::parse(R"({"name":"CDFILIAL","type":"string","size":4})"));
    // A size of zero is left out of the field's object, while the 4 of CDFILIAL above is written.
    EXPECT_EQ(j["fields"][2], json::parse(R"({"name":"DTMETAVNDLOJ","type":"date"})"));
    EXPECT_EQ(j["rows"][0], json::parse(R"(["0001","12","2026-03-01","01",1500.0])"));
    EXPECT_TRUE(j["rows"][1][4].is_null());
    EXPECT_EQ(packet_from_json(j), p);
    // The second trip goes through text, where a float printed without its decimal point would
    // come back as an integer.
    EXPECT_EQ(packet_from_json(json::parse(dump_wire(j))), p);
}

TEST(DataPacketJson, MalformedPacketsAreRefusedWithTheirPlace) {
    struct Case {
        const char* json_text;
        const char* message_part;
    };
    // Each message must name the place of the fault. Rows are counted from 1, so the bad date in
    // the second row is reported as "linha 2, campo A". A row with more cells than fields is
    // refused, and so is a row given as an object, because cells are matched to fields by
    // position.
    const Case cases[] = {
        {R"([])", "objeto"},
        {R"({"rows":[]})", "\"fields\""},
        {R"({"fields":[]})", "\"rows\""},
        {R"({"fields":{},"rows":[]})", "lista"},
        {R"({"fields":[{"type":"string"}],"rows":[]})", "\"name\""},
        {R"({"fields":[{"name":"A","type":"text"}],"rows":[]})", "\"type\""},
        {R"({"fields":[{"name":"A","type":"string","size":-1}],"rows":[]})", "\"size\""},
        {R"({"fields":[{"name":"A","type":"string"}],"rows":[["x","y"]]})", "linha 1"},
        {R"({"fields":[{"name":"A","type":"string"}],"rows":[{"A":"x"}]})", "linha 1"},
        {R"({"fields":[{"name":"A","type":"date"}],"rows":[["2026-03-01"],["x"]]})",
         "linha 2, campo A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json_text);
        try {
            packet_from_json(json::parse(c.json_text));
            // Reached only when the packet was read without an exception, which would otherwise
            // pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const WireError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
        }
    }
}

TEST(ChangeSetJson, EveryKindOfChangeRoundTrips) {
    const DataPacket p = daily_packet();
    // Each change holds the operation, the old row and the new row, in that order. An insert has
    // no old row and a delete has no new one, so that side stays empty.
    ChangeSet c{p.fields,
                {{Change::Op::Insert, {}, p.rows[0]},
                 {Change::Op::Modify, p.rows[0], p.rows[1]},
                 {Change::Op::Delete, p.rows[1], {}}}};
    const json j = to_json(c);
    EXPECT_EQ(j["changes"][0]["op"], "insert");
    // The empty side is left out of the object altogether, not written as null or as an empty
    // list.
    EXPECT_FALSE(j["changes"][0].contains("old"));
    EXPECT_EQ(j["changes"][1]["old"][2], "2026-03-01");
    EXPECT_FALSE(j["changes"][2].contains("new"));
    EXPECT_EQ(change_set_from_json(j), c);
}

TEST(ChangeSetJson, MalformedChangesAreRefused) {
    // In order: no list of changes, an unknown operation, an insert without its new row, a modify
    // without its old row, an old row shorter than the field list, a cell of the wrong type, and a
    // change that is not an object.
    const char* const cases[] = {
        R"({"fields":[{"name":"A","type":"string"}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"upsert","new":["x"]}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"insert"}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"modify","new":["x"]}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"delete","old":[]}]})",
        R"({"fields":[{"name":"A","type":"float"}],"changes":[{"op":"insert","new":["x"]}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":["insert"]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(change_set_from_json(json::parse(text)), WireError);
    }
}

TEST(JsonRpc, RequestsAreBuiltAndReadBack) {
    const json req = make_request(7, "getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"});
    // Both sides are compared as trees, so the line break inside the raw string and the order of
    // the keys do not matter.
    EXPECT_EQ(req, json::parse(R"({"jsonrpc":"2.0","id":7,"method":"getObjVenda",
                                   "params":["0001","12","2026-03-01","2026-03-31"]})"));
    const RpcRequest r = parse_request(req);
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.method, "getObjVenda");
    EXPECT_EQ(r.params.size(), 4u);
    // A request may leave out its params, which then read as an empty list, and its id may be a
    // string.
    EXPECT_EQ(parse_request(json::parse(R"({"jsonrpc":"2.0","id":"a","method":"m"})")).params,
              json::array());
}

TEST(JsonRpc, RequestsThatAreNotJsonRpcAreRefused) {
    // A batch list is refused here as well, since this function reads one call. Parameters must
    // come by position: an object of named ones is refused, and so is a list as id.
    const char* const cases[] = {
        R"([1,2])",
        R"({"id":1,"method":"m","params":[]})",
        R"({"jsonrpc":"1.0","id":1,"method":"m","params":[]})",
        R"({"jsonrpc":"2.0","id":1,"params":[]})",
        R"({"jsonrpc":"2.0","id":1,"method":5,"params":[]})",
        R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"a":1}})",
        R"({"jsonrpc":"2.0","id":[1],"method":"m","params":[]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_request(json::parse(text)), WireError);
    }
}

namespace {

// Equal and of the same JSON types all the way down (1 and 1.0 compare equal, but a reader
// of integers tells them apart).
bool same_json(const json& a, const json& b) {
    // The library also tells signed from unsigned integers: it parses 12 as unsigned and -12 as
    // signed. The direct reader has to choose the same kind, not just the same value.
    if (a.type() != b.type())
        return false;
    if (a.is_array()) {
        // The sizes must match first, because the loop indexes b with positions taken from a.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_json(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // With equal sizes, finding each key of a in b proves that the key sets are the same.
        // contains must come before b[...], since reading a missing key of a const object is
        // undefined behaviour.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !same_json(*it, b[it.key()]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

// The direct reader of a single call takes the common calls and reads them as the general way
// does; every other text, right or wrong, it leaves to the general way.
TEST(JsonRpc, TheDirectReaderReadsWhatTheGeneralWayReadsOrLeavesItToIt) {
    const DataPacket p = daily_packet();
    const ChangeSet changes{
        p.fields,
        {{Change::Op::Insert, {}, p.rows[0]}, {Change::Op::Modify, p.rows[0], p.rows[1]}}};
    // json::array keeps the change set as the single element of the params list, which gives the
    // reader a call with objects and lists nested inside it.
    const std::string set_call =
        dump_wire(make_request(3, "SetObjVenda", json::array({to_json(changes)})));
    struct Case {
        std::string body;
        bool taken;
    };
    // A false in the second column means only that the direct reader gives no answer; the text may
    // still be a valid request. The limits show in pairs: 999999999999999999 is taken, but
    // 12345678901234567890 does not fit a signed 64-bit integer and is left. Plain ASCII up to
    // \x7f is taken, while escapes and multi-byte letters are left. A repeated key is left too,
    // whether in the call itself or inside a parameter.
    const Case cases[] = {
        // Taken: the calls clients send, and what JSON allows around them.
        {dump_wire(make_request(7, "getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"})),
         true},
        {set_call, true},
        {R"({"jsonrpc":"2.0","id":"a-1","method":"m","params":[]})", true},
        {R"({"jsonrpc":"2.0","id":null,"method":"m","params":[]})", true},
        {R"({"jsonrpc":"2.0","id":-4,"method":"m","params":[-0,0,12,-12,1.5,-2.5e3,1E2,0.0]})",
         true},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[true,false,null,[],{},[[1],{"a":[]}]]})",
         true},
        {" \r\n\t{ \"params\" : [ 1 , \"x\" ] , \"method\" : \"m\" , \"id\" : 9 , "
         "\"jsonrpc\" : \"2.0\" } \n",
         true},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[999999999999999999,-999999999999999999]})",
         true},
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"m\",\"params\":[\"~ \x7f\"]}", true},
        // Left to the general way: valid, but not the common form.
        {R"({"jsonrpc":"2.0","method":"m","params":[]})", false}, // a notification
        {R"({"jsonrpc":"2.0","id":1,"method":"m"})", false},      // no params
        {R"({"jsonrpc":"2.0","id":1.5,"method":"m","params":[]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[],"x":0})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":["a\"b"]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":["\u0041"]})", false},
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"m\",\"params\":[\"a\xC3\xA7\"]}", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[{"a":1,"a":2}]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[12345678901234567890]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1e400]})", false},
        {R"([{"jsonrpc":"2.0","id":1,"method":"m","params":[]}])", false},
        {"\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"m\",\"params\":[]}", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]})",
         false},
        // Wrong: the general way refuses them.
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[]} x)", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[],})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1,]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[01]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1.]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[.5]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[-]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1e]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[tru]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[truex]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1 2]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1x]})", false},
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"m\",\"params\":[\"a\tb\"]}", false},
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"m\",\"params\":[\"\xFF\"]}", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":["open)", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[)", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[{"a" 1}]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[{1:2}]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"a":1}})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":5})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[],"id":2})", false},
        {R"({"jsonrpc":"2.1","id":1,"method":"m","params":[]})", false},
        {R"({"jsonrpc":2.0,"id":1,"method":"m","params":[]})", false},
        {R"({"jsonrpc":"2.0","id":true,"method":"m","params":[]})", false},
        {R"({"jsonrpc":"2.0","id":[1],"method":"m","params":[]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":5,"params":[]})", false},
        {std::string(R"({"jsonrpc":"2.0","id":1,"method":"m","params":[]})") + '\0', false},
        {"", false},
        {"{}", false},
        {"null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::optional<RpcRequest> plain = read_plain_request(c.body);
        // Has to stop the test on a mismatch: what follows reads through plain and expects the
        // general way to accept the text.
        ASSERT_EQ(plain.has_value(), c.taken);
        if (!plain)
            continue;
        // The same text now takes the general way, which must accept whatever the direct reader
        // took.
        const ParsedJson parsed = parse_json(c.body);
        ASSERT_EQ(parsed.status, ParsedJson::Status::Ok);
        const RpcRequest general = parse_request(parsed.value);
        // Plain equality would let 1 pass for 1.0. The -0 among the cases shows a finer point: the
        // library reads it as a signed integer 0, but the bare 0 beside it as an unsigned one.
        EXPECT_TRUE(same_json(plain->id, general.id)) << plain->id << " " << general.id;
        EXPECT_EQ(plain->method, general.method);
        EXPECT_TRUE(same_json(plain->params, general.params)) << plain->params;
        EXPECT_EQ(plain->notification, general.notification);
    }
}

TEST(JsonRpc, ResponsesYieldEitherAResultOrAnError) {
    const RpcResponse ok = parse_response_body(dump_wire(make_result(3, to_json(daily_packet()))));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.id, 3);
    EXPECT_EQ(packet_from_json(ok.result), daily_packet());

    // A null result is still a success: ok() must follow from the absence of an error, not from
    // the presence of a value.
    const RpcResponse null_result = parse_response_body(dump_wire(make_result(4, nullptr)));
    ASSERT_TRUE(null_result.ok());
    EXPECT_TRUE(null_result.result.is_null());

    const RpcResponse refused =
        parse_response_body(dump_wire(make_error(5, rpc_code::refused, "Dia já cadastrado.")));
    // Stops here if no error was read, because the next lines dereference it.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->code, rpc_code::refused);
    EXPECT_EQ(refused.error->message, "Dia já cadastrado.");
}

TEST(JsonRpc, UnreadableResponsesBecomeErrorsInsteadOfThrowing) {
    // In order: no JSON at all, an empty body, no protocol version, neither result nor error, both
    // at once, and an error without its message.
    const char* const cases[] = {
        "<html>502</html>",
        "",
        R"({"id":1,"result":null})",
        R"({"jsonrpc":"2.0","id":1})",
        R"({"jsonrpc":"2.0","id":1,"result":1,"error":{"code":1,"message":"x"}})",
        R"({"jsonrpc":"2.0","id":1,"error":{"code":1}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Called without any guard, so an exception from it would fail the test. A caller gets the
        // fault as an ordinary error response instead.
        const RpcResponse r = parse_response_body(text);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error->message.find("Resposta inválida"), std::string::npos);
    }
}

TEST(JsonRpc, InvalidUtf8IsReplacedOnTheWayOut) {
    // \xC3 opens a two-byte sequence that the end of the string cuts off. By default the library's
    // dump throws on such text, so dump_wire has to replace the bad byte.
    const std::string bad = "Loja \xC3";
    EXPECT_NO_THROW({
        const std::string text = dump_wire(json{{"a", bad}});
        EXPECT_TRUE(json::accept(text));
    });
}

TEST(PacketReplies, TheDirectWriterSaysWhatTheJsonTreeSays) {
    DataPacket p{{{"TEXTO", FieldType::String, 50},
                  {"DATA", FieldType::Date, 0},
                  {"VALOR", FieldType::Float, 0},
                  {"N", FieldType::Integer, 0},
                  {"ATIVO", FieldType::Boolean, 0}},
                 {}};
    // Covers the quote and the backslash, the control characters with short escapes and those
    // without, the empty text, and characters of two to four bytes.
    const char* const texts[] = {"Ação \"dupla\" \\ barra", "linha\nnova\ttab\r\b\f",
                                 "\x01\x1f\x7f", "", "€ 𝄞 ç"};
    const double numbers[] = {1500.0, 0.1,  -2.5,
                              1e20,   1e-7, 123456789.125,
                              0.0,    -0.0, std::numeric_limits<double>::max()};
    // The nine numbers set the row count and the five texts repeat in turn, so row 5 uses the
    // first text again. The integers run from 0 down to -9876543120984.
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        p.rows.push_back({std::string(texts[i % std::size(texts)]), Date{2026y, March, 1d},
                          numbers[i], std::int64_t(i) * -1234567890123LL, i % 2 == 0});
    p.rows.push_back(
        {std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}});
    // Infinity must become null on both ways. The smallest 64-bit integer is included because its
    // magnitude does not fit in the signed type, so a writer cannot simply negate it.
    p.rows.push_back({std::string("x"), Date{2024y, February, 29d},
                      std::numeric_limits<double>::infinity(),
                      std::numeric_limits<std::int64_t>::min(), false});

    for (const json& id : {json(7), json("abc"), json(nullptr)}) {
        SCOPED_TRACE(id.dump());
        const std::string text = dump_packet_result(id, p);
        // The parsed trees are compared, so the direct writer is free in its spacing and key
        // order.
        EXPECT_EQ(json::parse(text), make_result(id, to_json(p)));
    }
    // Floats keep their decimal point, so that a reader sees a float.
    const std::string text = dump_packet_result(1, p);
    // The tree comparison above cannot show this, because 1500 and 1500.0 count as equal there.
    EXPECT_NE(text.find("1500.0"), std::string::npos);
}

// Each float is the shortest text that reads back as the same number, in the form std::to_chars
// gives it, with ".0" added when that has neither point nor exponent.
TEST(PacketReplies, FloatsAreWrittenAsTheShortestTextThatReadsBack) {
    // The chosen values sit at the edges: both zeros, powers of ten on either side of 1e13, 0.1 +
    // 0.2, which needs 17 digits, and 5e-324, the smallest double above zero.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.01,
                                  -0.01,
                                  0.05,
                                  0.1,
                                  0.5,
                                  1.0,
                                  -1.0,
                                  10.0,
                                  99.99,
                                  100.0,
                                  1500.0,
                                  1234.56,
                                  1234.5,
                                  -2.5,
                                  1e6,
                                  1.5e6,
                                  1.5e7,
                                  1e12,
                                  123456789012.34,
                                  9999999999999.99,
                                  1e13,
                                  -1e13,
                                  1e20,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  0.001,
                                  1e-7,
                                  5e-324,
                                  123456789.125,
                                  2.675,
                                  1.005,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::min()};
    // Takes in each whole cent from -3000.00 to 3000.00, which is 600,001 values.
    for (long long c = -300000; c <= 300000; ++c)
        values.push_back(static_cast<double>(c) / 100);
    // Steps through the magnitudes with few values: 1, 10, 73, 514 and so on below 10^13, each
    // once as a whole number and once as cents.
    for (long long c = 1; c < 10'000'000'000'000LL; c = c * 7 + 3)
        for (double d : {static_cast<double>(c), static_cast<double>(c) / 100})
            values.push_back(d);

    // With one column and one row per value, the rows read [[v],[v],...], which the loop below
    // takes apart by position in the same order.
    PacketReplyWriter out(1, {{"V", FieldType::Float, 0}}, values.size());
    for (double d : values) {
        out.begin_row();
        out.number(d);
    }
    const std::string text = out.finish();
    const std::string_view head = "\"rows\":[[";
    // Points just past the bracket that opens the first row, at the first digit or sign.
    std::size_t at = text.find(head) + head.size();
    for (double d : values) {
        // A number contains no bracket, so the next one closes the row and marks the end of the
        // cell.
        const std::size_t end = text.find(']', at);
        const std::string_view cell(text.data() + at, end - at);
        at = end + 3; // "],["
        char buf[64];
        std::string expected(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
        // For 1500 to_chars gives "1500", which becomes "1500.0". For 1e20 it gives "1e+20", whose
        // exponent already marks it as a float.
        if (expected.find_first_of(".e") == std::string::npos)
            expected += ".0";
        ASSERT_EQ(cell, expected) << "value " << d;
        double back = 0;
        std::from_chars(cell.data(), cell.data() + cell.size(), back);
        // The sign is compared separately because -0.0 == 0.0 holds, so a lost minus would go
        // unnoticed.
        ASSERT_TRUE(back == d && std::signbit(back) == std::signbit(d)) << cell;
    }
}

// A text quoted once and written in many rows reads as the same text written in each.
TEST(PacketReplies, ATextQuotedOnceIsWrittenAsTheTextItself) {
    const std::string texts[] = {"0001",
                                 "",
                                 "Ação \"dupla\" \\",
                                 "a\xC3",
                                 "\x01\n",
                                 std::string(300, 'x'),
                                 std::string(129, 'y')};
    const std::vector<FieldDef> fields = {{"A", FieldType::String, 0}, {"B", FieldType::String, 0}};
    // Both writers get the same id and fields, so a difference in the output can only come from
    // how the text was handed over.
    PacketReplyWriter each(1, fields), once(1, fields);
    for (int row = 0; row < 8; ++row)
        for (const std::string& t : texts) {
            // One quoted text serves both columns of the row, so writing it must not use it up.
            const QuotedText quoted(t);
            each.begin_row();
            once.begin_row();
            each.text(t);
            once.text(quoted);
            each.text(t);
            once.text(quoted);
        }
    // The raw output is compared, not the parsed trees, so even the choice of escapes must agree.
    EXPECT_EQ(once.finish(), each.finish());
}

TEST(PacketReplies, InvalidUtf8IsReplacedAndTheRestKept) {
    // The faults are a sequence cut short, a byte that UTF-8 never uses, an encoded surrogate
    // (U+D800), an overlong form of "/" and a code point above U+10FFFF. Two literals are split
    // because a hex escape would otherwise take in the letter after it.
    const char* const cases[] = {"a\xC3",
                                 "\xFF"
                                 "b",
                                 "c\xED\xA0\x80"
                                 "d",
                                 "\xC0\xAF", "\xF4\x90\x80\x80"};
    for (const char* bad : cases) {
        SCOPED_TRACE(bad);
        DataPacket p{{{"T", FieldType::String, 10}}, {{std::string(bad)}}};
        const std::string text = dump_packet_result(1, p);
        ASSERT_TRUE(json::accept(text)) << text;
        const std::string back = json::parse(text)["result"]["rows"][0][0].get<std::string>();
        // These three bytes are U+FFFD, the replacement character.
        EXPECT_NE(back.find("\xEF\xBF\xBD"), std::string::npos);
        // The ASCII letters next to a bad sequence must survive: a replacement that swallowed the
        // following byte would lose the b or the d.
        for (char c : std::string(bad))
            if (static_cast<unsigned char>(c) < 0x80) {
                EXPECT_NE(back.find(c), std::string::npos);
            }
    }
}

TEST(Nesting, IsMeasuredOutsideStringsOnly) {
    struct Case {
        std::string text;
        int limit;
        bool deeper;
    };
    const Case cases[] = {
        {"[[1]]", 2, false},
        {"[[[1]]]", 2, true},
        {R"({"a":{"b":[]}})", 3, false},
        {R"({"a":{"b":[{}]}})", 3, true},
        {R"(["[[[[", "{{{{"])", 1, false},
        {R"(["\"[[[[", "\\", [1]])", 2, false},
        {R"(["\"[[[[", "\\", [[1]]])", 2, true},
        {"not json at all [[[", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nests_deeper_than(c.text, c.limit), c.deeper);
    }
}

TEST(Nesting, AReplyNestedPastTheLimitIsRefusedWithoutBeingRead) {
    auto reply_nested = [](std::size_t depth) {
        return R"({"jsonrpc":"2.0","id":1,"result":)" + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    // 100,000 levels would overflow the stack of any recursive copy or destructor.
    for (std::size_t depth : {std::size_t{100'000}, std::size_t(max_nesting)}) {
        SCOPED_TRACE(depth);
        const RpcResponse r = parse_response_body(reply_nested(depth));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, rpc_code::invalid_request);
        EXPECT_NE(r.error->message.find("64 níveis"), std::string::npos) << r.error->message;
    }
    EXPECT_TRUE(parse_response_body(reply_nested(max_nesting - 1)).ok());
}

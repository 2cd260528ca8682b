// Malformed calls of every kind: each refused with a clear error, nothing written, and the server
// keeps answering.
#include "support/server_fixture.hpp"

#include "objv/server/target_files.hpp"

#include <functional>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

class MalformedCalls : public ServerTest {
protected:
    // Needs a test that has put exactly one daily target for store 0001/12 in March 2026: an
    // answer with one row shows both that the server lives and that the refused call changed no
    // row count in that range. ASSERT_TRUE leaves only this helper, not the test that called it.
    void expect_still_serving() {
        const wire::RpcResponse r =
            client().call("getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"});
        ASSERT_TRUE(r.ok()) << error_of(r);
        EXPECT_EQ(packet_of(r).rows.size(), 1u);
    }
};

// Builds a well-formed call with the fixed id 1, so that what a case passes in is its only fault.
json request(const char* method, json params) {
    return wire::make_request(1, method, std::move(params));
}

// Builds a valid change set of one insert, lets edit spoil it and wraps it as the single
// positional argument. Edits address columns by place: in "fields" and in each "new" row, 1 is
// CDLOJA, 2 is DTMETAVNDLOJ and 4 is VRMETAVNDLOJ, so a change in that order moves the faults
// elsewhere.
json daily_set_with(const std::function<void(json&)>& edit) {
    // The insert is for 9 March, a day without a row, so a spoiled set that was accepted would
    // raise the count from 1 to 2.
    json cs = wire::to_json(daily_changes(
        {{wire::Change::Op::Insert, {}, daily_row("0001", "12", "2026-03-09", 1.0)}}));
    edit(cs);
    return json::array({cs});
}

} // namespace

TEST_P(MalformedCalls, AreRefusedWithAClearErrorAndWriteNothing) {
    // The one row that expect_still_serving reads back and that the count below expects.
    put_daily("0001", "12", "2026-03-01", 100);
    const std::string path(wire::rpc_path);
    // Eleven characters, one more than CDLOJA takes.
    const std::string long_store(11, '9');
    // The explicit length keeps the NUL and the two letters after it; built from the literal alone
    // the string would end at "12", a valid store, and the cases using it would no longer be
    // malformed.
    const std::string nul_store("12\0zz", 5);
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        int status;
        int code;
        std::string message_part;
        // Has a default so that only the cases about the content type name one.
        std::string content_type = std::string(wire::json_content_type);
    };
    const Case cases[] = {
        {"wrong path", "/Vnd06800.outro", request("getObjVenda", json::array()).dump(), 404,
         wire::rpc_code::invalid_request, "Caminho desconhecido"},
        {"body is not JSON", path, "getObjVenda(0001)", 200, wire::rpc_code::parse_error,
         "não é JSON"},
        {"truncated JSON", path, R"({"jsonrpc":"2.0","id":1,"method":"getObj)", 200,
         wire::rpc_code::parse_error, "não é JSON"},
        {"not JSON-RPC 2.0", path, R"({"id":1,"method":"getObjVenda","params":[]})", 200,
         wire::rpc_code::invalid_request, "\"jsonrpc\""},
        {"named params", path,
         R"({"jsonrpc":"2.0","id":1,"method":"getObjVenda","params":{"filial":"0001"}})", 200,
         wire::rpc_code::invalid_params, "por nome"},
        {"unknown method", path, request("apagaTudo", json::array()).dump(), 200,
         wire::rpc_code::method_not_found, "Método desconhecido: apagaTudo."},
        {"method names are exact", path,
         request("getobjvenda", {"0001", "12", "2026-03-01", "2026-03-31"}).dump(), 200,
         wire::rpc_code::method_not_found, "Método desconhecido"},
        {"too few arguments", path, request("getObjVenda", {"0001", "12", "2026-03-01"}).dump(),
         200, wire::rpc_code::invalid_params,
         "Chamada inválida de getObjVenda: esperados 4 argumentos"},
        {"too many arguments", path,
         request("getConfereDia", {"0001", "12", "2026-03-01", "x"}).dump(), 200,
         wire::rpc_code::invalid_params, "getConfereDia: esperados 3 argumentos"},
        {"number for a text", path,
         request("getObjVenda", {1, "12", "2026-03-01", "2026-03-31"}).dump(), 200,
         wire::rpc_code::invalid_params, "getObjVenda: argumento 1 (filial): esperado um texto"},
        {"date in another format", path,
         request("getObjVenda", {"0001", "12", "01/03/2026", "2026-03-31"}).dump(), 200,
         wire::rpc_code::invalid_params, "getObjVenda: argumento 3 (primeiro dia)"},
        {"date that does not exist", path,
         request("getConfereDia", {"0001", "12", "2026-02-30"}).dump(), 200,
         wire::rpc_code::invalid_params, "getConfereDia: argumento 3 (data): data inválida"},
        {"a date in year 0", path,
         request("getObjVenda", {"0001", "12", "0000-03-01", "2026-03-31"}).dump(), 200,
         wire::rpc_code::invalid_params,
         "getObjVenda: argumento 3 (primeiro dia): data fora dos anos aceitos (1899 a 2199)"},
        {"a date before 1899", path,
         request("getObjVenda", {"0001", "12", "1898-12-01", "1898-12-31"}).dump(), 200,
         wire::rpc_code::invalid_params, "getObjVenda: argumento 3 (primeiro dia): data fora"},
        {"a date past 2199", path, request("getConfereDia", {"0001", "12", "2200-01-01"}).dump(),
         200, wire::rpc_code::invalid_params,
         "getConfereDia: argumento 3 (data): data fora dos anos aceitos"},
        {"a plan for a month in year 1", path,
         request("setPlanDistribui",
                 {"0001", "", "00011", "", "0001-03-01", 100, "", "", false, false})
             .dump(),
         200, wire::rpc_code::invalid_params,
         "setPlanDistribui: argumento 5 (mês): data fora dos anos aceitos"},
        {"a change set with a date in year 1", path,
         request("SetObjVenda",
                 daily_set_with([](json& cs) { cs["changes"][0]["new"][2] = "0001-03-09"; }))
             .dump(),
         200, wire::rpc_code::invalid_params,
         "SetObjVenda: argumento 1 (alterações): DTMETAVNDLOJ: data fora dos anos aceitos"},
        {"branch longer than its column", path,
         request("getObjVenda", {"00001", "12", "2026-03-01", "2026-03-31"}).dump(), 200,
         wire::rpc_code::invalid_params, "argumento 1 (filial): texto com mais de 4 caracteres"},
        {"Boolean flag sent as text", path,
         request("setMETAVNDPRODLOJA", {wire::to_json(product_changes({})), "sim"}).dump(), 200,
         wire::rpc_code::invalid_params, "setMETAVNDPRODLOJA: argumento 2 (indicador)"},
        {"change set without a column", path,
         request("SetObjVenda", daily_set_with([](json& cs) {
                     // The column goes out of the field list and out of each row, so the two still
                     // agree in length and the missing VRMETAVNDLOJ is the only fault to report.
                     cs["fields"].erase(4);
                     for (auto& ch : cs["changes"])
                         ch["new"].erase(4);
                 }))
             .dump(),
         200, wire::rpc_code::invalid_params,
         "SetObjVenda: argumento 1 (alterações): falta o campo VRMETAVNDLOJ"},
        {"change set with a date field typed as text", path,
         request("SetObjVenda",
                 daily_set_with([](json& cs) { cs["fields"][2]["type"] = "string"; }))
             .dump(),
         200, wire::rpc_code::invalid_params, "o campo DTMETAVNDLOJ deve ser do tipo date"},
        {"change set with a store code too long", path,
         request("SetObjVenda",
                 daily_set_with([&](json& cs) { cs["changes"][0]["new"][1] = long_store; }))
             .dump(),
         200, wire::rpc_code::invalid_params, "CDLOJA com mais de 10 caracteres"},
        {"change set without a key value", path,
         request("SetObjVenda",
                 daily_set_with([](json& cs) { cs["changes"][0]["new"][2] = nullptr; }))
             .dump(),
         200, wire::rpc_code::invalid_params, "falta o valor de DTMETAVNDLOJ"},
        {"change set with an unknown operation", path,
         request("SetObjVenda", daily_set_with([](json& cs) { cs["changes"][0]["op"] = "upsert"; }))
             .dump(),
         200, wire::rpc_code::invalid_params, "SetObjVenda: argumento 1 (alterações)"},
        {"a NUL inside a store code", path,
         request("getObjVenda", {"0001", nul_store, "2026-03-01", "2026-03-31"}).dump(), 200,
         wire::rpc_code::invalid_params, "argumento 2 (loja): texto com caractere de controle"},
        {"a NUL inside a stored text of a change set", path,
         request("SetObjVenda",
                 daily_set_with([&](json& cs) { cs["changes"][0]["new"][1] = nul_store; }))
             .dump(),
         200, wire::rpc_code::invalid_params, "CDLOJA com caractere de controle"},
        {"a control character in a product target's key", path,
         request("setMETAVNDPRODLOJA",
                 {wire::to_json(product_changes(
                      {{wire::Change::Op::Insert,
                        {},
                        product_row("0001", "12", "2026-03-02", "P111\x1b", 1.0)}})),
                  true})
             .dump(),
         200, wire::rpc_code::invalid_params, "CDPRODUTO com caractere de controle"},
        {"a NUL inside a transfer's store list", path,
         request("getConfMetaVndLoja", {"2026-04-01", "2026-04-30", "", "T", "1;" + nul_store, "12",
                                        "F", "2026-03-01", "2026-03-31", "0001"})
             .dump(),
         200, wire::rpc_code::invalid_params, "argumento 5 (lista de lojas)"},
        {"transfer with a list where a date goes", path,
         request("getConfMetaVndLoja", {"2026-04-01", "2026-04-30", "", "T", "", "12", "T",
                                        "2026-03-01", "0001;0002", "0001"})
             .dump(),
         200, wire::rpc_code::invalid_params,
         "getConfMetaVndLoja: argumento 9 (final do período origem)"},
        // The routes of files keep the rules of the calls.
        {"a control character in an export's store list", server::export_path,
         R"({"kind":"daily","from":"2026-03-01","to":"2026-03-31","stores":"000112\u0007"})", 400,
         wire::rpc_code::invalid_params, "\"stores\" com caractere de controle"},
        {"a NUL in an export's period", server::export_path,
         R"({"kind":"daily","from":"2026-03-01\u0000","to":"2026-03-31"})", 400,
         wire::rpc_code::invalid_params, "\"from\" com caractere de controle"},
        // A page of another site may post a form to any address without asking first.
        {"an import posted as a form", server::import_path,
         "Filial;Loja;Data;Objetivo\n0001;12;09/03/2026;1\n", 415, wire::rpc_code::invalid_request,
         "o conteúdo deve ser text/csv, application/octet-stream ou "
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         "text/plain"},
        {"an import with no type of its own", server::import_path,
         "Filial;Loja;Data;Objetivo\n0001;12;09/03/2026;1\n", 415, wire::rpc_code::invalid_request,
         "o conteúdo deve ser text/csv", "application/x-www-form-urlencoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // post takes the path and the content type as given, so one loop serves the calls and the
        // file routes.
        const HttpReply reply = client().post(c.path, c.body, c.content_type);
        EXPECT_EQ(reply.status, c.status);
        // Refusals of the file routes and of the unknown path have the same JSON-RPC error body,
        // so one parser reads them all. An accepted call stops the test at the assertion, since
        // r.error would hold nothing to compare.
        const wire::RpcResponse r = wire::parse_response_body(reply.body);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, c.code);
        // Only a part is compared, so the rest of the text may be reworded without touching the
        // table.
        EXPECT_NE(r.error->message.find(c.message_part), std::string::npos) << r.error->message;
        // Checked after each case, so a write is pinned to the call that made it.
        EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 1);
        expect_still_serving();
    }
}

// The first and last days of the years taken are stored and read back on every engine.
TEST_P(MalformedCalls, DatesAtTheEdgesOfTheYearsTakenAreStored) {
    // 1898-12-01 and 2200-01-01 are refused in the table above; these are the outermost days
    // accepted, which the date type of each engine must be able to hold.
    for (const char* day : {"1899-01-01", "2199-12-31"}) {
        SCOPED_TRACE(day);
        const wire::RpcResponse r = client().call(
            "SetObjVenda",
            {wire::to_json(daily_changes(
                {{wire::Change::Op::Insert, {}, daily_row("0001", "12", day, 7.0)}}))});
        ASSERT_TRUE(r.ok()) << error_of(r);
        EXPECT_EQ(daily("0001", "12", day), 7.0);
        // First and last day are the same, which also checks that the range includes both its
        // ends.
        const wire::DataPacket p =
            packet_of(client().call("getObjVenda", {"0001", "12", day, day}));
        ASSERT_EQ(p.rows.size(), 1u);
        // Place 2 of the row is the date; comparing it as a date value rather than as text shows
        // that the engine returned the same day.
        EXPECT_EQ(p.rows[0][2], wire::Value{date(day)});
    }
}

TEST_P(MalformedCalls, GetOnTheServerPathIsRefused) {
    const HttpReply reply = client().get(std::string(wire::rpc_path));
    // The refusal is an HTTP status, yet the body is still a JSON-RPC error, and it names the
    // method to use.
    EXPECT_EQ(reply.status, 405);
    const wire::RpcResponse r = wire::parse_response_body(reply.body);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error->message.find("POST"), std::string::npos);
}

TEST_P(MalformedCalls, BodiesOver16MiBAreRefusedAndTheServerStaysUp) {
    // Needed by expect_still_serving at the end, which looks for one row in March.
    put_daily("0001", "12", "2026-03-01", 100);
    // A valid call whose store list alone passes the limit.
    std::string list(16u * 1024 * 1024, '1');
    // The list alone is 16 * 1,048,576 = 16,777,216 characters; the quotes and the rest of the
    // call take the body over the limit, so its size and not its form is what is refused.
    const std::string body =
        request("getTestaObj", {"", "T", list, "", "2026-04-01", "2026-04-30"}).dump();
    const HttpReply reply = client().post(std::string(wire::rpc_path), body);
    EXPECT_EQ(reply.status, 413);
    const wire::RpcResponse r = wire::parse_response_body(reply.body);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error->message.find("16 MiB"), std::string::npos) << r.error->message;
    expect_still_serving();
}

OBJV_ON_BOTH_BACKENDS(MalformedCalls);

// One log line per call: the method, the milliseconds and the outcome, never the arguments.
#include "support/rpc_client.hpp"
#include "support/test_database.hpp"

#include "objv/server/server.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <sstream>

using namespace objv;
using namespace objv::server;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// Builds the parameter list for one insert in branch 0001. The row's cells must stand in the same
// order as the four fields. `day` has to be a valid ISO date, because the parse result is
// dereferenced without a check.
json insert_day(const char* store, const char* day, double value) {
    wire::ChangeSet cs{
        {{"CDFILIAL", wire::FieldType::String, 4},
         {"CDLOJA", wire::FieldType::String, 10},
         {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
         {"VRMETAVNDLOJ", wire::FieldType::Float, 0}},
        {{wire::Change::Op::Insert,
          {},
          {std::string("0001"), std::string(store), *wire::parse_iso_date(day), value}}}};
    return json::array({wire::to_json(cs)});
}

// "METHOD 12.34 ms OUTCOME"
bool is_call_line(const std::string& line, const std::string& method, const std::string& outcome) {
    // rfind from position 0 tests the prefix only. The space after the name stops a longer method
    // name from matching.
    if (line.rfind(method + " ", 0) != 0)
        return false;
    std::size_t i = method.size() + 1, digits = 0;
    // The cast is needed because isdigit is undefined for negative values, which the bytes of
    // accented letters can be where char is signed.
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
        ++i, ++digits;
    // At the end of the line compare sees an empty piece and reports a difference, so a line cut
    // short is refused without reading past it.
    if (digits == 0 || line.compare(i, 1, ".") != 0)
        return false;
    ++i;
    for (int k = 0; k < 2; ++k, ++i)
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i])))
            return false;
    // The rest must match exactly, so anything added after the outcome fails. In "getObjVenda 0.42
    // ms inválida" the digits start at 12, and " ms inválida" is what remains here.
    return line.substr(i) == " ms " + outcome;
}

} // namespace

TEST(CallLog, OneLinePerCallWithMethodTimeAndOutcomeButNoArguments) {
    TestDatabase db(EngineKind::SQLite);
    init_database(db.url(), "demo");
    std::ostringstream out;
    // The sink keeps a reference to `out`, which therefore has to outlive the logger and the
    // server.
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    auto logger = std::make_shared<spdlog::logger>("calls", sink);
    // Only the message itself, with no time or level before it, so that each line starts with the
    // method name.
    logger->set_pattern("%v");
    ServerOptions o;
    o.db = db.url();
    o.logger = logger;
    Server server(o);
    RpcClient client(server.host(), server.port());

    ASSERT_TRUE(client.call("SetObjVenda", insert_day("12", "2026-03-27", 4321.5)).ok());
    // The same insert again: the day is now recorded, so this call is refused and gives the second
    // kind of outcome.
    EXPECT_FALSE(client.call("SetObjVenda", insert_day("12", "2026-03-27", 4321.5)).ok());
    EXPECT_FALSE(client.call("apagaTudoSecreto", json::array()).ok());
    EXPECT_FALSE(client.call("getObjVenda", {"0001"}).ok());
    EXPECT_TRUE(client
                    .call("setMETAVNDPRODLOJA",
                          {json::parse(R"({"fields":[{"name":"CDFILIAL","type":"string"},
                                            {"name":"CDLOJA","type":"string"},
                                            {"name":"DTMETAVNDLOJ","type":"date"},
                                            {"name":"CDPRODUTO","type":"string"},
                                            {"name":"QTOBJPRODVENDA","type":"float"}],
                                            "changes":[]})"),
                           true})
                    .ok());
    logger->flush();

    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::pair<const char*, const char*> expected[] = {
        {"SetObjVenda", "ok"},
        {"SetObjVenda", "recusada: Dia já cadastrado."},
        {"-", "método desconhecido"},
        {"getObjVenda", "inválida"},
        {"setMETAVNDPRODLOJA", "ok indicador=true"},
    };
    // ASSERT, because the loop uses the line index on `expected`. A message holding a line break
    // would also show up here as an extra line.
    ASSERT_EQ(lines.size(), std::size(expected)) << out.str();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_TRUE(is_call_line(lines[i], expected[i].first, expected[i].second));
    }
    // Each text was sent by a client in the calls above. The unknown method name counts too, which
    // is why its line shows "-". "4321" has no decimals, so it is found however 4321.5 might be
    // printed.
    for (const char* secret : {"4321", "2026-03-27", "apagaTudoSecreto", "0001"})
        EXPECT_EQ(out.str().find(secret), std::string::npos) << secret;
}

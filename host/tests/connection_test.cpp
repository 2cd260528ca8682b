// The connection against a real application server in this process: calls by name with every
// kind of argument, the server's refusals, an unreachable server, and the call hooks.
#include "objv/host/connection.hpp"
#include "objv/host/functions.hpp"
#include "objv/host/process_scope.hpp"
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/toolkit/errors.hpp"
#include "objv/toolkit/form.hpp"
#include "support/exec_sql.hpp"
#include "support/test_database.hpp"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace objv::host {
namespace {

using namespace std::chrono;
namespace srv = objv::server;
using testing::exec_sql;

// A loopback port nobody listens on: bound, read back and closed again.
int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one;
    // getsockname then reads back which it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    // The socket address holds the port in network byte order.
    return ntohs(a.sin_port);
}

// A change set inserting one daily value for branch 0001 and store 01, the rows the fixture
// creates. The day needs two digits, as it completes the ISO date and is also stored as a text:
// "05" gives 2026-03-05 and "05".
wire::ChangeSet daily_insert(const std::string& day, double value) {
    wire::ChangeSet c;
    c.fields = {{"CDFILIAL", wire::FieldType::String, 4},
                {"CDLOJA", wire::FieldType::String, 10},
                {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
                {"DIAVNDLOJ", wire::FieldType::String, 2},
                {"VRMETAVNDLOJ", wire::FieldType::Float, 0}};
    wire::Change ch;
    ch.op = wire::Change::Op::Insert;
    // The values follow the order of c.fields. The parsed date is dereferenced unchecked, so the
    // day must exist in March.
    ch.new_values = {std::string("0001"), std::string("01"),
                     *wire::parse_iso_date("2026-03-" + day), day, value};
    c.changes.push_back(ch);
    return c;
}

// Runs a real server on a test SQLite database holding one branch and one store, with a connection
// that is set up but not yet opened. Tests steer the connection through port and count its
// attempts through before_connects.
class Connection : public ::testing::Test {
protected:
    Connection() {
        // Starts each test with empty hooks, whatever ran before it in the process.
        scope.set_call_hooks({});
        srv::init_database(db.url(), "");
        {
            auto sql = srv::open_session(db.url());
            exec_sql(*sql, "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Centro')");
            exec_sql(*sql,
                     "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '01', 'Loja')");
        }
        srv::ServerOptions options;
        options.db = db.url();
        options.threads = 2;
        server = std::make_unique<srv::Server>(options);
        net.ServerName = "Vnd06800.rdmObjtVenda";
        // Failures are kept in LastError instead of thrown; the unreachable server test turns this
        // on to see the other behavior.
        net.ThrowException = false;
        // Reads the port member at the moment of connecting, not now. That is why port can be
        // filled in below, and why a test can point the connection at another server by assigning
        // it.
        net.BeforeConnect = [this](TNetConnection& c) {
            ++before_connects;
            c.Host = "127.0.0.1";
            c.Port = port;
        };
        port = server->port();
    }

    // Members are destroyed in reverse order: the form with its connection first, then the server,
    // then the hooks, and the database they used last.
    srv::testing::TestDatabase db{srv::EngineKind::SQLite};
    ProcessScope scope; // the call hooks a test sets are cleared at its end
    std::unique_ptr<srv::Server> server;
    tk::Form form{"frmTeste", "TfrmTeste"};
    TNetConnection& net = form.add<TNetConnection>("netObjVenda");
    int port = 0;
    int before_connects = 0;
};

// Stores one row and reads it back over all of March, so that both directions are covered: a
// change set as argument, and a packet with typed date and number as result.
TEST_F(Connection, OpensThroughBeforeConnectAndCallsMethodsByName) {
    net.Open();
    EXPECT_TRUE(net.Connected());
    EXPECT_EQ(before_connects, 1);
    EXPECT_EQ(net.OpenCount(), 1);
    net.Open(); // already open: nothing happens
    EXPECT_EQ(net.OpenCount(), 1);

    auto stored = net.Server().call("SetObjVenda", {daily_insert("05", 1500.5)});
    ASSERT_TRUE(stored.ok) << stored.error;

    auto first = wire::Date{year{2026} / 3 / 1};
    auto last = wire::Date{year{2026} / 3 / 31};
    auto read =
        net.Server().call("getObjVenda", {std::string("0001"), std::string("01"), first, last});
    ASSERT_TRUE(read.ok) << read.error;
    auto packet = CheckResultServ(read, true, 0);
    ASSERT_EQ(packet.rows.size(), 1u);
    // Columns are looked up by name, so the test does not depend on their order in the packet.
    // field_index gives a negative number for a missing column, hence the checks before indexing.
    int date = packet.field_index("DTMETAVNDLOJ");
    int value = packet.field_index("VRMETAVNDLOJ");
    ASSERT_GE(date, 0);
    ASSERT_GE(value, 0);
    EXPECT_EQ(std::get<wire::Date>(packet.rows[0][date]), (wire::Date{year{2026} / 3 / 5}));
    EXPECT_EQ(std::get<double>(packet.rows[0][value]), 1500.5);

    net.Close();
    EXPECT_FALSE(net.Connected());
}

TEST_F(Connection, TheServersRefusalComesBackAsItsTextAndCheckResultServRaisesIt) {
    net.Open();
    ASSERT_TRUE(net.Server().call("SetObjVenda", {daily_insert("07", 10)}).ok);
    // The same branch, store and day a second time; only the value differs, so the refusal comes
    // from the day.
    auto again = net.Server().call("SetObjVenda", {daily_insert("07", 20)});
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "Dia já cadastrado.");
    try {
        // With raise set to true the text arrives as tk::Error instead of being shown to the
        // person.
        CheckResultServ(again, true, 0);
        FAIL() << "a refusal raises";
    } catch (const tk::Error& e) {
        EXPECT_STREQ(e.what(), "Dia já cadastrado.");
    }
    auto unknown = net.Server().call("getNada", {});
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.error, "Método desconhecido: getNada.");
}

TEST_F(Connection, AReplyNestedTooDeeplyIsRefusedWithoutBeingRead) {
    // A server whose path answers 100,000 nested arrays: read recursively, they would take the
    // shell down with a stack overflow.
    srv::ServerOptions options;
    options.db = db.url();
    options.threads = 1;
    // The path is "/" followed by the ServerName set below, which is how the connection reaches
    // this reply.
    options.fixed_replies["/Vnd06800.profundo"] = R"({"jsonrpc":"2.0","id":1,"result":)" +
                                                  std::string(100'000, '[') +
                                                  std::string(100'000, ']') + "}";
    // A second server beside the fixture's own; assigning port sends the next connection here.
    srv::Server hostile(options);
    port = hostile.port();
    net.ServerName = "Vnd06800.profundo";
    net.Open();
    auto r = net.Server().call("getObjVenda", {std::string("0001")});
    EXPECT_FALSE(r.ok);
    // The text names the limit of 64 levels, which shows that the depth check refused the reply
    // and not some other failure.
    EXPECT_NE(r.error.find("64 níveis"), std::string::npos) << r.error;
}

TEST_F(Connection, AnUnreachableServerIsReportedNotThrown) {
    port = closed_port();
    net.Open();
    EXPECT_FALSE(net.Connected());
    const std::string text =
        "Não foi possível conectar ao servidor de aplicação (127.0.0.1:" + std::to_string(port) +
        ").";
    EXPECT_EQ(net.LastError(), text);
    // The count covers successful opens, so a failed attempt leaves it at 0.
    EXPECT_EQ(net.OpenCount(), 0);

    RawResult r;
    // The call tries to connect by itself and hands the failure back in the result, with the same
    // text as Open.
    EXPECT_NO_THROW(r = net.Server().call("getObjVenda", {std::string("0001")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, text);

    // Same port and same failure, but now Open raises it.
    net.ThrowException = true;
    try {
        net.Open();
        FAIL() << "ThrowException raises the failure";
    } catch (const tk::Error& e) {
        EXPECT_EQ(e.what(), text);
    }
}

TEST_F(Connection, AClosedConnectionOpensAgainOnTheNextCall) {
    net.Open();
    ASSERT_TRUE(net.Server().call("SetObjVenda", {daily_insert("09", 1)}).ok);
    net.Close();
    // Kept apart because port is overwritten once the new server starts, possibly with another
    // number.
    const int old_port = port;
    // Destroying the server frees the port, so the call below finds nobody listening.
    server.reset();
    auto r = net.Server().call("SetObjVenda", {daily_insert("10", 1)});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Não foi possível conectar ao servidor de aplicação (127.0.0.1:" +
                           std::to_string(old_port) + ").");
    EXPECT_FALSE(net.Connected());

    // Once the server is back, the next call connects, through BeforeConnect.
    srv::ServerOptions options;
    options.db = db.url();
    options.threads = 2;
    server = std::make_unique<srv::Server>(options);
    port = server->port();
    auto again = net.Server().call("SetObjVenda", {daily_insert("11", 1)});
    EXPECT_TRUE(again.ok) << again.error;
    EXPECT_TRUE(net.Connected());
    // Three attempts: the Open at the start, the call that failed and the call that succeeded.
    // Only the first and the last connected, so OpenCount is 2.
    EXPECT_EQ(before_connects, 3);
    EXPECT_EQ(net.OpenCount(), 2);
}

TEST_F(Connection, HooksSeeEveryCallAndMayAnswerInsteadOfTheServer) {
    net.Open();
    std::vector<std::string> seen;
    // The lambda holds seen by reference, so the hook must not run once this test body has ended.
    call_hooks().on_call = [&](const std::string& m, const std::vector<ServerArg>& args) {
        seen.push_back(m + " " + format_args(args));
    };
    call_hooks().intercept = [](const std::string& m,
                                const std::vector<ServerArg>&) -> std::optional<RawResult> {
        // nullopt lets the call go on to the server; a result is returned to the caller in its
        // place.
        if (m != "getConfMetaVndLoja")
            return std::nullopt;
        // ok keeps its default, which the check below expects to be false.
        RawResult refused;
        refused.error = "Já existem dados gravados para o período destino informado";
        return refused;
    };
    auto r = net.Server().call("getConfMetaVndLoja",
                               {wire::Date{year{2026} / 4 / 1}, std::string("T"), true, 2.5});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Já existem dados gravados para o período destino informado");
    EXPECT_TRUE(net.Server().call("SetObjVenda", {daily_insert("12", 3)}).ok);
    // Both calls were seen, including the one the server never received.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "getConfMetaVndLoja [\"2026-04-01\",\"T\",true,2.5]");
    // rfind with position 0 can match only at the start, so this checks the prefix without fixing
    // the rest of the JSON.
    EXPECT_EQ(seen[1].rfind("SetObjVenda [{\"changes\":[{", 0), 0u) << seen[1];
}

TEST_F(Connection, AWrongServerNameGivesTheHttpAnswer) {
    // The name becomes the path of the request, so an unknown one fails in the HTTP answer, with
    // the path in its text, and not while connecting.
    net.ServerName = "Vnd99999.rdmOutro";
    net.Open();
    auto r = net.Server().call("getObjVenda", {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/Vnd99999.rdmOutro"), std::string::npos) << r.error;
}

} // namespace
} // namespace objv::host

// A file received from a server that requires sign-in, as the shells' export receives it: the
// body streamed into the sink after signing in again when the session has expired, and a refused
// branch or a sink that stops giving no file.
#include "objv/host/server_post.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/server/admin.hpp"
#include "objv/server/server.hpp"
#include "objv/server/target_files.hpp"
#include "objv/wire/json.hpp"
#include "support/test_database.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace objv::host {
namespace {

namespace srv = objv::server;

class ServerPost : public ::testing::Test {
protected:
    void SetUp() override {
        srv::init_database(db.url(), "demo");
        srv::admin::add_user(db.url(), "ana", "planejador", {"0001"}, "senha-da-ana");
        options.db = db.url();
        options.init = false;
        options.threads = 2;
        options.sign_in = true;
        options.clock = [this] { return start + std::chrono::seconds(later.load()); };
    }
    void TearDown() override {
        server_sign_in().sign_out();
        server_sign_in().ask = nullptr;
        shell_config() = ShellConfig{};
    }

    srv::testing::TestDatabase db{srv::EngineKind::SQLite};
    srv::ServerOptions options;
    const std::chrono::system_clock::time_point start = std::chrono::system_clock::now();
    std::atomic<long long> later{0}; // seconds the server's clock is ahead
};

TEST_F(ServerPost, AnExportStreamsIntoTheSinkAfterSigningInAgainAndARefusalGivesItNothing) {
    srv::Server server(options);
    shell_config().server_host = "127.0.0.1";
    shell_config().server_port = server.port();
    ASSERT_EQ(server_sign_in().sign_in({"ana", "senha-da-ana"}), "");
    int asked = 0;
    server_sign_in().ask = [&](const std::string&) -> std::optional<Credentials> {
        ++asked;
        return Credentials{"ana", "senha-da-ana"};
    };
    later = 9 * 3600; // past the 8 hours a session may be left unused

    std::string got;
    const BodySink sink = [&](std::string_view piece) {
        got.append(piece);
        return true;
    };
    const std::string march = R"("from":"2026-03-01","to":"2026-03-31")";
    ServerReply r = post_to_server(srv::export_path, "{\"kind\":\"daily\"," + march + "}",
                                   "application/json", 30, sink);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(r.status, 200) << r.body << r.error;
    EXPECT_TRUE(r.body.empty());
    // No branch named: the user's own, byte for byte as the direct export writes them.
    srv::ExportRequest own;
    own.first = *wire::parse_iso_date("2026-03-01");
    own.last = *wire::parse_iso_date("2026-03-31");
    own.branches = "0001";
    std::string want;
    const srv::ExportSummary rows =
        srv::export_csv(db.url(), own, [&](std::string_view b) { want.append(b); });
    EXPECT_GT(rows.daily_rows, 0u);
    EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();

    got.clear();
    r = post_to_server(srv::export_path,
                       "{\"kind\":\"daily\",\"branches\":\"0001;0002\"," + march + "}",
                       "application/json", 30, sink);
    EXPECT_EQ(r.status, 403);
    EXPECT_TRUE(got.empty());
    const wire::RpcResponse refusal = wire::parse_response_body(r.body);
    ASSERT_TRUE(refusal.error);
    EXPECT_EQ(refusal.error->message, "Usuário sem acesso à filial 0002.");

    r = post_to_server(srv::export_path, "{\"kind\":\"daily\"," + march + "}", "application/json",
                       30, [](std::string_view) { return false; });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "A resposta do servidor de aplicação foi interrompida.");
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace objv::host

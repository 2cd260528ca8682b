// The shells' connection over TLS to a server that requires sign-in and listens beyond
// loopback: a certificate made by the test, checked against its own file as the authority; the
// same server refused without TLS.
#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/server/admin.hpp"
#include "objv/server/server.hpp"
#include "support/test_database.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace objv::host {
namespace {

namespace srv = objv::server;

// Each test gets its own SQLite database with one user, a fresh self-signed certificate, and
// options for a server that listens on every interface with sign-in and TLS. SetUp only prepares
// the options; each test builds its servers from them. The client side is process-wide state, the
// shell configuration and the sign-in session, so point_at must run before signing in, and
// TearDown resets both.
class TlsSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and other tests out of this
        // directory, which TearDown deletes whole.
        dir = std::filesystem::temp_directory_path() /
              ("objv-tls-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        cert = (dir / "cert.pem").string();
        key = (dir / "key.pem").string();
        const std::string make_cert =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
            "subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
            key + "' -out '" + cert + "' 2>/dev/null";
        ASSERT_EQ(std::system(make_cert.c_str()), 0);
        srv::init_database(db.url(), "demo");
        srv::admin::add_user(db.url(), "ana", "planejador", {"0001"}, "senha-da-ana");
        options.db = db.url();
        options.init = false;
        options.threads = 2;
        options.sign_in = true;
        options.listen_host = "0.0.0.0";
        options.tls_cert = cert;
        options.tls_key = key;
    }
    void TearDown() override {
        // The test's server was a local of the test body and is already gone; what remains would
        // carry over into the next test.
        server_sign_in().sign_out();
        shell_config() = ShellConfig{};
        std::filesystem::remove_all(dir);
    }
    void point_at(const srv::Server& s, const std::string& ca_file) {
        shell_config() = ShellConfig{};
        shell_config().server_host = "127.0.0.1";
        shell_config().server_port = s.port();
        shell_config().server_tls = true;
        shell_config().server_ca_file = ca_file;
    }

    srv::testing::TestDatabase db{srv::EngineKind::SQLite};
    std::filesystem::path dir;
    std::string cert, key;
    srv::ServerOptions options;
};

TEST_F(TlsSignIn, SignsInAndCallsOverTlsCheckingTheCertificate) {
    srv::Server server(options);
    EXPECT_EQ(server.base_url().substr(0, 8), "https://");

    // An authority that did not sign the certificate: the connection is refused.
    point_at(server, "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_NE(server_sign_in().sign_in({"ana", "senha-da-ana"}), "");
    EXPECT_TRUE(server_sign_in().token().empty());

    // The certificate is self-signed, so its own file serves as the authority. Only that file
    // differs from the refused attempt.
    point_at(server, cert);
    ASSERT_EQ(server_sign_in().sign_in({"ana", "senha-da-ana"}), "");
    TNetConnection net(nullptr, "net", nullptr);
    net.ServerName = "Vnd06800.rdmObjtVenda";
    net.Host = "127.0.0.1";
    net.Port = server.port();
    const RawResult r = net.Server().call("getSugereDia", {std::string("0001"), std::string("1"),
                                                           *wire::parse_iso_date("2026-03-01"),
                                                           *wire::parse_iso_date("2026-03-31")});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.packet);
    EXPECT_EQ(r.packet->rows.size(), 5u);
}

TEST_F(TlsSignIn, BeyondLoopbackTheServerNeedsBothSignInAndTls) {
    struct Case {
        bool sign_in, tls;
    };
    // The fourth combination, both on, is the one the test above runs.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.sign_in) + " " + std::to_string(c.tls));
        srv::ServerOptions o = options;
        o.sign_in = c.sign_in;
        if (!c.tls)
            o.tls_cert = o.tls_key = "";
        EXPECT_THROW(srv::Server s(o), std::invalid_argument);
        // Nothing else changes between the two constructions, so the throw above comes from the
        // missing protection and not from another option.
        o.allow_insecure = true;
        EXPECT_NO_THROW(srv::Server s(o));
    }
}

} // namespace
} // namespace objv::host

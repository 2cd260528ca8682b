/*
 * Seeds users into the test database before the server starts with sign-in on, then hands out
 * clients already signed in as one of them.
 */
#include "support/signed_in_fixture.hpp"

#include "objv/server/admin.hpp"

namespace objv::server::testing {

void SignedInTest::before_server(ServerOptions& options) {
    options.sign_in = true;
    // Reads now_ at each call, so a test that moves now_ moves the server's time.
    options.clock = [this] { return now_; };
    admin::add_user(db_url(), "leitor", "leitura", {"0001"}, "senha-leitor");
    admin::add_user(db_url(), "planejador", "planejador", {"0001"}, "senha-planejador");
    admin::add_user(db_url(), "aprovador", "aprovador", {"0001"}, "senha-aprovador");
    admin::add_user(db_url(), "admin", "administrador", {}, "senha-admin");
}

std::unique_ptr<RpcClient> SignedInTest::signed_in(const std::string& user) {
    auto c = new_client();
    const HttpReply r = c->sign_in(user, "senha-" + user);
    EXPECT_EQ(r.status, 200) << r.body;
    return c;
}

} // namespace objv::server::testing

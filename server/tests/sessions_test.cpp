// Signing in, sessions and their expiry, signing out, throttled failures, and a session that
// every server on the same database accepts.
#include "support/signed_in_fixture.hpp"

#include "objv/server/admin.hpp"
#include "objv/wire/sign_in.hpp"
#include "throttle.hpp"

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

class Sessions : public SignedInTest {
protected:
    // A JSON-RPC call as it goes over HTTP: status and error text of the reply.
    std::pair<int, std::string> raw_call(RpcClient& c) {
        const HttpReply r =
            c.post(std::string(wire::rpc_path),
                   wire::dump_wire(wire::make_request(1, "getSugereDia",
                                                      {"0001", "1", "2026-03-01", "2026-03-31"})));
        const wire::RpcResponse p = wire::parse_response_body(r.body);
        return {r.status, p.ok() ? "(ok)" : p.error->message};
    }
    const std::pair<int, std::string> allowed{200, "(ok)"};
    const std::pair<int, std::string> signed_out{401, std::string(wire::session_invalid_message)};
};

} // namespace

TEST_P(Sessions, SigningInGivesATokenAndTheProfile) {
    auto anonymous = new_client();
    EXPECT_EQ(raw_call(*anonymous), signed_out);
    anonymous->set_token("not-a-token");
    EXPECT_EQ(raw_call(*anonymous), signed_out);
    const wire::RpcResponse refused = wire::parse_response_body(
        anonymous
            ->post(std::string(wire::rpc_path),
                   wire::dump_wire(wire::make_request(1, "getObjVenda", json::array())))
            .body);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->code, wire::rpc_code::unauthorized);

    // Wrong password and unknown user read alike.
    for (auto [user, password] :
         {std::pair{"planejador", "errada"}, std::pair{"ninguem", "x"}, std::pair{"", ""}}) {
        SCOPED_TRACE(user);
        auto c = new_client();
        const HttpReply r = c->sign_in(user, password);
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(wire::parse_response_body(r.body).error->message, wire::bad_credentials_message);
    }

    auto c = new_client();
    const HttpReply r = c->sign_in("planejador", "senha-planejador");
    ASSERT_EQ(r.status, 200) << r.body;
    const json profile = json::parse(r.body);
    EXPECT_EQ(profile.at("perfil"), "planejador");
    EXPECT_EQ(profile.at("filiais"), json::parse(R"([{"codigo":"0001","nome":"Filial Um"}])"));
    EXPECT_EQ(raw_call(*c), allowed);
    // An administrator's profile lists every branch.
    auto a = new_client();
    EXPECT_EQ(json::parse(a->sign_in("admin", "senha-admin").body).at("filiais").size(), 3u);

    // Only digests are stored: neither the token nor the password appears in the database.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SESSAOUSUARIO WHERE CDSESSAO = '" + c->token() + "'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SESSAOUSUARIO WHERE CDUSUARIO = 'planejador'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM USUARIO WHERE DSHASHSENHA LIKE '$argon2id$%'"), 3);
}

TEST_P(Sessions, AnIdleSessionExpiresAndSigningOutEndsOne) {
    auto c = signed_in("leitor");
    // Used just within the idle limit each time, it lives on.
    now_ += 8h - 1min;
    EXPECT_EQ(raw_call(*c), allowed);
    now_ += 8h - 1min;
    EXPECT_EQ(raw_call(*c), allowed);
    now_ += 8h + 1s;
    EXPECT_EQ(raw_call(*c), signed_out);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SESSAOUSUARIO"), 0);

    auto d = signed_in("leitor");
    EXPECT_EQ(d->post(std::string(wire::logout_path), "").status, 200);
    EXPECT_EQ(raw_call(*d), signed_out);
}

TEST_P(Sessions, ADisabledUserOrANewPasswordEndsTheSessions) {
    auto c = signed_in("planejador");
    server::admin::set_password(db_url(), "planejador", "outra");
    EXPECT_EQ(raw_call(*c), signed_out);
    EXPECT_EQ(c->sign_in("planejador", "outra").status, 200);
    EXPECT_EQ(raw_call(*c), allowed);
    server::admin::disable_user(db_url(), "planejador");
    EXPECT_EQ(raw_call(*c), signed_out);
    EXPECT_EQ(c->sign_in("planejador", "outra").status, 401);
}

TEST_P(Sessions, ASecondServerOnTheSameDatabaseAcceptsTheToken) {
    auto c = signed_in("planejador");
    server::ServerOptions o;
    o.db = db_url();
    o.init = false;
    o.sign_in = true;
    o.clock = [this] { return now_; };
    server::Server second(o);
    RpcClient other(second.host(), second.port());
    other.set_token(c->token());
    EXPECT_EQ(raw_call(other), allowed);
    // Signing out on one ends it on both.
    EXPECT_EQ(other.post(std::string(wire::logout_path), "").status, 200);
    EXPECT_EQ(raw_call(*c), signed_out);
}

TEST_P(Sessions, RepeatedFailuresAreSlowedDownPerUserAndPerAddress) {
    auto c = new_client();
    for (int i = 0; i < server::FailureThrottle::free_failures; ++i)
        EXPECT_EQ(c->sign_in("planejador", "errada").status, 401);
    // Now even the right password waits, as does any other user from the same address.
    const HttpReply held = c->sign_in("planejador", "senha-planejador");
    EXPECT_EQ(held.status, 429);
    EXPECT_EQ(wire::parse_response_body(held.body).error->message,
              "Muitas tentativas de entrada; tente de novo em 1 segundos.");
    EXPECT_EQ(c->sign_in("leitor", "senha-leitor").status, 429);
    now_ += 1s;
    EXPECT_EQ(c->sign_in("planejador", "errada").status, 401);
    // Each further failure doubles the wait.
    EXPECT_EQ(c->sign_in("planejador", "senha-planejador").status, 429);
    now_ += 1s;
    EXPECT_EQ(c->sign_in("planejador", "senha-planejador").status, 429);
    now_ += 1s;
    EXPECT_EQ(c->sign_in("planejador", "senha-planejador").status, 200);
    // A success clears the count.
    EXPECT_EQ(c->sign_in("planejador", "errada").status, 401);
    EXPECT_EQ(c->sign_in("planejador", "senha-planejador").status, 200);
}

OBJV_ON_BOTH_BACKENDS(Sessions);

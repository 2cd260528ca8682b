// Signing in, sessions and their expiry, signing out, throttled failures, and a session that
// every server on the same database accepts.
#include "support/signed_in_fixture.hpp"

#include "objv/server/admin.hpp"
#include "objv/server/target_files.hpp"
#include "objv/wire/sign_in.hpp"
#include "access/passwords.hpp"
#include "storage/schema.hpp"
#include "access/throttle.hpp"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <sstream>
#include <thread>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

class Sessions : public SignedInTest {
protected:
    void before_server(server::ServerOptions& options) override {
        SignedInTest::before_server(options);
        // The tests' clients stand for clients behind a proxy on this machine.
        options.trusted_proxies = {"127.0.0.1"};
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
        options.logger = std::make_shared<spdlog::logger>("sessions", sink);
        options.logger->set_pattern("%v");
    }
    // A client whose requests the proxy forwards from `address`.
    std::unique_ptr<RpcClient> client_from(const std::string& address) {
        auto c = new_client();
        c->set_header("X-Forwarded-For", address);
        return c;
    }
    // A second server on the same database, with sign-in and the same clock.
    std::unique_ptr<server::Server> second_server(std::chrono::seconds idle) {
        server::ServerOptions o;
        o.db = db_url();
        o.init = false;
        o.sign_in = true;
        o.session_idle = idle;
        o.clock = [this] { return now_; };
        return std::make_unique<server::Server>(o);
    }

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
    std::ostringstream log_;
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
    EXPECT_EQ(count("SELECT COUNT(*) FROM USUARIO WHERE DSHASHSENHA LIKE '$argon2id$%'"),
              count("SELECT COUNT(*) FROM USUARIO"));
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
    server::admin::set_password(db_url(), "planejador", "outra-senha");
    EXPECT_EQ(raw_call(*c), signed_out);
    EXPECT_EQ(c->sign_in("planejador", "outra-senha").status, 200);
    EXPECT_EQ(raw_call(*c), allowed);
    server::admin::disable_user(db_url(), "planejador");
    EXPECT_EQ(raw_call(*c), signed_out);
    EXPECT_EQ(c->sign_in("planejador", "outra-senha").status, 401);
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
    // A success clears the user's count, seen from another address, but not the address's:
    // one valid user must not open the way to guessing the passwords of all the others.
    auto elsewhere = client_from("10.0.0.7");
    for (int i = 0; i < server::FailureThrottle::free_failures; ++i)
        EXPECT_EQ(elsewhere->sign_in("planejador", "errada").status, 401) << i;
    EXPECT_EQ(c->sign_in("leitor", "errada").status, 401);
    EXPECT_EQ(c->sign_in("leitor", "senha-leitor").status, 429);
}

TEST_P(Sessions, ParallelWrongPasswordsAreCheckedOnlyUpToTheAllowance) {
    // Every attempt counts when it begins: tries in flight at once cannot pass the check
    // together before the first of them has failed.
    constexpr int tries = 100;
    std::atomic<int> checked{0}, held{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < tries; ++i)
        threads.emplace_back([&] {
            const int status = new_client()->sign_in("planejador", "errada").status;
            (status == 401 ? checked : status == 429 ? held : other)++;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(checked.load(), server::FailureThrottle::free_failures);
    EXPECT_EQ(held.load(), tries - server::FailureThrottle::free_failures);
    EXPECT_EQ(other.load(), 0);
}

TEST_P(Sessions, TheForwardedAddressIsBelievedOnlyFromANamedProxy) {
    // Behind the proxy each client has an address of its own: one client's failures do not
    // hold back another's.
    for (int i = 0; i < server::FailureThrottle::free_failures; ++i)
        EXPECT_EQ(client_from("10.0.0.1")->sign_in(i % 2 ? "leitor" : "admin", "errada").status,
                  401);
    EXPECT_EQ(client_from("10.0.0.1")->sign_in("planejador", "senha-planejador").status, 429);
    EXPECT_EQ(client_from("10.0.0.2")->sign_in("planejador", "senha-planejador").status, 200);
    // A client cannot make up an address of its own in front of the proxy's: the proxy
    // appends the address it saw, and that one counts.
    EXPECT_EQ(client_from("10.0.0.9, 10.0.0.1")->sign_in("planejador", "senha-planejador").status,
              429);

    // A server that names no proxy ignores the header: everyone is the connection's address.
    server::ServerOptions o;
    o.db = db_url();
    o.init = false;
    o.sign_in = true;
    o.clock = [this] { return now_; };
    server::Server direct(o);
    for (int i = 0; i < server::FailureThrottle::free_failures; ++i) {
        RpcClient c(direct.host(), direct.port());
        c.set_header("X-Forwarded-For", "10.0.1." + std::to_string(i));
        EXPECT_EQ(c.sign_in("leitor", "errada").status, 401);
    }
    RpcClient late(direct.host(), direct.port());
    late.set_header("X-Forwarded-For", "10.0.2.1");
    EXPECT_EQ(late.sign_in("planejador", "senha-planejador").status, 429);

    // A proxy must be named by its address: a name could resolve to anyone.
    o.trusted_proxies = {"proxy.example"};
    try {
        server::Server misnamed(o);
        ADD_FAILURE() << "started with a proxy that is not an address";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Proxy confiável inválido (esperado um endereço IP): proxy.example");
    }
}

TEST_P(Sessions, OverLongNamesAndPasswordsAreRefusedAtTheDoor) {
    const std::string too_long =
        "Entrada inválida: o usuário tem até 30 caracteres e a senha até 256.";
    struct Case {
        std::string user, password;
        int status;
        std::string message;
    } cases[] = {
        {std::string(31, 'a'), "senha-leitor", 400, too_long},
        {"leitor", std::string(257, 'x'), 400, too_long},
        // A name the size of the login bomb's: refused before its body is even read.
        {std::string(1 << 20, 'a'), "x", 413,
         "Chamada recusada: o corpo passa de 16 KiB neste caminho."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.user.size());
        const HttpReply r = new_client()->sign_in(k.user, k.password);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(wire::parse_response_body(r.body).error->message, k.message);
    }
    // They were never counted: the same address still has its whole allowance.
    for (int i = 0; i < server::FailureThrottle::free_failures; ++i)
        EXPECT_EQ(new_client()->sign_in("leitor", "errada").status, 401) << i;
    // The longest name and password (counted in characters, not bytes) are tried as any other.
    std::string longest_password;
    for (int i = 0; i < 256; ++i)
        longest_password += "é";
    EXPECT_EQ(client_from("10.0.0.3")->sign_in(std::string(30, 'a'), longest_password).status, 401);
}

TEST(SignInThrottle, ItsTableStaysBoundedAndKeepsTheKeysTriedLast) {
    // A flood of made-up names (the login bomb) on a small table.
    server::FailureThrottle throttle(100);
    const auto start = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);
    const auto victim = server::FailureThrottle::key("u", "planejador");
    for (int i = 0; i < server::FailureThrottle::free_failures; ++i)
        EXPECT_EQ(throttle.begin({victim}, start).wait.count(), 0);
    for (int i = 0; i < 10'000; ++i) {
        throttle.begin({server::FailureThrottle::key("u", "nome-" + std::to_string(i))},
                       start - std::chrono::seconds(10));
        ASSERT_LE(throttle.size(), 100u) << i;
    }
    // The names were tried before the victim's last failure: the victim keeps its count.
    EXPECT_EQ(throttle.begin({victim}, start).wait.count(), 1);
}

TEST_P(Sessions, EachSessionKeepsTheIdleLimitItWasOpenedWith) {
    auto long_lived = signed_in("planejador"); // this server's 8 hours
    auto second = second_server(1min);
    RpcClient short_lived(second->host(), second->port());
    ASSERT_EQ(short_lived.sign_in("leitor", "senha-leitor").status, 200);
    EXPECT_EQ(json::parse(short_lived.sign_in("leitor", "senha-leitor").body).at("ocioso_segundos"),
              60);

    now_ += 10min;
    // A sign-in on the short server clears the sessions idle past their own limit only.
    RpcClient another(second->host(), second->port());
    ASSERT_EQ(another.sign_in("admin", "senha-admin").status, 200);
    EXPECT_EQ(raw_call(*long_lived), allowed);
    RpcClient long_on_second(second->host(), second->port());
    long_on_second.set_token(long_lived->token());
    EXPECT_EQ(raw_call(long_on_second), allowed);
    // The short session ends after its minute on either server.
    auto short_on_first = new_client();
    short_on_first->set_token(short_lived.token());
    EXPECT_EQ(raw_call(*short_on_first), signed_out);
}

TEST_P(Sessions, TheUpgradeKeepsTheSessionsOpenedBeforeIt) {
    // A database of version 3: sessions without a limit of their own, and one of them open.
    server_.reset();
    const std::string token = server::new_token();
    const long long t =
        std::chrono::duration_cast<std::chrono::seconds>(now_.time_since_epoch()).count();
    sql() << "ALTER TABLE SESSAOUSUARIO DROP NRLIMITEOCIO";
    sql() << "UPDATE OBJV_SCHEMA_VERSION SET VERSION = 3";
    sql() << "INSERT INTO SESSAOUSUARIO (CDSESSAO, CDUSUARIO, NRCRIACAO, NRULTACESSO) VALUES ('" +
                 server::token_digest(token) + "', 'planejador', " + std::to_string(t) + ", " +
                 std::to_string(t) + ")";
    sql_.reset();

    server::ServerOptions o;
    o.db = db_url();
    o.init = true;
    o.sign_in = true;
    o.clock = [this] { return now_; };
    server::Server upgraded(o);
    sql_ = server::open_session(db_url()); // what the upgrade changed, read afresh
    EXPECT_EQ(count("SELECT MAX(VERSION) FROM OBJV_SCHEMA_VERSION"),
              server::schema_version_current);
    RpcClient old(upgraded.host(), upgraded.port());
    old.set_token(token);
    EXPECT_EQ(raw_call(old), allowed);
    // New sessions record their limit; the old one lives by the limit of the server that reads
    // it, and a sign-in elsewhere does not remove it before the longest limit any server has.
    RpcClient fresh(upgraded.host(), upgraded.port());
    ASSERT_EQ(fresh.sign_in("leitor", "senha-leitor").status, 200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SESSAOUSUARIO WHERE NRLIMITEOCIO = 28800"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SESSAOUSUARIO WHERE NRLIMITEOCIO IS NULL"), 1);
    now_ += 8h + 1s;
    EXPECT_EQ(raw_call(old), signed_out);
}

TEST_P(Sessions, PasswordsHaveAtLeastEightCharacters) {
    const std::string message = "A senha deve ter de 8 a 256 caracteres.";
    struct Case {
        std::string password;
        bool accepted;
    } cases[] = {
        {"", false},
        {"x", false},
        {"1234567", false},
        {"çãéíóúâ", false}, // 7 characters, 14 bytes
        {"12345678", true},
        {"çãéíóúâê", true},
        {std::string(256, 'x'), true},
        {std::string(257, 'x'), false},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.password);
        const std::string name = "usuario" + std::to_string(n++);
        for (auto change : {std::function<void()>([&] {
                                server::admin::add_user(db_url(), name, "leitura", {}, k.password);
                            }),
                            std::function<void()>([&] {
                                server::admin::set_password(db_url(), "leitor", k.password);
                            })}) {
            if (k.accepted) {
                EXPECT_NO_THROW(change());
            } else {
                try {
                    change();
                    ADD_FAILURE() << "accepted";
                } catch (const std::exception& e) {
                    EXPECT_EQ(e.what(), message);
                }
            }
        }
    }
}

TEST_P(Sessions, FailuresAndRefusalsLeaveALineWithUserAndAddressButNoSecret) {
    EXPECT_EQ(client_from("10.0.0.5")->sign_in("planejador", "segredo-errado").status, 401);
    EXPECT_EQ(client_from("10.0.0.5")->sign_in("ninguem\nfalso", "segredo-errado").status, 401);
    auto planner = signed_in("planejador");
    planner->set_header("X-Forwarded-For", "10.0.0.6");
    // A foreign branch in an export: 403.
    EXPECT_EQ(
        planner
            ->post(std::string(server::export_path),
                   R"({"kind":"daily","from":"2026-03-01","to":"2026-03-31","branches":"0002"})")
            .status,
        403);
    // A method refuses a foreign branch.
    EXPECT_EQ(error_of(planner->call("getObjVenda", json{"0002", "1", "2026-03-01", "2026-03-31"})),
              "Usuário sem acesso à filial 0002.");
    // An export and an import of its own.
    EXPECT_EQ(
        planner
            ->post(std::string(server::export_path),
                   R"({"kind":"daily","from":"2026-03-01","to":"2026-03-31","branches":"0001"})")
            .status,
        200);
    EXPECT_EQ(planner
                  ->post(std::string(server::import_path),
                         "Filial;Loja;Data;Objetivo\n0001;1;10/04/2026;1\n", "text/csv")
                  .status,
              200);
    auto stranger = client_from("10.0.0.8");
    stranger->set_token("not-a-token");
    EXPECT_EQ(raw_call(*stranger).first, 401);

    const std::string log = log_.str();
    for (const char* line :
         {"entrada recusada: usuário \"planejador\" de 10.0.0.5: senha errada\n",
          "entrada recusada: usuário \"ninguem?falso\" de 10.0.0.5: usuário desconhecido\n",
          "entrada: usuário planejador de 127.0.0.1\n",
          "recusada (403): POST /Vnd06800.exportar de 10.0.0.6, usuário planejador: Usuário sem "
          "acesso à "
          "filial 0002.\n",
          "recusada (401): POST /Vnd06800.rdmObjtVenda de 10.0.0.8: ",
          " ms recusada: Usuário sem acesso à filial 0002. (usuário planejador de 10.0.0.6)\n",
          "exportação: usuário planejador de 10.0.0.6: csv, diários, filiais 0001, lojas todas, de "
          "2026-03-01 a 2026-03-31\n",
          "importação: usuário planejador de 10.0.0.6: 1 linhas, 0 problemas, 1 objetivos "
          "gravados, lote "}) {
        SCOPED_TRACE(line);
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
    EXPECT_EQ(log.find("not-a-token"), std::string::npos) << log;
}

OBJV_ON_BOTH_BACKENDS(Sessions);

// The stores' web panel over HTTP: no data without a session, the cookie's flags, the headers
// of every reply, foreign origins, sign-out and idle expiry; and the figures of a store's month
// and of a ranking, read on every backend from targets and actual sales put in the database.
#include "support/signed_in_fixture.hpp"

#include "panel/panel.hpp"
#include "panel/request.hpp"
#include "panel/static_files.hpp"

#include "objv/wire/sign_in.hpp"

#include <httplib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// The first piece of inline code in an HTML text (a <script> without src, a <style> element, a
// style= or on...= attribute), or "" when there is none.
std::string inline_code(std::string_view html) {
    // Works on a lower-cased copy, so "<SCRIPT" or "ONCLICK=" is matched by the lower-case
    // searches below.
    std::string text(html);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which the bytes of accented UTF-8 letters are where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t at = text.find("<script"); at != std::string::npos;
         at = text.find("<script", at + 1)) {
        // The tag is cut just before its '>'. If there is none, substr clamps the huge count and
        // takes the rest of the text.
        const std::string tag = text.substr(at, text.find('>', at) - at);
        // The leading space keeps an attribute such as data-src= from passing as the src that
        // makes a script external.
        if (tag.find(" src=") == std::string::npos)
            return tag;
    }
    if (text.find("<style") != std::string::npos)
        return "<style";
    // Attributes are found from their '=': the loop steps back over the letters before it and
    // looks at what precedes them. In '<a onclick="x"' it collects "onclick", finds a space before
    // it and returns "onclick=".
    for (std::size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) {
        std::size_t name = at;
        while (name > 0 && std::isalpha(static_cast<unsigned char>(text[name - 1])))
            --name;
        const std::string attribute = text.substr(name, at - name);
        // The whitespace test leaves out names that merely end in a match: for "data-style=" the
        // walk stops at the hyphen. The length test asks for at least one letter after "on".
        if (name > 0 && std::isspace(static_cast<unsigned char>(text[name - 1])) &&
            (attribute == "style" || (attribute.size() > 2 && attribute.rfind("on", 0) == 0)))
            return attribute + "=";
    }
    return "";
}

// Shared helpers for requests to the fixture's running server and for rows put straight into its
// database. Tests that move the server's time do it through now_, so a test that needs a given
// date sets it before its first request.
class Panel : public SignedInTest {
protected:
    // Makes a new client on each call, so requests made through it share no connection and no
    // state; a cookie has to be passed by hand each time.
    httplib::Client http() const {
        httplib::Client c(server_->host(), server_->port());
        c.set_tcp_nodelay(true);
        return c;
    }
    // Signs in through the panel's page endpoint; returns the cookie pair ("objv_painel=...").
    std::string sign_in(const std::string& user, const httplib::Headers& extra = {}) {
        httplib::Client c = http();
        // The accounts used here have the password "senha-" plus the user name, so "leitor" signs
        // in with "senha-leitor".
        const json body = {{"usuario", user}, {"senha", "senha-" + user}};
        auto res = c.Post("/painel/entrar", extra, body.dump(), "application/json");
        // EXPECT rather than ASSERT, because a gtest ASSERT can't be used in a function that
        // returns a value. The test therefore runs on after a failure, and the check below keeps a
        // null result from being read.
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no reply");
        if (!res)
            return {};
        const std::string set = res->get_header_value("Set-Cookie");
        // Keeps what a browser would send back: "objv_painel=abc; HttpOnly" becomes
        // "objv_painel=abc". If the reply had no Set-Cookie the result is "", which get() treats
        // as having no session.
        return set.substr(0, set.find(';'));
    }
    // An empty cookie sends no Cookie header at all, which is a different case from sending one
    // with an unknown token.
    httplib::Result get(const std::string& path, const std::string& cookie,
                        httplib::Headers headers = {}) {
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        return http().Get(path, headers);
    }
    // The JSON of a reply that must be 200.
    json data(const std::string& path, const std::string& cookie) {
        auto res = get(path, cookie);
        EXPECT_TRUE(res);
        if (!res)
            return {};
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        // With exceptions off, a body that is not JSON gives a discarded value instead of
        // throwing, so the failure shows up in the caller's comparisons.
        return json::parse(res->body, nullptr, false);
    }
    // Reads error.message out of a refusal. The result must hold a reply, as it is dereferenced
    // unchecked; a body that is not JSON or has no "error" gives "", which fails a comparison with
    // the expected text.
    static std::string message_of(const httplib::Result& res) {
        const json j = json::parse(res->body, nullptr, false);
        return j.is_object() && j.contains("error") ? j["error"].value("message", "") : "";
    }
    void put_sale(const std::string& branch, const std::string& store, const std::string& day,
                  double value) {
        // The values are bound by position, so the order of the use() calls must follow :F, :L,
        // :D, :V. SOCI runs the statement at the end of this full expression, so the row is there
        // when the function returns.
        sql() << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL, QTCUPOM)"
                 " VALUES (:F, :L, :D, :V, 1)",
            soci::use(branch), soci::use(store), soci::use(day), soci::use(value);
    }
    // Every day of March 2026 targeted at `target` for the store.
    void target_march(const std::string& branch, const std::string& store, double target) {
        for (int d = 1; d <= 31; ++d)
            put_daily(branch, store, fmt_day(d), target);
    }
    // Pads the day to two digits, so 3 gives "2026-03-03" and 10 gives "2026-03-10". Meant for 1
    // to 31; the range is not checked.
    static std::string fmt_day(int d) {
        return std::string("2026-03-") + (d < 10 ? "0" : "") + std::to_string(d);
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

    // The data endpoints that need a session. A new one added here is covered by the test that
    // asks for them without a live session.
    const std::vector<std::string> api_paths{"/painel/api/sessao", "/painel/api/meses",
                                             "/painel/api/loja?filial=0001&loja=1",
                                             "/painel/api/ranking?filial=0001"};
};

// The security of the panel does not depend on the engine.
INSTANTIATE_TEST_SUITE_P(Backends, Panel, ::testing::Values(server::EngineKind::SQLite),
                         backend_test_name);

// A fixture class of its own because gtest instantiates parameters per suite: the figures depend
// on SQL and run on both backends, while the tests of Panel run on SQLite alone.
class PanelFigures : public Panel {};
OBJV_ON_BOTH_BACKENDS(PanelFigures);

} // namespace

TEST_P(Panel, NoDataWithoutALiveSession) {
    // A missing cookie and one with an unknown token must give the same status and message, so the
    // reply does not tell the two apart.
    for (const std::string& cookie : {std::string(), std::string("objv_painel=not-a-token")}) {
        for (const std::string& path : api_paths) {
            auto res = get(path, cookie);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 401) << path << " with \"" << cookie << "\"";
            EXPECT_EQ(message_of(res), wire::session_invalid_message) << path;
        }
    }
    // The cookie is a session on the panel's paths only: a JSON-RPC call carrying it is not
    // signed in, so a page elsewhere that got the browser to send it would gain nothing.
    const std::string cookie = sign_in("leitor");
    httplib::Client c = http();
    auto rpc = c.Post(std::string(wire::rpc_path), {{"Cookie", cookie}},
                      wire::dump_wire(wire::make_request(1, "getObjVenda", json::array())),
                      "application/json");
    ASSERT_TRUE(rpc);
    EXPECT_EQ(rpc->status, 401);
    // The same cookie still opens the panel, which shows that the 401 above came from the path and
    // not from a dead session.
    EXPECT_EQ(get("/painel/api/sessao", cookie)->status, 200);
}

TEST_P(Panel, TheSessionCookieIsHttpOnlyStrictAndScopedAndItsTokenNeverInTheBody) {
    httplib::Client c = http();
    // Posts directly instead of through sign_in(), which would cut off the cookie's flags and drop
    // the body that are examined here.
    auto res =
        c.Post("/painel/entrar", json({{"usuario", "leitor"}, {"senha", "senha-leitor"}}).dump(),
               "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const std::string set = res->get_header_value("Set-Cookie");
    // Holds the whole name=value pair, not the bare token, hence the name's length being added in
    // the size check below.
    const std::string token = set.substr(0, set.find(';'));
    EXPECT_EQ(token.rfind("objv_painel=", 0), 0u) << set;
    // The name and '=' take 12 characters, so the pair must have at least 32: a token of 20 or
    // more.
    EXPECT_GE(token.size(), std::string("objv_painel=").size() + 20) << set;
    for (const char* flag : {"; HttpOnly", "; SameSite=Strict", "; Path=/painel"})
        EXPECT_NE(set.find(flag), std::string::npos) << flag << " in " << set;
    // A browser does not return a Secure cookie over plain HTTP, so setting the flag here would
    // break the session. The TLS test below checks the opposite case.
    EXPECT_EQ(set.find("Secure"), std::string::npos) << "plain HTTP: " << set;
    const json body = json::parse(res->body);
    EXPECT_FALSE(body.contains("token")) << res->body;
    EXPECT_EQ(body["usuario"], "leitor");
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");

    auto refused =
        c.Post("/painel/entrar", json({{"usuario", "leitor"}, {"senha", "errada"}}).dump(),
               "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    // A refused sign-in must not hand out a cookie, not even an empty one.
    EXPECT_FALSE(refused->has_header("Set-Cookie"));
    EXPECT_EQ(message_of(refused), wire::bad_credentials_message);
}

TEST_P(Panel, EveryReplyCarriesTheStrictPolicyAndDataIsNeverCached) {
    const std::string cookie = sign_in("leitor");
    struct Case {
        std::string path;
        std::string type;
        std::string cache;
    };
    // The pages and their assets are "no-cache": a browser may store them but must ask again
    // before using them. The data is "no-store", so no copy is to be kept. Statuses are not
    // compared, so the headers must hold on whatever reply a path gives.
    const Case cases[] = {{"/painel", "text/html; charset=utf-8", "no-cache"},
                          {"/painel/", "text/html; charset=utf-8", "no-cache"},
                          {"/painel/app.js", "text/javascript; charset=utf-8", "no-cache"},
                          {"/painel/painel.css", "text/css; charset=utf-8", "no-cache"},
                          {"/painel/api/sessao", "application/json", "no-store"},
                          {"/painel/api/ranking?filial=0001", "application/json", "no-store"},
                          {"/painel/api/loja?filial=0001&loja=9", "application/json", "no-store"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = get(c.path, cookie);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
                  server::panel::content_security_policy);
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache);
    }
    // The policy allows no inline script, handler or style: a page that had one would break in
    // the browser, so none is shipped.
    for (const server::panel::StaticFile& f : server::panel::static_files()) {
        if (f.name.ends_with(".html")) {
            EXPECT_EQ(inline_code(f.body), "") << f.name;
        }
    }
}

TEST_P(Panel, AForeignOriginIsRefusedAndThePanelsOwnIsTaken) {
    const json credentials = {{"usuario", "leitor"}, {"senha", "senha-leitor"}};
    // The credentials are right in each call, so the status depends on the headers alone.
    const auto post_from = [&](httplib::Headers headers) {
        return http().Post("/painel/entrar", headers, credentials.dump(), "application/json");
    };
    EXPECT_EQ(post_from({{"Origin", "http://evil.example"}})->status, 403);
    EXPECT_EQ(
        post_from({{"Origin", "http://localhost:" + std::to_string(server_->port())}})->status, 403)
        << "another site's page on the same machine";
    // A name that a hostile page got to resolve to this machine: its Host is not ours.
    EXPECT_EQ(post_from({{"Origin", "http://evil.example:" + std::to_string(server_->port())},
                         {"Host", "evil.example:" + std::to_string(server_->port())}})
                  ->status,
              403);
    EXPECT_EQ(post_from({{"Origin", origin()}})->status, 200);
    // Only the panel's own paths take their own origin.
    auto rpc = http().Post(std::string(wire::rpc_path), {{"Origin", origin()}},
                           wire::dump_wire(wire::make_request(1, "getObjVenda", json::array())),
                           "application/json");
    // The call carries no session, yet the answer is 403 and not 401: the origin is judged before
    // the sign-in.
    EXPECT_EQ(rpc->status, 403);

    const std::string cookie = sign_in("leitor");
    // Even with a live session, a read from a foreign origin is refused, and the body must not
    // give away the user's name.
    auto read = get("/painel/api/sessao", cookie, {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 403);
    EXPECT_EQ(read->body.find("leitor"), std::string::npos);
}

TEST_P(Panel, SairAndTheIdleLimitEndTheSession) {
    const std::string cookie = sign_in("leitor");
    auto out = http().Post("/painel/sair", {{"Cookie", cookie}}, "{}", "application/json");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 200);
    // Max-Age=0 makes the browser drop its cookie. The request after it sends the old cookie
    // again, to show that the session has ended on the server too and not just in the browser.
    EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(get("/painel/api/sessao", cookie)->status, 401);

    const std::string idle = sign_in("leitor");
    // 7 h 59 min after signing in the session still answers. The next step is 8 h 1 min, so the
    // last request is past the limit even when counted from this read.
    now_ += std::chrono::hours(8) - std::chrono::minutes(1);
    EXPECT_EQ(get("/painel/api/sessao", idle)->status, 200);
    now_ += std::chrono::hours(8) + std::chrono::minutes(1);
    auto expired = get("/painel/api/sessao", idle);
    EXPECT_EQ(expired->status, 401);
    EXPECT_EQ(message_of(expired), wire::session_invalid_message);
}

TEST_P(Panel, OtherSystemsReadWithABearerToken) {
    auto client = new_client();
    // The token comes from the ordinary client's sign-in, not from the panel's page, and is
    // accepted in the Authorization header without any cookie.
    ASSERT_EQ(client->sign_in("leitor", "senha-leitor").status, 200);
    auto res = http().Get("/painel/api/sessao", {{"Authorization", "Bearer " + client->token()}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json::parse(res->body)["usuario"], "leitor");
    // Read-only: nothing but GET.
    auto post = http().Post("/painel/api/sessao", {{"Authorization", "Bearer " + client->token()}},
                            "{}", "application/json");
    // The token is valid, so 405 shows that the method is what is refused.
    EXPECT_EQ(post->status, 405);
}

TEST_P(Panel, UnderTlsTheCookieIsSecure) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's key and certificate.
    const fs::path dir =
        fs::temp_directory_path() / ("objv-panel-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
                             " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                             key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    server::ServerOptions o;
    // The second server opens the fixture's database, which is where the account it signs in comes
    // from.
    o.db = db_url();
    o.init = false;
    o.sign_in = true;
    o.tls_cert = cert;
    o.tls_key = key;
    // Reads now_ at each call rather than copying it, so this server follows the fixture's clock.
    o.clock = [this] { return now_; };
    server::Server tls(o);
    httplib::SSLClient c("127.0.0.1", tls.port());
    // The certificate is self-signed, so it serves as its own authority in the client's check.
    c.set_ca_cert_path(cert.c_str());
    c.enable_server_certificate_verification(true);
    auto res =
        c.Post("/painel/entrar", json({{"usuario", "leitor"}, {"senha", "senha-leitor"}}).dump(),
               "application/json");
    // Comes after the request, since the client loads the certificate when it connects, and before
    // the assertions, since a failing ASSERT leaves the test at once and would leave the directory
    // behind.
    fs::remove_all(dir);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
}

TEST_P(Panel, TheFlagTurnsThePanelOff) {
    server::ServerOptions o;
    o.db = db_url();
    o.init = false;
    o.sign_in = true;
    // Sign-in stays on, so the 404s below come from the panel being off: a path that was merely
    // guarded would answer 401.
    o.panel = false;
    server::Server off(o);
    httplib::Client c(off.host(), off.port());
    for (const char* path : {"/painel", "/painel/app.js", "/painel/api/sessao"})
        EXPECT_EQ(c.Get(path)->status, 404) << path;
    EXPECT_EQ(c.Post("/painel/entrar", "{}", "application/json")->status, 404);
}

TEST_P(PanelFigures, AStoresDayTheMonthSoFarAndItsDays) {
    // Today is 11 March, so ten days are complete. Noon keeps the clock half a day away from
    // either change of date.
    now_ = std::chrono::sys_days(std::chrono::year(2026) / 3 / 11) + std::chrono::hours(12);
    target_march("0001", "12", 1000);
    // Nine days at 800 make 7,200, and 1,800 on the 10th brings the total to 9,000. The odd last
    // day also lets yesterday's figure be told from the others.
    for (int d = 1; d <= 10; ++d)
        put_sale("0001", "12", fmt_day(d), d == 10 ? 1800 : 800); // 9,000 of 10,000
    put_daily("0001", "12", "2026-02-27", 500);
    put_sale("0001", "12", "2026-02-27", 650);
    const std::string cookie = sign_in("leitor");

    const json s = data("/painel/api/loja?filial=0001&loja=12", cookie);
    EXPECT_EQ(s["mes"], "2026-03");
    // The whole object is compared, so today must have no "real" key at all, whereas yesterday
    // below has one.
    EXPECT_EQ(s["hoje"], json({{"data", "2026-03-11"}, {"meta", 1000.0}}));
    EXPECT_EQ(s["ontem"], json({{"data", "2026-03-10"}, {"meta", 1000.0}, {"real", 1800.0}}));
    const json& a = s["acumulado"];
    // The month's target is 31 days at 1,000; the part up to yesterday is ten of them. Today's
    // target is not in meta_ate, or a running day would pull the attainment down.
    EXPECT_EQ(a["meta"], 31000.0);
    EXPECT_EQ(a["meta_ate"], 10000.0);
    EXPECT_EQ(a["real_ate"], 9000.0);
    EXPECT_EQ(a["ate_dia"], 10);
    EXPECT_DOUBLE_EQ(a["atingimento"].get<double>(), 0.9);
    // 9,000 / 10,000 is exactly 0.9, the edge of a band: 90 % already belongs to "abaixo_100" and
    // not to "abaixo_90".
    EXPECT_EQ(a["faixa"], "abaixo_100");
    // What is sold so far plus the 21 days left at 900, the average of the first ten: 27,900.
    EXPECT_DOUBLE_EQ(a["projecao"].get<double>(), 9000 + 21 * 900);
    // The 22,000 still short of the month's 31,000, spread over 21 days: about 1,047.62 a day.
    EXPECT_DOUBLE_EQ(a["necessario_dia"].get<double>(), 22000.0 / 21);
    // Days 11 to 31, so today counts as remaining.
    EXPECT_EQ(a["dias_restantes"], 21);
    ASSERT_EQ(s["dias"].size(), 31u);
    EXPECT_EQ(s["dias"][9], json({{"data", "2026-03-10"}, {"meta", 1000.0}, {"real", 1800.0}}));
    // Index 10 is the 11th. A day without a sale is null and not 0, so it can't be taken for a day
    // that sold nothing.
    EXPECT_EQ(s["dias"][10]["real"], nullptr);

    // Another month: its own days; today and yesterday stay the server's.
    const json feb = data("/painel/api/loja?filial=0001&loja=12&mes=2026-02", cookie);
    // All 28 days are listed although only the 27th has a target and a sale. That day gives 650 /
    // 500 = 1.3.
    EXPECT_EQ(feb["dias"].size(), 28u);
    EXPECT_EQ(feb["acumulado"]["ate_dia"], 27);
    EXPECT_DOUBLE_EQ(feb["acumulado"]["atingimento"].get<double>(), 1.3);
    EXPECT_EQ(feb["acumulado"]["faixa"], "atingida");
    EXPECT_EQ(feb["hoje"]["data"], "2026-03-11");

    struct Bad {
        std::string query;
        int status;
    };
    // Malformed or missing parameters give 400, an unknown store in a permitted branch 404, and a
    // branch the user may not read 403.
    for (const Bad& b :
         {Bad{"filial=0001&loja=12&mes=2026-13", 400}, Bad{"filial=0001&loja=12&mes=03-2026", 400},
          Bad{"filial=0001", 400}, Bad{"filial=00011&loja=12", 400},
          Bad{"filial=0001&loja=99", 404}, Bad{"filial=0002&loja=12", 403}}) {
        auto res = get("/painel/api/loja?" + b.query, cookie);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, b.status) << b.query << ": " << res->body;
    }
    EXPECT_EQ(message_of(get("/painel/api/loja?filial=0002&loja=12", cookie)),
              "Usuário sem acesso à filial 0002.");
}

TEST_P(PanelFigures, ARankingIsWorstFirstWithTheBranchAsOneStoreInTotals) {
    // On 3 March two days are complete, so each store's attainment is twice its daily sales over
    // 2,000.
    now_ = std::chrono::sys_days(std::chrono::year(2026) / 3 / 3) + std::chrono::hours(12);
    // 0001: store "1" at 110 %, "12" at 80 %, "2" without targets; 0002: store "1" at 95 %.
    for (const auto& [branch, store, sold] :
         {std::tuple{"0001", "1", 1100.0}, {"0001", "12", 800.0}, {"0002", "1", 950.0}}) {
        target_march(branch, store, 1000);
        put_sale(branch, store, "2026-03-01", sold);
        put_sale(branch, store, "2026-03-02", sold);
    }
    const std::string reader = sign_in("leitor");
    const json r = data("/painel/api/ranking?filial=0001&mes=2026-03", reader);
    std::vector<std::string> order;
    std::vector<std::string> bands;
    for (const json& row : r["lojas"]) {
        order.push_back(row["filial"].get<std::string>() + "/" + row["loja"].get<std::string>());
        bands.push_back(row["faixa"]);
    }
    // 1,600 / 2,000 is 80 % and comes first, 2,200 / 2,000 is 110 %; the store without targets has
    // no percentage and goes last, in the band "sem".
    EXPECT_EQ(order, (std::vector<std::string>{"0001/12", "0001/1", "0001/2"}));
    EXPECT_EQ(bands, (std::vector<std::string>{"abaixo_90", "atingida", "sem"}));
    // The store without targets is counted among the three but adds nothing: the target is 2 x
    // 31,000 and the sales are 2,200 + 1,600 = 3,800. The attainment divides the sums, 3,800 by
    // the 4,000 due in two days, giving 95 %.
    EXPECT_EQ(r["total"]["lojas"], 3);
    EXPECT_EQ(r["total"]["meta"], 62000.0);
    EXPECT_EQ(r["total"]["real_ate"], 3800.0);
    EXPECT_DOUBLE_EQ(r["total"]["atingimento"].get<double>(), 3800.0 / 4000);

    // Without a branch: the caller's own only; an administrator's: every branch.
    EXPECT_EQ(data("/painel/api/ranking", reader)["filiais"], json({"0001"}));
    EXPECT_EQ(get("/painel/api/ranking?filial=0002", reader)->status, 403);
    const json all = data("/painel/api/ranking?mes=2026-03", sign_in("admin"));
    EXPECT_EQ(all["filiais"], json({"0001", "0002", "0003"}));
    // Five rows over three branches. Store 1 of branch 0002, at 95 %, falls between the 80 % and
    // the 110 % of branch 0001, so the order runs across branches and is not grouped by them.
    ASSERT_EQ(all["lojas"].size(), 5u);
    EXPECT_EQ(all["lojas"][1]["filial"], "0002");
    EXPECT_EQ(all["lojas"][1]["faixa"], "abaixo_100");
}

TEST_P(PanelFigures, TheMonthsOnOfferRunFromTheFirstToTheLastTarget) {
    now_ = std::chrono::sys_days(std::chrono::year(2026) / 3 / 3) + std::chrono::hours(12);
    // The last day of one month and the first of another, so a range cut short at either end would
    // lose a month. January to April have no targets of their own and are still listed, newest
    // first.
    put_daily("0001", "1", "2025-12-31", 10);
    put_daily("0001", "1", "2026-05-01", 10);
    put_daily("0002", "1", "2024-01-01", 10); // not the reader's branch
    const json m = data("/painel/api/meses", sign_in("leitor"));
    EXPECT_EQ(m["meses"], json({"2026-05", "2026-04", "2026-03", "2026-02", "2026-01", "2025-12"}));
    // The current month follows the clock, not the latest target, which is in May.
    EXPECT_EQ(m["atual"], "2026-03");
    const json s = data("/painel/api/sessao", sign_in("leitor"));
    EXPECT_EQ(s["filiais"].size(), 1u);
    EXPECT_EQ(s["filiais"][0]["codigo"], "0001");
    EXPECT_EQ(s["hoje"], "2026-03-03");
}

// The panel's own origin on a server that answers by a name of its own (not on loopback, where
// the Host check alone already turns a foreign name away): the router in-process.
TEST(PanelOrigin, OnlyThePanelsPathsTakeTheServersOwnOriginAndOnlyUnderItsNames) {
    // Without a socket the test can set Host, Origin and the TLS flag freely, including a server
    // name that need not resolve.
    server::http::Router router;
    server::http::Policy policy;
    policy.host_names = {"app1"};
    policy.own_pages = "/painel";
    router.set_policy(policy);
    const auto ok = [](const server::http::Request&, const server::http::Identity&) {
        server::http::Response res;
        res.body = "{}";
        return res;
    };
    // "/painelx" begins with the same letters as "/painel" but is another path, so a plain prefix
    // comparison would wrongly accept it. The handlers are not gated, so a 403 can't be due to a
    // missing sign-in.
    for (const char* path : {"/painel/entrar", "/painelx/entrar", "/Vnd06800.rdmObjtVenda"})
        router.add(path, {.handler = ok, .gated = false});
    struct Case {
        const char* path;
        const char* origin;
        const char* host;
        bool secure;
        int status;
    };
    // Scheme, name and port must all fit: https needs a request that came over TLS and http one
    // that did not, and port 9999 is not 8211. Letter case in the scheme and the name makes no
    // difference.
    const Case cases[] = {
        {"/painel/entrar", "http://app1:8211", "app1:8211", false, 200},
        {"/painel/entrar", "https://app1:8211", "app1:8211", true, 200},
        {"/painel/entrar", "HTTP://APP1:8211", "app1:8211", false, 200},
        // A page on a name rebound to this server: its origin is its Host, but not a name of ours.
        {"/painel/entrar", "http://evil.example:8211", "evil.example:8211", false, 403},
        {"/painel/entrar", "https://app1:8211", "app1:8211", false, 403},
        {"/painel/entrar", "http://app1:8211", "app1:8211", true, 403},
        {"/painel/entrar", "http://app1:9999", "app1:8211", false, 403},
        {"/painelx/entrar", "http://app1:8211", "app1:8211", false, 403},
        {"/Vnd06800.rdmObjtVenda", "http://app1:8211", "app1:8211", false, 403},
    };
    for (const Case& c : cases) {
        server::http::Request req;
        req.method = "POST";
        // The paths have no query, so the target and the path are the same text.
        req.target = req.path = c.path;
        req.secure = c.secure;
        req.headers = {
            {"Origin", c.origin}, {"Host", c.host}, {"Content-Type", "application/json"}};
        EXPECT_EQ(router.handle(req).status, c.status)
            << c.path << " from " << c.origin << " to " << c.host << (c.secure ? " (TLS)" : "");
    }
}

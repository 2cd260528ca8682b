// The panel's routes: its files, its sign-in and sign-out, and the four reads of its API.
#include "panel.hpp"

#include "figures.hpp"
#include "request.hpp"
#include "static_files.hpp"

#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/errors.hpp"

#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

#include <nlohmann/json.hpp>

#include <ctime>

namespace objv::server::panel {

namespace {

using std::chrono::year_month;

// Chooses by the name's ending: "painel.js" ends in ".js" and gets text/javascript. The match is
// case-sensitive, and a name with none of the four endings goes out as application/octet-stream,
// so a new kind of page file needs its own branch here.
std::string content_type_of(std::string_view name) {
    const auto ends = [&](std::string_view ext) {
        // The size test must come first: for a name shorter than the extension the unsigned
        // subtraction would wrap round and substr would throw.
        return name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
    };
    if (ends(".html"))
        return "text/html; charset=utf-8";
    if (ends(".js"))
        return "text/javascript; charset=utf-8";
    if (ends(".css"))
        return "text/css; charset=utf-8";
    if (ends(".svg"))
        return "image/svg+xml";
    return "application/octet-stream";
}

// The day of the server's clock where the server runs: the stores' day.
wire::Date local_day(const Clock& clock) {
    const std::time_t t = std::chrono::system_clock::to_time_t(clock());
    std::tm tm{};
    // localtime_r fills the caller's own tm, so requests handled at the same time do not share the
    // static buffer of localtime.
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 is January 2024.
    return wire::Date{std::chrono::year(tm.tm_year + 1900),
                      std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
                      std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
}

// Every successful read of the API ends here, marked as data because it holds a caller's figures.
http::Response json_data(const nlohmann::json& body) {
    http::Response res;
    res.body = body.dump();
    add_security_headers(res, true);
    return res;
}

// Gives refusals the same headers as the answers, so an error reply is no exception to the panel's
// policy.
http::Response failure(int status, int code, std::string_view message) {
    http::Response res = http::error_reply(status, code, message);
    add_security_headers(res, true);
    return res;
}

// Thrown by the parameter readers below and turned into a 400 by api_route, which sends its text
// to the caller as it is.
class BadParameter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A code of at most `max_chars` characters, without control characters; nullopt when absent or
// empty and not `required`.
std::optional<std::string> code_parameter(const http::Request& req, std::string_view name,
                                          std::size_t max_chars, bool required) {
    std::optional<std::string> v = query_value(req.target, name);
    // "?filial=" counts as no filial at all. When `required` is set the function either returns a
    // value or throws, which is what lets callers dereference the result without a test.
    if (!v || v->empty()) {
        if (required)
            throw BadParameter("Parâmetro obrigatório ausente: " + std::string(name) + ".");
        return std::nullopt;
    }
    if (utf8_length(*v) > max_chars || has_control_character(*v))
        throw BadParameter("Parâmetro inválido: " + std::string(name) + ".");
    return v;
}

year_month month_parameter(const http::Request& req, wire::Date today) {
    const std::optional<std::string> v = query_value(req.target, "mes");
    // Without a month the answer is for the current one: on 2024-05-17 a missing or empty "mes"
    // gives 2024-05. Text that does not parse is refused rather than replaced by this default.
    if (!v || v->empty())
        return {today.year(), today.month()};
    if (const auto m = parse_month(*v))
        return *m;
    throw BadParameter("Parâmetro inválido: mes (AAAA-MM).");
}

// The caller's branches: the one asked for (which must be the caller's), or all of them.
std::vector<std::string> branches_of(Connection& c, const Identity& who,
                                     const std::optional<std::string>& asked) {
    // The right to the branch is checked before its code is returned, so a refused branch never
    // reaches the query of figures.
    if (asked) {
        require_branch(&who, *asked);
        return {*asked};
    }
    // An administrator's branches are read from the database, not from the identity; anyone else
    // gets the list the identity carries.
    return who.role == Role::Admin ? all_branches(c) : who.branches;
}

// A read of the API: the caller is the gate's, the answer is data or a refusal of its own.
template <typename Fn> http::Route api_route(Storage& storage, Clock clock, Fn read) {
    // The handler keeps a reference to the storage, which must outlive the router, and its own
    // copies of the clock and of `read`. `gated` is left at its default, unlike the file and
    // sign-in routes, which turn it off.
    return {.handler =
                [&storage, clock, read](const http::Request& req, const http::Identity& id) {
                    if (!id.signed_in) // the gate names every caller of a gated route
                        return failure(401, wire::rpc_code::unauthorized,
                                       wire::session_invalid_message);
                    try {
                        // The day is read once per request, so the default month and the figures
                        // agree even if midnight passes while the read runs.
                        const wire::Date today = local_day(clock);
                        // The body is turned into text only after with_connection has returned, so
                        // the connection is not held for that work.
                        return json_data(storage.with_connection(
                            [&](Connection& c) { return read(c, req, *id.signed_in, today); }));
                    } catch (const BadParameter& e) {
                        // Only these three exceptions become replies here; anything else leaves
                        // the handler. NotFound and Refusal carry the same RPC code and differ in
                        // the HTTP status, 404 against 403.
                        return failure(400, -32602, e.what());
                    } catch (const NotFound& e) {
                        return failure(404, wire::rpc_code::refused, e.what());
                    } catch (const Refusal& e) {
                        return failure(403, wire::rpc_code::refused, e.what());
                    }
                },
            .method = "GET",
            .wrong_method_message = "Chamada inválida: a API do painel só lê, por GET."};
}

// Walks all of FILIAL and keeps the rows whose code is among the caller's, so the list comes out
// in code order with names, and a code in the identity that has no row in FILIAL is left out.
nlohmann::json session_reply(Connection& c, const Identity& who, wire::Date today) {
    const std::vector<std::string> mine = who.role == Role::Admin ? all_branches(c) : who.branches;
    nlohmann::json branches = nlohmann::json::array();
    c.for_each_row(
        "SELECT CDFILIAL, NMFILIAL FROM FILIAL ORDER BY CDFILIAL", Params(),
        {{"CDFILIAL", wire::FieldType::String, 4}, {"NMFILIAL", wire::FieldType::String, 30}},
        [&](const wire::Row& r) {
            // The indexes follow the field list above: 0 is the code, 1 the name. The name may be
            // null and must be tested before std::get, which would throw on a null; the page
            // receives "" instead.
            const auto& code = std::get<std::string>(r[0]);
            if (std::find(mine.begin(), mine.end(), code) != mine.end())
                branches.push_back(
                    {{"codigo", code},
                     {"nome", wire::is_null(r[1]) ? "" : std::get<std::string>(r[1])}});
        });
    return {{"usuario", who.user},
            {"perfil", std::string(role_name(who.role))},
            {"filiais", std::move(branches)},
            {"hoje", wire::format_iso_date(today)}};
}

// Builds both the cookie that opens a session and the one that ends it. A browser replaces a
// cookie only when name and path match, so the two must keep the same attributes. HttpOnly hides
// it from scripts, and SameSite=Strict keeps it off requests started by other sites.
std::string session_cookie(const http::Request& req, std::string_view token, bool end) {
    std::string c = std::string(cookie_name) + "=" + std::string(token) +
                    "; Path=" + std::string(root) + "; HttpOnly; SameSite=Strict";
    // Added only for a secure request, because a browser does not send a Secure cookie back over
    // plain HTTP and the session would be lost at once.
    if (req.secure)
        c += "; Secure";
    // Max-Age=0 tells the browser to drop the cookie immediately.
    if (end)
        c += "; Max-Age=0";
    return c;
}

void add_files(http::Router& router) {
    for (const StaticFile& f : static_files()) {
        // The handler refers to the element of static_files() itself, so that table must live as
        // long as the router. The files are not gated because the sign-in page has to load before
        // there is a session, and they can run on the I/O thread because the handler only copies
        // memory.
        http::Route route{.handler =
                              [&f](const http::Request&, const http::Identity&) {
                                  http::Response res;
                                  res.content_type = content_type_of(f.name);
                                  res.body = std::string(f.body);
                                  add_security_headers(res, false);
                                  return res;
                              },
                          .method = "GET",
                          .gated = false,
                          .on_io_thread = true};
        // The index answers at the root with and without the final slash, and is not registered
        // under its own name. Any other file sits below the root: "painel.js" is at root +
        // "/painel.js".
        if (f.name == "index.html") {
            router.add(std::string(root), route);
            router.add(std::string(root) + "/", route);
        } else {
            router.add(std::string(root) + "/" + std::string(f.name), route);
        }
    }
}

void add_sign_in(http::Router& router, Gatekeeper& gatekeeper) {
    router.add(std::string(sign_in_path),
               {.handler =
                    [&gatekeeper](const http::Request& req, const http::Identity& who) {
                        // The raw body and the caller's address go to the gatekeeper, which
                        // decides. An answer other than 200 is passed on with its status and body
                        // unchanged.
                        const HttpAnswer a = gatekeeper.sign_in(req.body, who.address);
                        http::Response res;
                        res.status = a.status;
                        res.body = a.body;
                        if (a.status == 200) {
                            // The page never sees the token: only the cookie carries it.
                            nlohmann::json reply = nlohmann::json::parse(a.body);
                            // The token has to be copied into the cookie before it is erased from
                            // the reply; the body is then written again from what is left.
                            res.headers.emplace_back(
                                "Set-Cookie",
                                session_cookie(req, reply.at("token").get<std::string>(), false));
                            reply.erase("token");
                            res.body = reply.dump();
                        }
                        add_security_headers(res, true);
                        return res;
                    },
                .gated = false,
                .max_body_bytes = Gatekeeper::max_body_bytes});
    // Sign-out is not gated, so a browser whose session has already expired can still have its
    // cookie removed.
    router.add(std::string(sign_out_path),
               {.handler =
                    [&gatekeeper](const http::Request& req, const http::Identity&) {
                        // Finds the session in the Authorization header or in the cookie, so the
                        // same route serves both kinds of caller.
                        const std::string auth = authorization_of(req);
                        gatekeeper.sign_out(auth);
                        http::Response res;
                        res.body = "{}";
                        // The cookie is ended with an empty token, whatever session the gatekeeper
                        // knew.
                        res.headers.emplace_back("Set-Cookie", session_cookie(req, "", true));
                        add_security_headers(res, true);
                        return res;
                    },
                .gated = false});
}

} // namespace

// Gives one credential text for both kinds of caller: the header as sent, or the panel's cookie
// rewritten as "Bearer " plus its token. A header that is present wins even when it is empty,
// since only its presence is tested.
std::string authorization_of(const http::Request& req) {
    if (const std::string* auth = req.header("Authorization"))
        return *auth;
    // The cookie counts only below the panel's root, so it cannot authorise the server's other
    // routes. For a root of "/painel", "/painel/x" qualifies, but "/painel" and "/painelx" do not.
    // The size test comes first because the last test reads the character just after the root.
    const bool panel_path = req.path.size() > root.size() &&
                            req.path.compare(0, root.size(), root) == 0 &&
                            req.path[root.size()] == '/';
    if (!panel_path)
        return {};
    const std::string* cookie = req.header("Cookie");
    const std::string token = cookie ? cookie_value(*cookie, cookie_name) : std::string();
    // No token gives an empty text, not a "Bearer " with nothing after it.
    return token.empty() ? std::string() : "Bearer " + token;
}

// Registers files, sign-in and reads on one router. The handlers keep references to the storage
// and the gatekeeper, so both must outlive it.
void add_routes(http::Router& router, Storage& storage, Gatekeeper& gatekeeper, Clock clock) {
    add_files(router);
    add_sign_in(router, gatekeeper);
    const std::string api(api_prefix);
    router.add(api + "sessao",
               api_route(storage, clock,
                         [](Connection& c, const http::Request&, const Identity& who,
                            wire::Date today) { return session_reply(c, who, today); }));
    router.add(
        api + "meses",
        api_route(
            storage, clock,
            [](Connection& c, const http::Request& req, const Identity& who, wire::Date today) {
                // "filial" is optional: without it the months cover all the caller's branches. The
                // current month comes from the same `today` as the rest of the request.
                return months(c, branches_of(c, who, code_parameter(req, "filial", 4, false)),
                              {today.year(), today.month()});
            }));
    router.add(api + "loja",
               api_route(storage, clock,
                         [](Connection& c, const http::Request& req, const Identity& who,
                            wire::Date today) {
                             // Both codes are required, so the dereference always has a value: a
                             // missing one has already thrown.
                             const std::string branch = *code_parameter(req, "filial", 4, true);
                             const std::string store = *code_parameter(req, "loja", 10, true);
                             // The branch is checked before the month is parsed, so a branch that
                             // is not the caller's is refused even when "mes" is malformed as
                             // well.
                             require_branch(&who, branch);
                             return store_month(c, branch, store, month_parameter(req, today),
                                                today);
                         }));
    router.add(api + "ranking", api_route(storage, clock,
                                          [](Connection& c, const http::Request& req,
                                             const Identity& who, wire::Date today) {
                                              // Both parameters are read into locals first, so a
                                              // malformed one is answered with 400 before the
                                              // branch check or any query runs. Inside the call
                                              // below, the order of evaluating arguments would not
                                              // be fixed.
                                              const auto asked =
                                                  code_parameter(req, "filial", 4, false);
                                              const year_month month = month_parameter(req, today);
                                              return ranking(c, branches_of(c, who, asked), month);
                                          }));
}

// Stands in for the panel when the server does not ask for sign-in: whoever opens the address gets
// a 404 that says why, in plain text. The reply holds no one's figures, hence `data` false.
void add_unavailable(http::Router& router) {
    const auto unavailable = [](const http::Request&, const http::Identity&) {
        http::Response res;
        res.status = 404;
        res.content_type = "text/plain; charset=utf-8";
        res.body = "Painel indisponível: este servidor não exige entrada de usuário (--sign-in).\n";
        add_security_headers(res, false);
        return res;
    };
    // The router is given each spelling separately, as with the index page; other addresses below
    // the panel get no route here.
    for (const char* path : {"/painel", "/painel/"})
        router.add(path,
                   {.handler = unavailable, .method = "GET", .gated = false, .on_io_thread = true});
}

} // namespace objv::server::panel

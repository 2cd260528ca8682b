/*
 * Turns a name and password into a session token, and later turns that token back into an Identity
 * for each call. A sign-in passes through size limits, the throttle, the user lookup and the
 * password check before a session is opened, with the cheaper refusals first. The throttle and the
 * sessions run on the same clock. Database connections are borrowed for single steps and given
 * back before the slow hash check.
 */
#include "access/gatekeeper.hpp"

#include "methods/args.hpp"
#include "access/passwords.hpp"
#include "access/users.hpp"

#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

namespace objv::server {

namespace {

// The id is null because these answers are made before any JSON-RPC request has been matched to
// one.
HttpAnswer error_answer(int status, int code, std::string_view message) {
    return {status, wire::dump_wire(wire::make_error(nullptr, code, message))};
}

// A name as the caller typed it, safe for a log line: bounded, and with no control character
// that could forge a line of its own.
std::string loggable(std::string_view text) {
    std::string out;
    for (char ch : text.substr(0, max_user_name)) {
        const auto c = static_cast<unsigned char>(ch);
        // The whole chain of tests is the condition of the ternary. Quotes and backslashes are
        // replaced too, because the log messages put the name between quotes and it could
        // otherwise appear to end early.
        out += c < 0x20 || c == 0x7F || ch == '"' || ch == '\\' ? '?' : ch;
    }
    if (text.size() > max_user_name)
        out += "...";
    return out;
}

HttpAnswer bad_credentials() {
    return error_answer(401, wire::rpc_code::refused, wire::bad_credentials_message);
}

// A missing key and a value that is not a string both give an empty text, so a body such as
// {"usuario": 5} ends as bad credentials instead of throwing from get.
std::string json_text(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The branches a signed-in user sees, with their names: its own, or all for an administrator.
nlohmann::json branch_list(Connection& c, const UserRecord& u) {
    // Both queries return the same two columns in the same order, so the loop below can read
    // either result by position.
    const wire::DataPacket rows =
        u.role == Role::Admin
            ? c.fetch_packet("SELECT CDFILIAL, NMFILIAL FROM FILIAL ORDER BY CDFILIAL", Params(),
                             {{"CDFILIAL", wire::FieldType::String, 4},
                              {"NMFILIAL", wire::FieldType::String, 30}})
            : c.fetch_packet("SELECT F.CDFILIAL, F.NMFILIAL FROM USUARIOFILIAL U"
                             " JOIN FILIAL F ON F.CDFILIAL = U.CDFILIAL"
                             " WHERE U.CDUSUARIO = :U ORDER BY F.CDFILIAL",
                             Params().text("U", u.name),
                             {{"CDFILIAL", wire::FieldType::String, 4},
                              {"NMFILIAL", wire::FieldType::String, 30}});
    nlohmann::json out = nlohmann::json::array();
    for (const wire::Row& r : rows.rows)
        out.push_back({{"codigo", std::get<std::string>(r[0])},
                       {"nome", wire::is_null(r[1]) ? "" : std::get<std::string>(r[1])}});
    return out;
}

} // namespace

std::string_view bearer_token(std::string_view authorization) {
    constexpr std::string_view scheme = "bearer ";
    // A header holding the scheme and nothing after it has no token, and the length test also
    // keeps the loop below within bounds.
    if (authorization.size() <= scheme.size())
        return {};
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(authorization[i])) != scheme[i])
            return {};
    // The result is a view into the header, so it is valid only as long as the caller's text is.
    std::string_view token = authorization.substr(scheme.size());
    while (!token.empty() && token.front() == ' ')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ')
        token.remove_suffix(1);
    return token;
}

Gatekeeper::Gatekeeper(Storage& storage, std::chrono::seconds idle, Clock clock,
                       std::shared_ptr<spdlog::logger> logger)
    : storage_(storage), clock_(clock), sessions_(idle, clock), logger_(std::move(logger)) {
    // Must happen before the first sign-in: the throttle's key function hashes with libsodium
    // without starting it.
    init_crypto();
}

HttpAnswer Gatekeeper::sign_in(std::string_view body, const std::string& client) {
    const HttpAnswer too_long = error_answer(
        400, wire::rpc_code::invalid_request,
        fmt::format("Entrada inválida: o usuário tem até {} caracteres e a senha até {}.",
                    max_user_name, max_password));
    // Comes before the parse, so an oversized body costs no JSON work and never reaches the
    // throttle.
    if (body.size() > max_body_bytes) {
        if (logger_)
            logger_->warn("entrada recusada de {}: pedido de {} bytes", client, body.size());
        return too_long;
    }
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so gets the same 400 as an array or a number.
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (!request.is_object())
        return error_answer(400, wire::rpc_code::invalid_request,
                            "Entrada inválida: esperado {\"usuario\": ..., \"senha\": ...}.");
    const std::string user = json_text(request, "usuario");
    const std::string password = json_text(request, "senha");
    // Limits are in characters, not bytes, so accented letters count once. This must stay ahead of
    // the throttle and the hash, which would otherwise process texts of any length the body
    // allows.
    if (utf8_length(user) > max_user_name || utf8_length(password) > max_password) {
        if (logger_)
            logger_->warn("entrada recusada: usuário \"{}\" de {}: usuário ou senha longos demais",
                          loggable(user), client);
        return too_long;
    }
    // The kinds "u" and "a" keep a user whose name looks like an address from sharing a counter
    // with that address.
    const FailureThrottle::Key user_key = FailureThrottle::key("u", user);
    const FailureThrottle::Key client_key = FailureThrottle::key("a", client);

    // begin counts the attempt as a failure at once, for both keys, so parallel guesses cannot all
    // slip in before the first one is judged. When it asks for a wait it counts nothing, so
    // retrying early does not lengthen the wait. The wait starts at one second and doubles with
    // each further failure up to a maximum.
    const FailureThrottle::Attempt attempt = throttle_.begin({user_key, client_key}, clock_());
    if (attempt.wait.count() > 0) {
        if (logger_)
            logger_->warn(
                "entrada adiada: usuário \"{}\" de {}: muitas tentativas (espera de {} s)",
                loggable(user), client, attempt.wait.count());
        return error_answer(
            429, wire::rpc_code::refused,
            fmt::format("Muitas tentativas de entrada; tente de novo em {} segundos.",
                        attempt.wait.count()));
    }

    // The hash is checked with no database connection held: it takes tens of milliseconds.
    const std::optional<UserRecord> u =
        user.empty() ? std::nullopt
                     : storage_.with_connection([&](Connection& c) { return find_user(c, user); });
    bool ok = false;
    // The password is verified before the active flag is looked at, so a disabled account takes as
    // long as an enabled one; an unknown user spends the same effort in verify_nothing.
    if (u)
        ok = verify_password(password, u->password_hash) && u->active;
    else
        verify_nothing(password);
    if (!ok) {
        // Already counted when the attempt began.
        if (logger_)
            logger_->warn("entrada recusada: usuário \"{}\" de {}: {}", loggable(user), client,
                          !u ? "usuário desconhecido"
                             : (u->active ? "senha errada" : "usuário desativado"));
        // Unknown user, wrong password and disabled account get the same answer; only the log
        // tells them apart.
        return bad_credentials();
    }
    // Clears the user's counter but only takes this attempt back from the address: an address at 3
    // failures goes to 4 in begin and returns to 3 here. Signing in to one account therefore does
    // not wipe out failures against others.
    throttle_.succeeded(attempt, user_key);
    if (logger_)
        logger_->info("entrada: usuário {} de {}", u->name, client);
    return storage_.with_connection([&](Connection& c) -> HttpAnswer {
        // The session is opened under the stored name, not the typed one. The reply is the only
        // place where the token itself leaves the server.
        const std::string token = sessions_.open(c, u->name);
        nlohmann::json reply = {{"token", token},
                                {"usuario", u->name},
                                {"perfil", std::string(role_name(u->role))},
                                {"ocioso_segundos", sessions_.idle().count()},
                                {"filiais", branch_list(c, *u)}};
        return {200, reply.dump()};
    });
}

HttpAnswer Gatekeeper::sign_out(std::string_view authorization) {
    const std::string_view token = bearer_token(authorization);
    if (!token.empty())
        storage_.with_connection([&](Connection& c) { sessions_.close(c, token); });
    // A missing or unknown token gets the same 200, so signing out twice is harmless.
    return {200, "{}"};
}

Gatekeeper::Admission Gatekeeper::admit(std::string_view authorization) {
    const std::string_view token = bearer_token(authorization);
    std::optional<Identity> who;
    if (!token.empty())
        who = storage_.with_connection([&](Connection& c) { return sessions_.find(c, token); });
    // On success the refusal is left at its defaults, status 200 and no body, so callers must test
    // who before using it.
    if (who)
        return {std::move(who), {}};
    return {std::nullopt,
            error_answer(401, wire::rpc_code::unauthorized, wire::session_invalid_message)};
}

} // namespace objv::server

// TNetConnection: JSON-RPC 2.0 over HTTP POST /<ServerName> on one keep-alive connection.
// Transport failures come back as failed results with a text for the person, like refusals.
#include "objv/host/connection.hpp"

#include "call_args.hpp"
#include "http_client.hpp"
#include "tcp_probe.hpp"

#include "objv/host/sign_in.hpp"
#include "objv/toolkit/errors.hpp"
#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

#include <httplib.h>

#include <algorithm>

namespace objv::host {

// Open creates the client and sets connected; Close undoes both, so the client exists while
// connected is true. next_id is not reset by Close, so request ids keep rising across
// reconnections.
struct TNetConnection::Impl {
    std::unique_ptr<httplib::Client> client;
    bool connected = false;
    int next_id = 1;
};

namespace {
RawResult failure(std::string text) {
    RawResult r;
    r.ok = false;
    r.error = std::move(text);
    return r;
}
} // namespace

// Returned by reference to one static object, so a change made through it applies to the calls of
// every connection.
CallHooks& call_hooks() {
    static CallHooks hooks;
    return hooks;
}

// on_call sees each call, even one that intercept then answers. An intercepted call never reaches
// send: no connection is opened and no request id is used.
RawResult AppServer::call(const std::string& method, std::vector<ServerArg> args) {
    auto& hooks = call_hooks();
    if (hooks.on_call)
        hooks.on_call(method, args);
    if (hooks.intercept)
        if (auto answer = hooks.intercept(method, args))
            return *answer;
    return conn_.send(method, args);
}

TNetConnection::TNetConnection(tk::Form* f, std::string name, tk::Control* parent)
    : tk::Component(f, std::move(name), parent), impl_(std::make_unique<Impl>()), server_(*this) {}

// Defined here because the unique_ptr needs the complete Impl to destroy it, and Impl is complete
// only in this file.
TNetConnection::~TNetConnection() = default;

void TNetConnection::Open() {
    if (impl_->connected)
        return;
    if (BeforeConnect)
        BeforeConnect(*this);
    // Built after BeforeConnect, which may still change Host and Port.
    const std::string where = Host + ":" + std::to_string(Port);
    std::string error;
    // An invalid address is refused before the probe runs. The probe waits between 1 and 10
    // seconds: a TimeoutSeconds of 30 gives 10000 ms, and 0 gives 1000 ms. The client below gets
    // the full value.
    if (Host.empty() || Port <= 0 || Port > 65535)
        error = "Servidor de aplicação não configurado (" + where + ").";
    else if (!detail::tcp_reachable(Host, Port, std::clamp(TimeoutSeconds, 1, 10) * 1000))
        error = "Não foi possível conectar ao servidor de aplicação (" + where + ").";
    if (!error.empty()) {
        // Stored before the throw, so the text stays available whether or not ThrowException is
        // set.
        last_error_ = error;
        if (ThrowException)
            throw tk::Error(error);
        return;
    }
    impl_->client = detail::make_http_client(Host, Port, TimeoutSeconds);
    impl_->connected = true;
    last_error_.clear();
    ++open_count_;
}

void TNetConnection::Close() {
    if (impl_->client)
        impl_->client->stop();
    impl_->client.reset();
    impl_->connected = false;
}

bool TNetConnection::Connected() const {
    return impl_->connected;
}

RawResult TNetConnection::send(const std::string& method, const std::vector<ServerArg>& args) {
    if (!impl_->connected) {
        // As the server object of a closed connection does: connect first.
        bool raise = ThrowException;
        // Open must not raise here, because send reports failures through its result. The catch
        // covers what BeforeConnect may throw, and the screen's own setting is put back before
        // either way out.
        ThrowException = false;
        try {
            Open();
        } catch (const std::exception& e) {
            last_error_ = e.what();
        }
        ThrowException = raise;
        if (!impl_->connected)
            return failure(last_error_);
    }
    const std::string where = Host + ":" + std::to_string(Port);
    // Built once, so a call repeated after signing in carries the same id and arguments.
    auto body =
        wire::dump_wire(wire::make_request(impl_->next_id++, method, detail::args_to_json(args)));
    // Reads the token on each run, so the repeat sends the one the sign-in has just obtained.
    auto post = [&] {
        httplib::Headers headers;
        if (const std::string& token = server_sign_in().token(); !token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return impl_->client->Post("/" + ServerName, headers, body,
                                   std::string(wire::json_content_type));
    };
    auto res = post();
    // No session, or it expired: the person signs in (again) and the same call goes once more.
    if (res && res->status == 401) {
        // Status 401 alone does not ask the person: the body must also carry the unauthorized
        // code. The call is repeated once at most; a second refusal is handled below like any
        // other error.
        const auto refusal = wire::parse_response_body(res->body);
        if (!refusal.ok() && refusal.error->code == wire::rpc_code::unauthorized &&
            server_sign_in().sign_in_interactively(refusal.error->message))
            res = post();
    }
    // No HTTP response arrived at all; error statuses such as 500 do arrive and are handled
    // further down.
    if (!res) {
        switch (res.error()) {
        case httplib::Error::Connection:
        case httplib::Error::ConnectionTimeout:
            return failure("Não foi possível conectar ao servidor de aplicação (" + where + ").");
        case httplib::Error::Read:
            return failure("O servidor de aplicação (" + where + ") não respondeu a " + method +
                           ".");
        default:
            return failure("Falha na comunicação com o servidor de aplicação (" + where +
                           "): " + httplib::to_string(res.error()) + ".");
        }
    }
    auto response = wire::parse_response_body(res->body);
    if (!response.ok()) {
        const auto& err = *response.error;
        // With an unreadable body, the HTTP status tells the person more than the parse error. A
        // readable refusal keeps the server's own message, whatever the status.
        bool unreadable =
            err.code == wire::rpc_code::parse_error || err.code == wire::rpc_code::invalid_request;
        if (unreadable && res->status != 200)
            return failure("O servidor de aplicação (" + where + ") respondeu com o código HTTP " +
                           std::to_string(res->status) + " a /" + ServerName + ".");
        return failure(err.message);
    }
    RawResult result;
    result.ok = true;
    // Only an object with "fields" is decoded as a packet. Any other result still counts as
    // success and leaves the packet at its default.
    if (response.result.is_object() && response.result.contains("fields")) {
        try {
            result.packet = wire::packet_from_json(response.result);
        } catch (const wire::WireError& e) {
            // The decoder's own words are for support staff; the person gets what happened.
            return failure("O servidor de aplicação (" + where + ") respondeu a " + method +
                           " com dados que esta versão não lê (" + e.what() +
                           "). Verifique se servidor e estação são da mesma versão.");
        }
    }
    return result;
}

} // namespace objv::host

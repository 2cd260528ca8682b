/*
 * Signs a person in to the application server over HTTP and narrows the shell to the branches that
 * person may use. A successful sign_in stores the token and the profile and adjusts the shared
 * shell_config, after saving its earlier branch settings; sign_out puts those settings back. The
 * free functions at the end read the profile of the one server_sign_in instance. For the branch
 * checks, having no profile means no limit.
 */
#include "objv/host/sign_in.hpp"

#include "http_client.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/toolkit/record_set.hpp"
#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

#include <nlohmann/json.hpp>

namespace objv::host {

namespace {

constexpr int sign_in_timeout_seconds = 30;

// Made anew for each request, so a host or port changed in the configuration counts from the next
// request on.
std::unique_ptr<httplib::Client> client_for_server() {
    const ShellConfig& c = shell_config();
    return detail::make_http_client(c.server_host, c.server_port, sign_in_timeout_seconds);
}

// Prefers the message the server put in its error body; a body without one gives a general text
// with the HTTP status.
std::string error_text(const std::string& body, int status) {
    const wire::RpcResponse r = wire::parse_response_body(body);
    if (!r.ok() && !r.error->message.empty())
        return r.error->message;
    return "O servidor de aplicação recusou a entrada (código HTTP " + std::to_string(status) +
           ").";
}

// A branch already configured wins over the profile's first one. single_branch is raised here but
// not lowered, so undoing it is left to sign_out. A "leitura" user with one branch gets it set; an
// "administrador" with one branch does not.
void apply_profile(const SignInProfile& p) {
    ShellConfig& c = shell_config();
    if (c.branch_code.empty() && !p.branches.empty()) {
        c.branch_code = p.branches.front().first;
        c.branch_name = p.branches.front().second;
    }
    if (p.role != "administrador" && p.branches.size() == 1)
        c.single_branch = true;
}

} // namespace

ServerSignIn& server_sign_in() {
    static ServerSignIn s;
    return s;
}

// Returns an empty text on success and otherwise the message to show, which sign_in_interactively
// relies on.
std::string ServerSignIn::sign_in(const Credentials& credentials) {
    auto client = client_for_server();
    const nlohmann::json body = {{"usuario", credentials.user}, {"senha", credentials.password}};
    auto res = client->Post(std::string(wire::login_path), body.dump(),
                            std::string(wire::json_content_type));
    // A false result means no HTTP answer arrived at all; a refusal by the server is handled by
    // the status test below.
    if (!res)
        return "Não foi possível conectar ao servidor de aplicação (" + shell_config().server_host +
               ":" + std::to_string(shell_config().server_port) +
               "): " + httplib::to_string(res.error()) + ".";
    if (res->status != 200)
        return error_text(res->body, res->status);
    try {
        // parse, at and get throw on a malformed reply or a missing key. The members are assigned
        // after every key has been read, so a bad reply leaves an earlier sign-in as it was.
        const nlohmann::json reply = nlohmann::json::parse(res->body);
        SignInProfile p;
        p.user = reply.at("usuario").get<std::string>();
        p.role = reply.at("perfil").get<std::string>();
        for (const auto& b : reply.at("filiais"))
            p.branches.emplace_back(b.at("codigo").get<std::string>(),
                                    b.at("nome").get<std::string>());
        token_ = reply.at("token").get<std::string>();
        const ShellConfig& c = shell_config();
        // Saved before apply_profile changes it, and only once: a second sign-in without a
        // sign_out must not save the first profile's settings as the configured ones.
        if (!configured_)
            configured_ = Configured{c.branch_code, c.branch_name, c.single_branch};
        apply_profile(p);
        profile_ = std::move(p);
    } catch (const nlohmann::json::exception&) {
        return "O servidor de aplicação respondeu à entrada de forma inesperada.";
    }
    return "";
}

// Each failure text becomes the reason handed to the next ask. No answer from ask, or no ask set,
// ends with false.
bool ServerSignIn::sign_in_interactively(std::string reason) {
    while (ask) {
        std::optional<Credentials> c = ask(reason);
        if (!c)
            return false;
        reason = sign_in(*c);
        if (reason.empty())
            return true;
    }
    return false;
}

// Posts an empty object to see whether the login path exists: 404 means it does not, any other
// status means it does. An unreachable server also gives false.
bool ServerSignIn::required() {
    auto client = client_for_server();
    auto res =
        client->Post(std::string(wire::login_path), "{}", std::string(wire::json_content_type));
    return res && res->status != 404;
}

void ServerSignIn::sign_out() {
    if (token_.empty())
        return;
    auto client = client_for_server();
    // The result is ignored, so the local sign-in ends even when the server cannot be reached. The
    // token is sent before it is cleared.
    client->Post(std::string(wire::logout_path), {{"Authorization", "Bearer " + token_}}, "",
                 std::string(wire::json_content_type));
    token_.clear();
    profile_.reset();
    if (configured_) {
        ShellConfig& c = shell_config();
        c.branch_code = std::move(configured_->branch_code);
        c.branch_name = std::move(configured_->branch_name);
        c.single_branch = configured_->single_branch;
        configured_.reset();
    }
}

bool signed_in_reader() {
    const auto& p = server_sign_in().profile();
    return p && p->role == "leitura";
}

bool signed_in_one_branch() {
    const auto& p = server_sign_in().profile();
    return p && p->role != "administrador" && p->branches.size() == 1;
}

bool user_has_branch(std::string_view branch) {
    const auto& p = server_sign_in().profile();
    if (!p || p->role == "administrador")
        return true;
    for (const auto& [code, name] : p->branches)
        if (code == branch)
            return true;
    return false;
}

void keep_user_branches(tk::RecordSet& rows) {
    const auto& p = server_sign_in().profile();
    if (!p || p->role == "administrador" || !rows.active())
        return;
    wire::DataPacket packet = rows.to_packet();
    const int at = packet.field_index("CDFILIAL");
    if (at < 0)
        return;
    // erase_if returns the number of rows removed, so the set is reloaded only when something was
    // taken out. A row whose code is null or not a text is removed too.
    const auto kept = std::erase_if(packet.rows, [at](const wire::Row& r) {
        const auto* code = std::get_if<std::string>(&r[static_cast<std::size_t>(at)]);
        return !code || !user_has_branch(*code);
    });
    if (kept > 0)
        rows.load(packet);
}

} // namespace objv::host

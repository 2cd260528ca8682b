// Signing in to an application server that requires it (objv/wire/sign_in.hpp).
//
// One session per process, like the shell's configuration: every server connection sends its
// token, and a connection whose call is refused for want of a session asks the person (through
// `ask`) and repeats the call once signed in. The embedded server needs none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace objv::tk {
class RecordSet;
}

namespace objv::host {

struct Credentials {
    std::string user;
    std::string password;
};

// What the server says about the signed-in user.
struct SignInProfile {
    std::string user;
    std::string role;                                          // "leitura", "planejador", ...
    std::vector<std::pair<std::string, std::string>> branches; // code, name
};

class ServerSignIn {
public:
    // The person's credentials; nullopt when the person gives up. `reason` is the text to show
    // with the question ("" the first time, then why the last attempt failed).
    std::function<std::optional<Credentials>(const std::string& reason)> ask;

    // Signs in at the configured server (shell_config()). Returns "" on success, else the text
    // for the person. On success keeps the token and applies the profile: the current branch
    // and its name when the configuration has none, and single-branch mode when the user has
    // exactly one branch.
    std::string sign_in(const Credentials& credentials);
    // Asks (`ask`) and signs in until it works or the person gives up; true when signed in.
    bool sign_in_interactively(std::string reason);
    // Whether the configured server requires sign-in: a server without it has no login path.
    bool required();
    // Ends the session on the server (if any) and forgets it, with what its profile changed in
    // the configuration (the branch, single-branch mode), so that the next user starts from
    // the shell's own configuration.
    void sign_out();

    const std::string& token() const { return token_; }
    const std::optional<SignInProfile>& profile() const { return profile_; }

private:
    struct Configured {
        std::string branch_code, branch_name;
        bool single_branch = false;
    };
    std::string token_;
    std::optional<SignInProfile> profile_;
    std::optional<Configured> configured_; // before the profile was applied
};

ServerSignIn& server_sign_in();

// The signed-in user as the screens see it. Without sign-in (the embedded server, a server
// that needs none) every answer is the unrestricted one, so that no screen changes there.
//
// signed_in_reader() — A reader ("leitura"): the screens offer no insert or delete command.
bool signed_in_reader();
// signed_in_one_branch() — A user of exactly one branch who is no administrator: the screens
// lock their branch fields on it, as on a shell that works for one branch.
bool signed_in_one_branch();
// user_has_branch() — Whether the branch is one of the signed-in user's (every branch without
// sign-in; an administrator's profile lists every branch).
bool user_has_branch(std::string_view branch);
// keep_user_branches() — Drops from a lookup's rows (a record set with a CDFILIAL field) the
// branches that are not the user's; does nothing without sign-in or without that field.
void keep_user_branches(tk::RecordSet& rows);

} // namespace objv::host

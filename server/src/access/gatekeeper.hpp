// Sign-in for the HTTP layer: the login and logout endpoints and the check in front of every
// JSON-RPC call. The HTTP layer calls these three and knows nothing else of users or sessions.
//
// The wire side (paths, bodies, statuses, messages) is in objv/wire/sign_in.hpp.
#pragma once

#include "methods/identity.hpp"
#include "access/sessions.hpp"
#include "storage/storage.hpp"
#include "access/throttle.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace spdlog {
class logger;
}

namespace objv::server {

// A complete HTTP answer: status and JSON body.
struct HttpAnswer {
    int status = 200;
    std::string body;
};

class Gatekeeper {
public:
    // A sign-in body holds a name and a password of bounded length (users.hpp); JSON escapes
    // may take six bytes per character. Anything larger is refused unread.
    static constexpr std::size_t max_body_bytes = 16 * 1024;

    // `idle`: the idle limit of the sessions this server opens. `logger` (may be null) gets a
    // line for every sign-in, refused or not.
    Gatekeeper(Storage& storage, std::chrono::seconds idle, Clock clock,
               std::shared_ptr<spdlog::logger> logger);

    // POST login_path. `client` is the client's address (see client_address.hpp), for the
    // throttle and the log.
    HttpAnswer sign_in(std::string_view body, const std::string& client);
    // POST logout_path with the session's Authorization header.
    HttpAnswer sign_out(std::string_view authorization);

    // Before a JSON-RPC call: the caller's identity, or the 401 answer to send instead.
    struct Admission {
        std::optional<Identity> who;
        HttpAnswer refusal;
    };
    Admission admit(std::string_view authorization);

    const Clock& clock() const { return clock_; }

private:
    Storage& storage_;
    Clock clock_;
    Sessions sessions_;
    FailureThrottle throttle_;
    std::shared_ptr<spdlog::logger> logger_;
};

// The token of "Bearer TOKEN" (the scheme in any case), or empty.
std::string_view bearer_token(std::string_view authorization);

} // namespace objv::server

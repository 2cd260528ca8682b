// Sessions of signed-in users, kept in the database (SESSAOUSUARIO) so that every server on the
// same database accepts them. Only a digest of each token is stored.
//
// Each session keeps the idle limit of the server that opened it: servers on one database may
// be started with different limits, and none ends the sessions another one opened before
// their own limit is reached. A session opened before sessions kept their limit has none, and
// lives by the limit of the server that reads it.
#pragma once

#include "storage/connection.hpp"
#include "methods/identity.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace objv::server {

class Sessions {
public:
    // The sessions opened here end when not used for `idle`.
    Sessions(std::chrono::seconds idle, Clock clock);

    // The longest idle limit a server may be given: a session without a limit of its own that
    // was not used for this long is removed by any server.
    static constexpr std::chrono::seconds longest_idle{std::chrono::hours(24 * 30)};

    // A new session for an existing, active user: returns its token.
    std::string open(Connection& c, const std::string& user);
    // The identity behind a live token (its last use is recorded, to the minute); nullopt for
    // an unknown or expired token, or a disabled user. An expired session is removed.
    std::optional<Identity> find(Connection& c, std::string_view token);
    // Ends the session of the token, if any.
    void close(Connection& c, std::string_view token);

    std::chrono::seconds idle() const { return idle_; }

private:
    long long now() const;

    std::chrono::seconds idle_;
    Clock clock_;
};

} // namespace objv::server

// The database behind the server: a pool of ready sessions on one URL.
#pragma once

#include "objv/server/database.hpp"

#include <soci/soci.h>

#include <cstddef>
#include <string>

namespace objv::server {

class Storage {
public:
    // Opens `connections` sessions (at least one) with the settings of open_session. Throws
    // soci::soci_error or std::invalid_argument.
    Storage(const std::string& url, std::size_t connections);

    Dialect dialect() const { return dialect_; }

    // Leases a session for the duration of `fn(soci::session&)`; waits while all are in use. A
    // session whose connection broke is reopened for the next caller.
    template <typename Fn> decltype(auto) with_session(Fn&& fn) {
        soci::session sql(pool_);
        try {
            return fn(sql);
        } catch (const soci::soci_error& e) {
            if (e.get_error_category() == soci::soci_error::connection_error)
                reconnect(sql);
            throw;
        }
    }

private:
    void reconnect(soci::session& sql) noexcept;

    std::string url_;
    Dialect dialect_;
    soci::connection_pool pool_;
};

} // namespace objv::server

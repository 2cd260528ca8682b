// A PostgreSQL database of its own for a benchmark run, on the cluster the run is given.
#pragma once

#include "objv/server/database.hpp"

#include <string>
#include <unistd.h>

namespace objv::bench {

// A database made for this run on the PostgreSQL cluster of `admin_url`, dropped at the end.
class PgDatabase {
public:
    PgDatabase(const std::string& admin_url, const std::string& prefix) : admin_(admin_url) {
        name_ = prefix + "_" + std::to_string(::getpid());
        *objv::server::open_session(admin_) << "CREATE DATABASE " + name_;
        auto slash = admin_.find('/', admin_.find("://") + 3);
        url_ = admin_.substr(0, slash) + "/" + name_;
    }
    ~PgDatabase() {
        try {
            *objv::server::open_session(admin_)
                << "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)";
        } catch (const std::exception&) {
            // Left behind: it is named after the process id and can be dropped by hand.
        }
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    const std::string& url() const { return url_; }

private:
    std::string admin_, name_, url_;
};

} // namespace objv::bench

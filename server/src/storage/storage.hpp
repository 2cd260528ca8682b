// The database behind the server: a pool of ready connections on one URL.
#pragma once

#include "storage/connection.hpp"
#include "storage/group_commit.hpp"
#include "storage/wal_checkpointer.hpp"

#include "objv/server/database.hpp"

#include <soci/soci.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace objv::server {

class Storage {
public:
    // Opens `connections` sessions (at least one) with the settings of open_session, `sync` on
    // SQLite; a session reopened later gets the same. Throws soci::soci_error or
    // std::invalid_argument.
    Storage(const std::string& url, std::size_t connections, SqliteSync sync = SqliteSync::Normal);
    ~Storage();

    const Engine& engine() const { return engine_; }

    // Leases a connection for the duration of `fn(Connection&)`; waits while all are in use. A
    // connection that broke is reopened for the next caller.
    template <typename Fn> decltype(auto) with_connection(Fn&& fn) {
        Lease lease(*this);
        try {
            return fn(*connections_[lease.pos]);
        } catch (const soci::soci_error& e) {
            if (e.get_error_category() == soci::soci_error::connection_error)
                reconnect(lease.pos);
            throw;
        }
    }

    // Runs `change(Connection&)` as one all-or-nothing write, and returns when it is committed;
    // what the change throws comes back here, with nothing of it written. On SQLite the writers
    // waiting for the write lock at the same moment share one transaction (see GroupCommit),
    // each change in a savepoint of its own, on one connection kept for them: SQLite has one
    // writer at a time anyway, and a connection that wrote the last transaction itself keeps
    // its cache of the database's pages and its prepared statements, where one that another
    // connection wrote after drops its cache and reads the pages again; on PostgreSQL, which runs
    // writers side by side, each change is a transaction of its own, and a change of one statement
    // (`single`) runs as that statement alone, which the database makes all-or-nothing by itself,
    // sparing the BEGIN and COMMIT round trips. Every statement of the change is in the same
    // transaction, so a step that belongs with the change (such as a row that records it) goes
    // inside `change`, which is then no longer `single`.
    enum class Statements { Single, Many };
    void write(const GroupCommit::Change& change, Statements statements);

private:
    struct Lease {
        explicit Lease(Storage& s) : storage(s), pos(s.pool_.lease()) {}
        ~Lease() { storage.pool_.give_back(pos); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Storage& storage;
        std::size_t pos;
    };

    void reconnect(std::size_t pos) noexcept;

    void open(std::size_t pos);

    std::string url_;
    const Engine& engine_;
    SqliteSync sync_;
    std::mutex writers_; // SQLite only: see WriteTransaction; the checkpointer holds it too
    // SQLite only; declared before the sessions, so that it outlives the sessions it watches.
    std::unique_ptr<WalCheckpointer> checkpointer_;
    soci::connection_pool pool_;
    GroupCommit group_; // SQLite only
    std::vector<std::unique_ptr<Connection>> connections_;
    // SQLite only: the connection every group of changes is written on (see write).
    soci::session writer_session_;
    std::unique_ptr<Connection> writer_;
};

} // namespace objv::server

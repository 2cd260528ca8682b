#include "storage/storage.hpp"

#include <algorithm>

namespace objv::server {

namespace {

// Opens a session of the pool, set up for the server's statements by its engine.
void open_pooled(soci::session& sql, const std::string& url, const Engine& engine,
                 SqliteSync sync) {
    open_session(sql, url, sync);
    engine.set_up_pooled(sql);
}

} // namespace

Storage::Storage(const std::string& url, std::size_t connections, SqliteSync sync)
    : url_(url), engine_(engine_of_url(url)), sync_(sync),
      pool_(std::max<std::size_t>(connections, 1)) {
    const std::size_t n = std::max<std::size_t>(connections, 1);
    for (std::size_t i = 0; i < n; ++i) {
        open(i);
        connections_.push_back(std::make_unique<Connection>(
            pool_.at(i), engine_, engine_.one_writer_at_a_time() ? &writers_ : nullptr));
    }
    if (engine_.one_writer_at_a_time()) {
        open_pooled(writer_session_, url_, engine_, sync_);
        checkpointer_->watch(writer_session_);
        writer_ = std::make_unique<Connection>(writer_session_, engine_, &writers_);
    }
}

// The prepared statements go before the sessions they were prepared on.
Storage::~Storage() {
    writer_.reset();
    connections_.clear();
}

void Storage::open(std::size_t pos) {
    open_pooled(pool_.at(pos), url_, engine_, sync_);
    if (!engine_.one_writer_at_a_time())
        return;
    // Opened after the first session, which switches the file to WAL.
    if (!checkpointer_)
        checkpointer_ = std::make_unique<WalCheckpointer>(url_, writers_);
    checkpointer_->watch(pool_.at(pos));
}

void Storage::write(const GroupCommit::Change& change, Statements statements) {
    if (writer_) {
        // No connection of the pool is leased: the group is written on the writer's, whoever
        // leads it. (An SQLite session does not break as a network one does: nothing to reopen.)
        group_.run(*writer_, change);
        return;
    }
    with_connection([&](Connection& c) {
        if (statements == Statements::Single) {
            change(c);
            return;
        }
        WriteTransaction tx(c);
        change(c);
        tx.commit();
    });
}

void Storage::reconnect(std::size_t pos) noexcept {
    connections_[pos]->forget_statements();
    try {
        pool_.at(pos).close();
        open(pos);
    } catch (...) {
        // Still unreachable: the next call reports the failure and tries again.
    }
}

} // namespace objv::server

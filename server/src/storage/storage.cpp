#include "storage/storage.hpp"

#include <algorithm>

namespace objv::server {

namespace {

// Opens a pooled session. On PostgreSQL its statements keep their generic plan: every text of
// the server is a constant with its values bound, whose best plan (a key or range lookup) does
// not depend on the values, while a custom plan is a planning on every execution, whose cost
// grows with the table (the planner probes the index for the range's ends). The shells' own
// sessions keep the default: their texts search with patterns, which a generic plan would
// serve worse.
void open_pooled(soci::session& sql, const std::string& url, Dialect dialect, SqliteSync sync) {
    open_session(sql, url, sync);
    if (dialect == Dialect::PostgreSQL)
        sql << "SET plan_cache_mode = force_generic_plan";
    // On Firebird the transaction open_session starts for statements through SOCI would stay
    // open, idle, for the connection's life: the pool's statements run in transactions of their
    // own (firebird_connection.hpp), and the few that go through SOCI (the schema step, the
    // seeds) commit by themselves.
    if (dialect == Dialect::InterBase)
        sql.commit();
}

} // namespace

Storage::Storage(const std::string& url, std::size_t connections, SqliteSync sync)
    : url_(url), dialect_(parse_database_url(url).dialect), sync_(sync),
      pool_(std::max<std::size_t>(connections, 1)) {
    const std::size_t n = std::max<std::size_t>(connections, 1);
    for (std::size_t i = 0; i < n; ++i) {
        open(i);
        connections_.push_back(std::make_unique<Connection>(
            pool_.at(i), dialect_, dialect_ == Dialect::SQLite ? &writers_ : nullptr));
    }
    if (dialect_ == Dialect::SQLite) {
        open_pooled(writer_session_, url_, dialect_, sync_);
        checkpointer_->watch(writer_session_);
        writer_ = std::make_unique<Connection>(writer_session_, dialect_, &writers_);
    }
}

// The prepared statements go before the sessions they were prepared on.
Storage::~Storage() {
    writer_.reset();
    connections_.clear();
}

void Storage::open(std::size_t pos) {
    open_pooled(pool_.at(pos), url_, dialect_, sync_);
    if (dialect_ != Dialect::SQLite)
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

// A database connection that prepares each query text once.
//
// Preparing a statement costs as much as running one of the small queries of a call, and on
// PostgreSQL it is a round trip of its own; the texts of this folder are a few dozen constants,
// so each connection keeps the statements it has prepared, with their bound storage, in the
// statements of its engine (engine.hpp).
#pragma once

#include "objv/server/database.hpp"
#include "objv/wire/packet.hpp"
#include "storage/engine.hpp"
#include "storage/row_view.hpp"
#include "storage/sql.hpp"

#include <soci/soci.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

class Connection {
public:
    // `writers`, when given, is held by every WriteTransaction on this connection (see there).
    Connection(soci::session& sql, const Engine& engine, std::mutex* writers = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    soci::session& sql() { return sql_; }
    const Engine& engine() const { return engine_; }
    std::mutex* writers() const { return writers_; }

    // Runs a query and returns its rows as a packet of `fields`, read column by column in
    // order: texts and dates into String and Date fields, numbers into Float and Integer ones.
    wire::DataPacket fetch_packet(const std::string& query, const Params& params,
                                  const std::vector<wire::FieldDef>& fields);
    // The same, handing each row to `fn` as it is read instead of collecting them: the row is
    // one object refilled for every row, valid during the call only.
    void for_each_row(const std::string& query, const Params& params,
                      const std::vector<wire::FieldDef>& fields,
                      const std::function<void(const wire::Row&)>& fn);
    // The same again, reading each row in place: nothing is copied but what `fn` takes. For
    // the replies written row by row as read (wire::PacketReplyWriter).
    void scan(const std::string& query, const Params& params,
              const std::vector<wire::FieldDef>& fields,
              const std::function<void(const RowView&)>& fn);
    // Runs a statement; returns the number of rows it changed.
    long long execute(const std::string& query, const Params& params);
    // Runs a query whose first column of the first row is an integer (0 for no row or null).
    long long fetch_count(const std::string& query, const Params& params);
    // Runs a statement without values, such as BEGIN or COMMIT, prepared once like the others.
    void command(const std::string& text);

    // Drops every prepared statement, as after the connection was reopened.
    void forget_statements();

private:
    soci::session& sql_;
    const Engine& engine_;
    std::mutex* writers_;
    std::unique_ptr<EngineStatements> statements_;
};

// A writing transaction that rolls back unless committed.
//
// SQLite has one writer at a time. On SQLite the transaction takes the write lock at BEGIN
// (BEGIN IMMEDIATE): one that reads first and upgrades later can fail at once with SQLITE_BUSY
// instead of waiting. Writers of this process also queue on the connection's writer mutex, so
// that they wait their turn instead of sleeping in SQLite's busy handler; the busy timeout is
// left for writers in other processes.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& c);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    std::unique_lock<std::mutex> turn_;
    Connection& c_;
    bool open_ = true;
};

// lock_daily_targets() — Makes the check and the write of a set-based change of daily targets (a
// transfer, a plan) one unit; call it first inside the WriteTransaction. Without it two transfers
// into overlapping periods can each find its own period empty and each copy a day into the
// other's. SQLite's write transaction holds the database's write lock from its BEGIN already. On
// PostgreSQL a mode that excludes every writer of the table, itself included, and no reader:
// inserts, and other transfers, wait for this one to end and then see its rows. Serialisable
// isolation would protect only against writers that run serialisable too, and the daily writes
// do not; the lock is held for one statement's worth of copying. Firebird has no such table lock:
// there the writers of sets update one row of a table of their own first, and wait for each
// other there; other writers of the same days meet them in the primary key.
void lock_daily_targets(Connection& c);

// A savepoint inside an open transaction: unless released, the database goes back to where it
// was when the savepoint was taken, and the transaction goes on (on PostgreSQL this also clears
// the failed state a refused statement leaves).
class Savepoint {
public:
    explicit Savepoint(Connection& c);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();
    // Goes back now; throws when the database cannot, which leaves the transaction unusable.
    void roll_back();

private:
    Connection& c_;
    bool open_ = true;
};

} // namespace objv::server

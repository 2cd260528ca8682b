/*
 * Forwards queries and commands to the statements that the engine created for one session, and
 * builds scoped transactions and savepoints on top of them. Both scopes send their opening command
 * on construction and undo their work on destruction unless it was closed before. A Savepoint has
 * to live inside an open WriteTransaction on the same connection.
 */
#include "storage/connection.hpp"

namespace objv::server {

// Session, engine and mutex are borrowed and have to outlive the connection.
Connection::Connection(soci::session& sql, const Engine& engine, std::mutex* writers)
    : sql_(sql), engine_(engine), writers_(writers), statements_(engine.statements(sql)) {}

Connection::~Connection() = default;

void Connection::forget_statements() {
    statements_->forget_statements();
}

wire::DataPacket Connection::fetch_packet(const std::string& query, const Params& params,
                                          const std::vector<wire::FieldDef>& fields) {
    return statements_->fetch_packet(query, params, fields);
}

void Connection::scan(const std::string& query, const Params& params,
                      const std::vector<wire::FieldDef>& fields,
                      const std::function<void(const RowView&)>& fn) {
    statements_->scan(query, params, fields, fn);
}

void Connection::for_each_row(const std::string& query, const Params& params,
                              const std::vector<wire::FieldDef>& fields,
                              const std::function<void(const wire::Row&)>& fn) {
    statements_->for_each_row(query, params, fields, fn);
}

long long Connection::execute(const std::string& query, const Params& params) {
    return statements_->execute(query, params);
}

long long Connection::fetch_count(const std::string& query, const Params& params) {
    return statements_->fetch_count(query, params);
}

void Connection::command(const std::string& text) {
    statements_->command(text);
}

WriteTransaction::WriteTransaction(Connection& c) : c_(c) {
    // The turn is taken before BEGIN and held until this object is destroyed, after any ROLLBACK,
    // so the next writer here never starts while this transaction is open. If BEGIN throws, the
    // member's own destructor gives the turn back.
    if (c.writers())
        turn_ = std::unique_lock<std::mutex>(*c.writers());
    c.command(c.engine().begin_write());
}

WriteTransaction::~WriteTransaction() {
    if (!open_)
        return;
    try {
        static const std::string rollback = "ROLLBACK";
        c_.command(rollback);
    } catch (const soci::soci_error&) {
        // The connection is gone or the transaction already ended; nothing is left to undo.
    }
}

void WriteTransaction::commit() {
    static const std::string commit = "COMMIT";
    c_.command(commit);
    // Reached only when COMMIT succeeded; otherwise the destructor rolls back.
    open_ = false;
}

namespace {
// One name serves every savepoint: they are never nested.
const std::string savepoint_take = "SAVEPOINT objv_change";
const std::string savepoint_release = "RELEASE SAVEPOINT objv_change";
const std::string savepoint_back = "ROLLBACK TO SAVEPOINT objv_change";
} // namespace

Savepoint::Savepoint(Connection& c) : c_(c) {
    c_.command(savepoint_take);
}

Savepoint::~Savepoint() {
    if (!open_)
        return;
    try {
        roll_back();
    } catch (const soci::soci_error&) {
        // The transaction is lost as a whole; its owner finds out when it commits.
    }
}

// A release that throws leaves open_ set, so the destructor still goes back.
void Savepoint::release() {
    c_.command(savepoint_release);
    open_ = false;
}

void Savepoint::roll_back() {
    // Cleared first so that a failure below is not tried again by the destructor.
    open_ = false;
    c_.command(savepoint_back);
    // ROLLBACK TO undoes the changes but keeps the savepoint itself, so it is released as well.
    c_.command(savepoint_release);
}

void lock_daily_targets(Connection& c) {
    c.engine().lock_daily_targets(c);
}

} // namespace objv::server

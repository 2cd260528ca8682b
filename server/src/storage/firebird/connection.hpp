// The part of a Connection (connection.hpp) that runs on Firebird: its statements and its
// transactions.
//
// Firebird runs every statement inside a transaction the client starts. A statement run outside
// an explicit transaction (BEGIN … COMMIT through command()) gets one of its own, committed
// as soon as the statement is done, as other databases do by themselves. Transactions read
// committed rows (and wait for a row another one is writing), as PostgreSQL's do.
#pragma once

#include "storage/engine.hpp"
#include "storage/firebird/statement.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace objv::server {

class FirebirdConnection final : public EngineStatements {
public:
    explicit FirebirdConnection(soci::session& sql);
    ~FirebirdConnection() override; // rolls back what is still open
    FirebirdConnection(const FirebirdConnection&) = delete;
    FirebirdConnection& operator=(const FirebirdConnection&) = delete;

    // Runs `query`; for each row, `row(statement)` reads it.
    void query(const std::string& query, const Params& params,
               const std::vector<wire::FieldDef>& fields,
               const std::function<void(FirebirdStatement&)>& row);
    // Runs a statement; returns the rows it changed.
    long long execute(const std::string& query, const Params& params) override;
    // BEGIN, BEGIN IMMEDIATE, COMMIT and ROLLBACK end or start the explicit transaction; any
    // other text (a savepoint) runs as a statement.
    void command(const std::string& text) override;

    // Drops the statements and rolls back what is open, as before the session is reopened.
    void forget_statements() override;

    // The entry points of a Connection, on query() above.
    wire::DataPacket fetch_packet(const std::string& query, const Params& params,
                                  const std::vector<wire::FieldDef>& fields) override;
    void for_each_row(const std::string& query, const Params& params,
                      const std::vector<wire::FieldDef>& fields,
                      const std::function<void(const wire::Row&)>& fn) override;
    void scan(const std::string& query, const Params& params,
              const std::vector<wire::FieldDef>& fields,
              const std::function<void(const RowView&)>& fn) override;
    long long fetch_count(const std::string& query, const Params& params) override;

private:
    struct Transaction;
    FirebirdStatement& prepared(const std::string& query, const Params& params,
                                const std::vector<wire::FieldDef>& fields);
    template <typename Fn> decltype(auto) in_transaction(bool writes, Fn&& fn);
    isc_db_handle* db();
    isc_tr_handle* tr();
    void start(bool read_only);
    void finish(bool commit);

    soci::session& sql_;
    isc_tr_handle tr_ = 0;
    bool explicit_ = false;
    struct Prepared {
        std::unique_ptr<FirebirdStatement> statement;
        std::chrono::steady_clock::time_point prepared;
    };
    std::unordered_map<std::string, Prepared> statements_;
};

} // namespace objv::server

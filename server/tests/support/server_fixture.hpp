// The fixture of the storage and method tests: written once, run on SQLite, PostgreSQL and
// Firebird.
//
// Each test gets its own database with the schema and a small chain, a real server on
// 127.0.0.1 and a free port, a JSON-RPC client, and a direct session for arranging rows and
// checking what was written.
//
// The chain: branches 0001 (stores "1", "12", "2"), 0002 (stores "1", "12") and 0003 (no
// store); products in a three-level tree whose codes sort differently from their tree codes.
#pragma once

#include "support/rpc_client.hpp"
#include "support/test_database.hpp"

#include "objv/server/server.hpp"
#include "objv/wire/json.hpp"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <memory>
#include <optional>
#include <string>

namespace objv::server::testing {

class ServerTest : public ::testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs after the chain is in the database and before the server starts.
    virtual void before_server(ServerOptions& options) {}

    RpcClient& client() { return *client_; }
    std::unique_ptr<RpcClient> new_client() const;
    soci::session& sql() { return *sql_; }
    const std::string& db_url() const { return db_->url(); }

    void put_daily(const std::string& branch, const std::string& store, const std::string& date,
                   double value);
    void put_product_target(const std::string& branch, const std::string& store,
                            const std::string& date, const std::string& product, double qty);
    // The stored daily value, or nullopt when there is no such row.
    std::optional<double> daily(const std::string& branch, const std::string& store,
                                const std::string& date);
    std::optional<double> product_target(const std::string& branch, const std::string& store,
                                         const std::string& date, const std::string& product);
    long long count(const std::string& query);

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<soci::session> sql_;
    std::unique_ptr<Server> server_;
    std::unique_ptr<RpcClient> client_;
};

// Fills a database with the schema and no rows with the chain above.
void insert_chain(soci::session& sql);

std::string backend_test_name(const ::testing::TestParamInfo<EngineKind>& info);

// The fields of the daily record set, and one of its rows.
wire::ChangeSet daily_changes(std::vector<wire::Change> changes);
wire::Row daily_row(const std::string& branch, const std::string& store, const std::string& date,
                    wire::Value value);
// The fields of the product-target record set, and one of its rows.
wire::ChangeSet product_changes(std::vector<wire::Change> changes);
wire::Row product_row(const std::string& branch, const std::string& store, const std::string& date,
                      const std::string& product, wire::Value qty);

wire::Date date(const std::string& iso);

// The error message of a failed call, or "(ok)".
std::string error_of(const wire::RpcResponse& r);
// The packet of a successful call; a failed call fails the test.
wire::DataPacket packet_of(const wire::RpcResponse& r);

} // namespace objv::server::testing

// On every backend the server stores on: SQLite, PostgreSQL and Firebird.
#define OBJV_ON_BOTH_BACKENDS(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                      \
                             ::testing::Values(::objv::server::EngineKind::SQLite,                 \
                                               ::objv::server::EngineKind::PostgreSQL,             \
                                               ::objv::server::EngineKind::Firebird),              \
                             ::objv::server::testing::backend_test_name)

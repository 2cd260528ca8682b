// The statements of a connection on SQLite: SQLite's own (statement.hpp) for the entry points
// of the calls, SOCI's for the rows handed over as values.
#pragma once

#include "storage/soci_statements.hpp"
#include "storage/sqlite/statement.hpp"

#include <memory>
#include <string>
#include <unordered_map>

namespace objv::server {

class SqliteConnection final : public SociStatements {
public:
    explicit SqliteConnection(soci::session& sql) : SociStatements(sql) {}

    wire::DataPacket fetch_packet(const std::string& query, const Params& params,
                                  const std::vector<wire::FieldDef>& fields) override;
    void scan(const std::string& query, const Params& params,
              const std::vector<wire::FieldDef>& fields,
              const std::function<void(const RowView&)>& fn) override;
    long long execute(const std::string& query, const Params& params) override;
    long long fetch_count(const std::string& query, const Params& params) override;
    void forget_statements() override;

private:
    template <typename Fn>
    decltype(auto) run_native(const std::string& query, const Params& params, Fn&& fn);

    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> native_statements_;
};

} // namespace objv::server

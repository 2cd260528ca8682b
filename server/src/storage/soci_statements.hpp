// A connection's statements through SOCI, prepared once each with their bound storage: the
// statements of PostgreSQL, and those SQLite runs through SOCI.
#pragma once

#include "storage/engine.hpp"
#include "storage/sql.hpp"

#include <memory>
#include <string>
#include <unordered_map>

namespace objv::server {

class PreparedStatement;

class SociStatements : public EngineStatements {
public:
    explicit SociStatements(soci::session& sql);
    ~SociStatements() override;

    wire::DataPacket fetch_packet(const std::string& query, const Params& params,
                                  const std::vector<wire::FieldDef>& fields) override;
    void for_each_row(const std::string& query, const Params& params,
                      const std::vector<wire::FieldDef>& fields,
                      const std::function<void(const wire::Row&)>& fn) override;
    void scan(const std::string& query, const Params& params,
              const std::vector<wire::FieldDef>& fields,
              const std::function<void(const RowView&)>& fn) override;
    long long execute(const std::string& query, const Params& params) override;
    long long fetch_count(const std::string& query, const Params& params) override;
    void command(const std::string& text) override;
    void forget_statements() override;

protected:
    soci::session& sql_;

private:
    PreparedStatement& prepared(const std::string& query, const Params& params,
                                const std::vector<wire::FieldDef>& fields);
    template <typename Fn>
    decltype(auto) run(const std::string& query, const Params& params,
                       const std::vector<wire::FieldDef>& fields, Fn&& fn);

    std::unordered_map<std::string, std::unique_ptr<PreparedStatement>> statements_;
};

// Beyond this many texts a connection's cache is emptied: the texts are constants, so only a
// mistake could make it grow without bound.
constexpr std::size_t max_statements = 128;

} // namespace objv::server

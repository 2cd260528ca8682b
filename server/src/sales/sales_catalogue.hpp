// The branches, stores and products of the database, loaded once per load of actual sales (a
// chain has thousands of stores and products, not millions), as the line checks ask for them.
#pragma once

#include "storage/connection.hpp"

#include "objv/sheets/sales_import.hpp"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace objv::server {

class StoredSalesCatalogue : public sheets::SalesCatalogue {
public:
    // `may_write` says whether the person loading may write a branch; every branch when unset.
    StoredSalesCatalogue(Connection& c, std::function<bool(std::string_view)> may_write);

    bool branch_exists(std::string_view branch) const override;
    std::optional<std::uint32_t> find_store(std::string_view branch,
                                            std::string_view store) const override;
    std::optional<std::uint32_t> find_product(std::string_view product) const override;
    bool may_write(std::string_view branch) const override;

    const std::pair<std::string, std::string>& store(std::uint32_t id) const { return stores_[id]; }
    const std::string& product(std::uint32_t id) const { return products_[id]; }

private:
    std::function<bool(std::string_view)> may_write_;
    std::unordered_set<std::string> branches_;
    std::unordered_map<std::string, std::uint32_t> store_ids_;
    std::vector<std::pair<std::string, std::string>> stores_;
    std::unordered_map<std::string, std::uint32_t> product_ids_;
    std::vector<std::string> products_;
};

} // namespace objv::server

/*
 * Copies the branch, store and product codes into memory and answers every later lookup from
 * there, without another query. Stores and products get a number that is their position in a
 * vector, so the maps lead from code to number and the vectors from number back to code. Changes
 * made to the tables after construction are not seen.
 */
#include "sales/sales_catalogue.hpp"

#include "methods/columns.hpp"

namespace objv::server {

namespace {

// The NUL between the parts keeps keys apart: without it, branch "1" with store "23" and branch
// "12" with store "3" would both be "123".
std::string store_key(std::string_view branch, std::string_view store) {
    std::string k(branch);
    k.push_back('\0');
    k.append(store);
    return k;
}

} // namespace

// The connection is used only while constructing and is not kept.
StoredSalesCatalogue::StoredSalesCatalogue(Connection& c,
                                           std::function<bool(std::string_view)> may_write)
    : may_write_(std::move(may_write)) {
    static const std::vector<wire::FieldDef> branch_fields{field::branch};
    c.for_each_row("SELECT CDFILIAL FROM FILIAL", Params(), branch_fields,
                   [&](const wire::Row& r) { branches_.insert(std::get<std::string>(r[0])); });
    static const std::vector<wire::FieldDef> store_fields{field::branch, field::store};
    c.for_each_row(
        "SELECT CDFILIAL, CDLOJA FROM LOJA", Params(), store_fields, [&](const wire::Row& r) {
            const auto& b = std::get<std::string>(r[0]);
            const auto& s = std::get<std::string>(r[1]);
            // The id is the vector's size before the row is added, so the first store is 0. The
            // push must follow directly, or ids and positions would drift apart.
            store_ids_.emplace(store_key(b, s), static_cast<std::uint32_t>(stores_.size()));
            stores_.emplace_back(b, s);
        });
    static const std::vector<wire::FieldDef> product_fields{field::product};
    c.for_each_row("SELECT CDPRODUTO FROM PRODUTO", Params(), product_fields,
                   [&](const wire::Row& r) {
                       const auto& p = std::get<std::string>(r[0]);
                       product_ids_.emplace(p, static_cast<std::uint32_t>(products_.size()));
                       products_.push_back(p);
                   });
}

bool StoredSalesCatalogue::branch_exists(std::string_view branch) const {
    return branches_.count(std::string(branch)) > 0;
}

// Id 0 is a valid store, so callers must test the optional and not the number.
std::optional<std::uint32_t> StoredSalesCatalogue::find_store(std::string_view branch,
                                                              std::string_view store) const {
    const auto it = store_ids_.find(store_key(branch, store));
    if (it == store_ids_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::uint32_t> StoredSalesCatalogue::find_product(std::string_view product) const {
    const auto it = product_ids_.find(std::string(product));
    if (it == product_ids_.end())
        return std::nullopt;
    return it->second;
}

// Answers only about rights; whether the branch exists is branch_exists' question.
bool StoredSalesCatalogue::may_write(std::string_view branch) const {
    return !may_write_ || may_write_(branch);
}

} // namespace objv::server

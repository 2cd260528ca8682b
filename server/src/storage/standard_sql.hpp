// The forms of the SQL fragments that the standard gives, for the engines that take them: each
// engine (storage/<engine>/engine.cpp) starts from these and overrides what it spells otherwise.
#pragma once

#include "storage/engine.hpp"

namespace objv::server {

class StandardSql : public Engine {
public:
    bool one_writer_at_a_time() const override { return false; }
    bool soci_shares_transactions() const override { return true; }
    // Refused: the engine's URLs take no password.
    std::string url_with_password(const std::string& url,
                                  const std::string& password) const override;
    const std::string& begin_write() const override;
    bool is_concurrent_change(const soci::soci_error&) const override { return false; }

    std::string null_safe_equal(std::string_view lhs, std::string_view rhs) const override;
    std::string list_param(const std::vector<std::string>& items) const override;
    std::string date_items(std::string_view param) const override;
    std::string round_cents(std::string_view expr) const override;
    std::string shifted_date(std::string_view column, std::string_view days_param) const override;
    std::string day_in_mask(std::string_view date_column,
                            std::string_view mask_column) const override;
    std::string masks_meet(std::string_view a, std::string_view b) const override;
    std::string substring(std::string_view expr, int from, int count) const override;
    std::string by_code_point(std::string_view column) const override;
    std::string off_its_index(std::string_view column) const override;
    std::string keys_after(const std::string& keys) const override;
    std::string delete_rows_in(std::string_view table, std::string_view columns,
                               const std::string& rows) const override;
    std::string count_matching(std::string_view outer, std::string_view inner,
                               std::string_view match) const override;
    std::string insert_missing(std::string_view insert) const override;
    std::string upsert_rows(std::string_view table, const std::vector<UpsertColumn>& columns,
                            std::size_t rows) const override;
    std::optional<std::string> with_insert(const std::string& insert,
                                           const std::string& audit) const override;
    bool texts_compare_by_bytes() const override { return false; }

    // The schema step: the engine's own objects (before_tables), the tables, the columns a
    // later version added, the product indexes, the audit table with its key, the version.
    void create_schema(Connection& c, const SchemaTexts& schema) const override;

protected:
    virtual void before_tables(Connection&) const {}
    virtual std::string table_text(const char* create_table) const { return create_table; }
    virtual bool has_column(Connection& c, const AddedColumn& a) const;
    // The index of the product search (see product_targets.cpp): it lists by tree code, whole
    // or under a prefix of the tree (a range of the index), and reads nothing but the index.
    virtual const char* product_tree_index() const = 0;
    // The audit table's key column, numbered by the database in the order of the changes.
    virtual const char* audit_key() const;
};

// The names of a list of columns "A, B, …".
std::vector<std::string> column_names(std::string_view columns);

} // namespace objv::server

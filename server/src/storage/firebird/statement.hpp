// Firebird's own statements, through its client library, for the server's query texts.
//
// The texts of this folder name their values (":F") and may name one twice; Firebird takes "?"
// only, and types each "?" from what it is compared with, so that a longer text than the column
// holds fails instead of matching nothing. Each text is therefore rewritten once: every ":NAME"
// becomes a "?" cast to the type of its value (a UTF-8 text, a double, a 64-bit integer), bound
// in the order they occur; "LIMIT n" becomes Firebird's "ROWS n", a VALUES list of many rows a
// UNION of one-row SELECTs, and a common table expression before an INSERT, UPDATE or DELETE a
// derived table where it is used. Values go in and results come out as the types the caller
// asks for: Firebird converts them itself.
#pragma once

#include "storage/sql.hpp"

#include "objv/wire/packet.hpp"

#include <ibase.h>
#include <soci/soci.h>

#include <cstddef>
#include <string>
#include <vector>

namespace objv::server {

// A failure reported by Firebird, with the error codes it gave.
class FirebirdError : public soci::soci_error {
public:
    FirebirdError(const std::string& what, std::vector<ISC_STATUS> codes);
    error_category get_error_category() const override;
    // The rule of the schema that refused the statement, if any.
    Violation violation() const;
    // The row to change or remove was changed or removed by a transaction that committed
    // meanwhile.
    bool concurrent_change() const;
    bool has(ISC_STATUS code) const;

private:
    std::vector<ISC_STATUS> codes_;
};

// Throws a FirebirdError for `status`, the message led by `context`.
[[noreturn]] void throw_firebird(const ISC_STATUS* status, const std::string& context);

// The text Firebird runs, and for each of its "?" the position of the value in `params`.
struct FirebirdText {
    std::string text;
    std::vector<std::size_t> order;
};
FirebirdText firebird_text(const std::string& query, const Params& params);
// What of `params` besides names and kinds shapes the text: the size each text is cast to.
std::string firebird_shape(const Params& params);

class FirebirdStatement {
public:
    // Prepares `query` for values of the shape of `params`, returning columns of `fields`'
    // types (columns beyond them come as texts).
    FirebirdStatement(isc_db_handle* db, isc_tr_handle* tr, const std::string& query,
                      const Params& params, const std::vector<wire::FieldDef>& fields);
    ~FirebirdStatement();
    FirebirdStatement(const FirebirdStatement&) = delete;
    FirebirdStatement& operator=(const FirebirdStatement&) = delete;

    bool fits(const Params& params, const std::vector<wire::FieldDef>& fields) const;

    // Binds `params` (of the prepared shape) and runs the statement in `tr`; a query then has
    // its rows ready for fetch().
    void execute(isc_tr_handle* tr, const Params& params);
    // The next row; false after the last, when the cursor is closed.
    bool fetch();
    // Column `col` of the current row.
    wire::Value value(std::size_t col, const std::string& name) const;
    // Rows inserted, changed or deleted by the last execute().
    long long changes();
    // Ends a query's reading early.
    void close();

private:
    struct Output {
        wire::FieldType type;
        std::vector<char> buffer;
        short null = 0;
    };
    struct Input {
        std::vector<char> buffer;
        short null = 0;
    };

    // A text BLOB holding `text`, written in `tr`, for a value too long for a VARCHAR.
    ISC_QUAD write_blob(isc_tr_handle* tr, const std::string& text);

    isc_db_handle* db_;
    std::string query_;
    Params shape_;
    std::string sizes_;
    std::vector<wire::FieldDef> fields_;
    FirebirdText text_;
    isc_stmt_handle stmt_ = 0;
    bool select_ = false;
    bool returns_row_ = false;
    bool open_ = false;
    bool row_waiting_ = false;             // the row of an INSERT … RETURNING, not yet fetched
    std::vector<char> in_area_, out_area_; // the two XSQLDAs
    std::vector<Input> inputs_;
    std::vector<Output> outputs_;
};

} // namespace objv::server

// Actual sales checked line by line before anything is written: the same checks for a file
// (read_actual_sales) and for the lines of an integration call (SalesChecker, fed by the
// server).
//
// Two kinds of line: a store-day (branch, store, day, value sold and, optionally, the number of
// sales receipts) and a store-product-month (branch, store, a day of the month, product,
// quantity sold in the month so far). Each is checked against itself (a date that does not
// exist or lies outside 1900–2199 or after tomorrow, a value that is not a number or is
// negative) and against a SalesCatalogue (an unknown branch, store or product, a branch the
// person may not write), and against the other lines of the same load (a store-day or a
// store-product-month given twice). A load with any problem writes nothing.
//
// A file's header names its columns in Portuguese (Filial, Loja, Data, Realizado, Cupons,
// Produto, Quantidade) or by the tables' column names (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL,
// QTCUPOM, CDPRODUTO, QTVNDREAL), in any order: Filial, Loja and Data always, and Realizado or
// Produto with Quantidade. A line with a product is a product-month; any other a store-day.
#pragma once

#include "objv/sheets/daily_import.hpp"
#include "objv/sheets/targets.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::sheets {

// What the database holds, as the checks of actual sales need it.
class SalesCatalogue {
public:
    virtual ~SalesCatalogue() = default;
    virtual bool branch_exists(std::string_view branch) const = 0;
    virtual std::optional<std::uint32_t> find_store(std::string_view branch,
                                                    std::string_view store) const = 0;
    virtual std::optional<std::uint32_t> find_product(std::string_view product) const = 0;
    // False when the person loading may not write actual sales of the branch.
    virtual bool may_write(std::string_view branch) const = 0;
};

struct SalesDay {
    std::uint32_t store = 0; // the catalogue's number
    std::int32_t day = 0;    // days since 1970-01-01
    double value = 0;
    std::optional<std::int64_t> receipts;
};

struct SalesProduct {
    std::uint32_t store = 0;
    std::int32_t month = 0; // the month's first day, days since 1970-01-01
    std::uint32_t product = 0;
    double quantity = 0;
};

struct SalesLoad {
    std::vector<SalesDay> days;         // empty when there are problems
    std::vector<SalesProduct> products; // empty when there are problems
    std::vector<Problem> problems;      // the first `problem_limit`, in line order
    std::size_t problem_count = 0;
    std::size_t lines = 0;
    bool accepted() const { return problem_count == 0; }
};

struct SalesOptions {
    // The last day a sale may be dated: tomorrow, for a point of sale whose clock runs ahead
    // of the server's.
    Date latest{};
    std::size_t problem_limit = 100;
    std::function<void(std::uint64_t lines)> progress;
    FileBudget budget;
};

// One value of a line as it arrived: a file's cell or a call's JSON value.
struct SalesField {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    std::string_view text; // Text, or the raw text of a Number
    double number = 0;
    Date date{};
};

// The checks, line after line. `where(column)` names the place of a problem ("linha 7",
// "dias, linha 3, valor"): it is called only when there is one.
class SalesChecker {
public:
    SalesChecker(const SalesCatalogue& catalogue, const SalesOptions& options);
    ~SalesChecker();
    SalesChecker(const SalesChecker&) = delete;
    SalesChecker& operator=(const SalesChecker&) = delete;

    enum Column { Branch, Store, Day, Value, Receipts, Product, Quantity };
    using Where = std::function<std::string(Column)>;

    // `line` orders the problems; lines must come in increasing order.
    void day_line(std::uint64_t line, std::string_view branch, std::string_view store,
                  const SalesField& date, const SalesField& value, const SalesField& receipts,
                  const Where& where);
    void product_line(std::uint64_t line, std::string_view branch, std::string_view store,
                      const SalesField& date, std::string_view product, const SalesField& quantity,
                      const Where& where);
    // A problem of the load found outside the lines.
    void problem(std::uint64_t line, std::string where, std::string reason);

    SalesLoad finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Throws FileError when the file as a whole cannot be read.
SalesLoad read_actual_sales(const std::string& path, const SalesCatalogue& catalogue,
                            const SalesOptions& options);

// The problems as lines "linha 7: reason", with a last line counting those left out.
std::string problem_report(const SalesLoad& load);

} // namespace objv::sheets

// The rows of a file as its reader sees them, before any meaning is given to a column.
#pragma once

#include "budget_meter.hpp"
#include "objv/sheets/targets.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace objv::sheets::detail {

struct Cell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    std::string text; // Text; for Number and Date, the cell's raw text
    double number = 0;
    Date date;
};

struct SheetRow {
    std::size_t line = 0;    // 1-based line (CSV) or row (XLSX)
    std::vector<Cell> cells; // by column, 0-based; missing cells are Empty
};

// Receives the tables of a file in order, each one's rows in order. A CSV file is one table
// with no name; a workbook is one table per sheet.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void table(std::string_view name) = 0;
    virtual void row(const SheetRow& row) = 0;
};

// Both throw FileError for a file they cannot read or that passes its budget; a row may already
// have been delivered.
void read_csv(const std::string& path, RowSink& sink, BudgetMeter& meter);
void read_xlsx(const std::string& path, RowSink& sink, BudgetMeter& meter);

// A record longer than this is refused as a whole-file error (a text file without line ends).
inline constexpr std::size_t max_line_bytes = 64 * 1024;
// Columns past this one are ignored: no target table is that wide.
inline constexpr std::size_t max_columns = 64;

} // namespace objv::sheets::detail

// The rows that travel in and out of spreadsheets, and the errors and problems of reading them.
//
// A file holds one kind of target per table: daily targets (branch, store, day, value) or
// product targets (branch, store, day, product, quantity). This library knows files only: no
// database, no network, no widgets, so that the server's command line and both shells share it.
#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace objv::sheets {

using Date = std::chrono::year_month_day;

struct DailyTarget {
    std::string branch;
    std::string store;
    Date date;
    double value = 0;
};

struct ProductTarget {
    std::string branch;
    std::string store;
    Date date;
    std::string product;
    double quantity = 0;
};

// The header rows written on export (and the Portuguese names accepted on import).
inline constexpr const char* daily_header[] = {"Filial", "Loja", "Data", "Objetivo"};
inline constexpr const char* product_header[] = {"Filial", "Loja", "Data", "Produto", "Quantidade"};
// The database column names, also accepted as headers on import.
inline constexpr const char* daily_columns[] = {"CDFILIAL", "CDLOJA", "DTMETAVNDLOJ",
                                                "VRMETAVNDLOJ"};

// Sheet names of an exported workbook. A kind with more rows than a sheet holds goes on in
// "NAME (2)", "NAME (3)", ….
inline constexpr const char* daily_sheet = "Objetivos diários";
inline constexpr const char* product_sheet = "Objetivos por produto";

// The file as a whole cannot be read (not a CSV or XLSX file, truncated, not UTF-8, a line too
// long, no header). The message is for the user, in Portuguese.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A writer could not write (disk full, file not creatable).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One refused line or cell: where ("linha 7", "célula C7") and why, in Portuguese.
struct Problem {
    std::size_t line = 0; // the line (CSV) or row (XLSX), for ordering
    std::string where;
    std::string reason;
};

} // namespace objv::sheets

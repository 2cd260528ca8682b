// Reading a file of actual sales: each row's cells handed to the SalesChecker, as the lines of
// an integration call are.
#include "cell_text.hpp"
#include "objv/sheets/sales_import.hpp"
#include "objv/wire/text.hpp"
#include "sheet_rows.hpp"
#include "system_reason.hpp"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace objv::sheets {

using detail::Cell;
using detail::SheetRow;
using Column = SalesChecker::Column;

namespace {

using detail::column_letters;

// Both tables below follow the numeric order of Column: column_named turns an index into a Column,
// and header turns a Column back into a caption. A new column needs its entry at the same index in
// both.
constexpr std::size_t column_count = 7;
const char* const captions[column_count] = {"Filial", "Loja",    "Data",      "Realizado",
                                            "Cupons", "Produto", "Quantidade"};
const char* const names[column_count] = {"CDFILIAL", "CDLOJA",    "DTVNDREAL", "VRVNDREAL",
                                         "QTCUPOM",  "CDPRODUTO", "QTVNDREAL"};

// A header cell matches by caption or by database name, ignoring case and outer blanks: " cdloja "
// matches names[1] and gives the Column with value 1.
std::optional<Column> column_named(std::string_view name) {
    const std::string n = wire::lower(detail::trim(name));
    for (std::size_t c = 0; c < column_count; ++c)
        if (n == wire::lower(captions[c]) || n == wire::lower(names[c]))
            return static_cast<Column>(c);
    return std::nullopt;
}

// A code cell as text: a spreadsheet turns the code "0001" into the number 1, so a whole number
// is read back as its digits, and branch codes get their leading zeros again.
std::string code_text(const Cell& cell, std::size_t pad_to) {
    // Text keeps its digits as typed, so a text "1" gets no padding here; leading zeros are
    // restored for numeric cells alone.
    if (cell.kind == Cell::Kind::Text)
        return std::string(detail::trim(cell.text));
    // Negative, fractional or huge numbers are no code. Their raw text goes on, so the checker can
    // quote what the cell holds. The upper bound also keeps the cast below within range.
    if (cell.kind != Cell::Kind::Number || cell.number < 0 ||
        cell.number != std::floor(cell.number) || cell.number > 1e12)
        return cell.text;
    // With pad_to 4, the number 1 becomes "1" and then "0001", while 12345 stays as it is. A
    // pad_to of 0 adds nothing.
    std::string digits = std::to_string(static_cast<long long>(cell.number));
    if (digits.size() < pad_to)
        digits.insert(0, pad_to - digits.size(), '0');
    return digits;
}

// Turns a cell into the checker's own field type. Text made of blanks becomes Empty, so it is told
// as blank rather than malformed. A date carries no text, which is why check_amount formats the
// date itself.
SalesField field_of(const Cell& cell) {
    SalesField f;
    switch (cell.kind) {
    case Cell::Kind::Empty:
        break;
    case Cell::Kind::Text:
        f.kind = detail::trim(cell.text).empty() ? SalesField::Kind::Empty : SalesField::Kind::Text;
        f.text = cell.text;
        break;
    case Cell::Kind::Number:
        f.kind = SalesField::Kind::Number;
        f.text = cell.text;
        f.number = cell.number;
        break;
    case Cell::Kind::Date:
        f.kind = SalesField::Kind::Date;
        f.date = cell.date;
        break;
    }
    return f;
}

// Works as a small state machine driven by the file reader: table() announces a header, the next
// row sets the column positions, and later rows go to the checker while reading_ holds. The
// counters run across all tables of the file, so one instance serves one file.
class SalesReader : public detail::RowSink {
public:
    SalesReader(const SalesCatalogue& catalogue, const SalesOptions& options, bool workbook)
        : checker_(catalogue, options), options_(options), workbook_(workbook) {}

    void table(std::string_view name) override {
        ++table_;
        table_name_.assign(name);
        header_pending_ = true;
    }

    void row(const SheetRow& row) override {
        // The first row delivered after table() is taken as the header, whatever it holds. Sheet
        // rows with no content are not delivered by the workbook reader, so a header may sit below
        // empty rows.
        if (header_pending_) {
            header(row);
            return;
        }
        if (!reading_)
            return;
        // Blank rows are neither counted nor checked; otherwise blank lines after the data would
        // each be told as a blank branch.
        bool blank = true;
        for (const Cell& c : row.cells)
            blank = blank && (c.kind == Cell::Kind::Empty ||
                              (c.kind == Cell::Kind::Text && detail::trim(c.text).empty()));
        if (blank)
            return;
        ++lines_;
        line(row);
        if (options_.progress && lines_ % 10000 == 0)
            options_.progress(lines_);
    }

    // Call once, after the whole file was delivered. A file with no usable header and one with a
    // header but no sales rows get different errors; problems inside rows are returned in the load
    // instead.
    SalesLoad finish() {
        if (!any_table_)
            throw FileError(workbook_
                                ? "Nenhuma planilha do arquivo tem as colunas Filial, Loja, Data "
                                  "e Realizado (ou Produto e Quantidade)."
                                : "O arquivo não tem cabeçalho com as colunas Filial;Loja;Data;"
                                  "Realizado (ou Produto;Quantidade).");
        if (lines_ == 0)
            throw FileError("O arquivo não tem nenhuma linha de vendas.");
        return checker_.finish();
    }

private:
    // Marks a column the header lacks. Being the largest index, it also fails the bounds test in
    // cell(), which then yields an empty cell.
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    void header(const SheetRow& row) {
        header_pending_ = false;
        reading_ = false;
        // Positions of the previous sheet must go, or a column missing here would be read from the
        // old place.
        positions_.fill(npos);
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (row.cells[i].kind != Cell::Kind::Text)
                continue;
            // When a caption is repeated, the leftmost column wins.
            if (auto c = column_named(row.cells[i].text); c && positions_[*c] == npos)
                positions_[*c] = i;
        }
        const auto has = [&](Column c) { return positions_[c] != npos; };
        std::string missing;
        for (Column c : {Column::Branch, Column::Store, Column::Day})
            if (!has(c))
                missing += (missing.empty() ? "" : ", ") + std::string(captions[c]);
        // Either the day's value or the pair product and quantity is enough. A header with Produto
        // but neither Quantidade nor Realizado is told as lacking Realizado.
        if (!has(Column::Value) && !(has(Column::Product) && has(Column::Quantity)))
            missing += (missing.empty() ? "" : ", ") + std::string("Realizado");
        if (missing.empty()) {
            reading_ = any_table_ = true;
            return;
        }
        // A workbook may hold other sheets: they are skipped.
        if (!workbook_)
            throw FileError("O cabeçalho (linha " + std::to_string(row.line) +
                            ") não tem a(s) coluna(s) " + missing +
                            "; esperado Filial;Loja;Data;Realizado;Cupons e/ou "
                            "Produto;Quantidade (ou CDFILIAL;CDLOJA;DTVNDREAL;VRVNDREAL;QTCUPOM;"
                            "CDPRODUTO;QTVNDREAL).");
    }

    // A row may be shorter than its header; cells past its end read as empty. The static cell
    // keeps the returned reference valid.
    const Cell& cell(const SheetRow& row, Column c) const {
        static const Cell empty{};
        return positions_[c] < row.cells.size() ? row.cells[positions_[c]] : empty;
    }

    void line(const SheetRow& row) {
        // The table number sits above bit 40, so problems sort by sheet and then by row: row 7 of
        // the second table is (2 << 40) | 7.
        const std::uint64_t order = (static_cast<std::uint64_t>(table_) << 40) | row.line;
        // Passed on as a function so that the position text is built when a problem needs it, not
        // for every good row.
        const auto where = [&](Column c) {
            if (!workbook_)
                return "linha " + std::to_string(row.line);
            const std::size_t col = positions_[c] == npos ? 0 : positions_[c];
            return "planilha " + table_name_ + ", célula " + column_letters(col) +
                   std::to_string(row.line);
        };
        const std::string branch = code_text(cell(row, Column::Branch), 4);
        const std::string store = code_text(cell(row, Column::Store), 0);
        const std::string product = positions_[Column::Product] == npos
                                        ? std::string()
                                        : code_text(cell(row, Column::Product), 0);
        // A header may serve both kinds of line. A row with a product is a month's quantity, and
        // its value and receipts are not read; a row without one is a day's total. With no value
        // column, a blank product still goes to product_line, which tells it.
        if (!product.empty() || positions_[Column::Value] == npos)
            checker_.product_line(order, branch, store, field_of(cell(row, Column::Day)), product,
                                  field_of(cell(row, Column::Quantity)), where);
        else
            checker_.day_line(order, branch, store, field_of(cell(row, Column::Day)),
                              field_of(cell(row, Column::Value)),
                              field_of(cell(row, Column::Receipts)), where);
    }

    SalesChecker checker_;
    // Held by reference: the options must outlive the reader.
    const SalesOptions& options_;
    const bool workbook_;
    std::array<std::size_t, column_count> positions_{};
    std::size_t table_ = 0;
    std::string table_name_;
    std::uint64_t lines_ = 0;
    bool header_pending_ = false, reading_ = false, any_table_ = false;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The content decides first, so a workbook with another extension is still read as one. A file
// named .xlsx without the zip signature also counts, so that it gets the workbook reader's error
// instead of being parsed as CSV.
bool is_workbook(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f)
        throw FileError("Não foi possível abrir o arquivo " + path + ": " +
                        detail::system_reason(errno));
    char magic[4] = {};
    const bool zip = std::fread(magic, 1, 4, f.get()) == 4 && std::memcmp(magic, "PK\3\4", 4) == 0;
    return zip || wire::lower(path).ends_with(".xlsx");
}

} // namespace

SalesLoad read_actual_sales(const std::string& path, const SalesCatalogue& catalogue,
                            const SalesOptions& options) {
    const bool workbook = is_workbook(path);
    SalesReader reader(catalogue, options, workbook);
    detail::BudgetMeter meter(options.budget);
    if (workbook)
        detail::read_xlsx(path, reader, meter);
    else
        detail::read_csv(path, reader, meter);
    return reader.finish();
}

} // namespace objv::sheets

// What reading one file may cost: every limit of a FileBudget refuses the file that passes it,
// with a message that names it, and a file just within its budget is read whole.
#include "objv/sheets/daily_import.hpp"
#include "support/workbook_parts.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace objv::sheets {
namespace {

using testing::one_sheet_workbook;
using testing::Part;

// Branch 0001 with store 1, nothing stored, every branch writable.
class OneStore : public Catalogue {
public:
    // Only "0001" is a branch here, so rows with any other branch code would not match this
    // catalogue.
    bool branch_exists(std::string_view b) const override { return b == "0001"; }
    // The one store gets id 0, a valid id; an unknown branch and store pair is told apart by
    // nullopt, not by zero.
    std::optional<std::uint32_t> find_store(std::string_view b, std::string_view s) const override {
        if (b == "0001" && s == "1")
            return 0;
        return std::nullopt;
    }
    bool may_write(std::string_view) const override { return true; }
    // The callback is never called, which is how the catalogue reports that no targets are stored
    // for the asked dates.
    void stored_targets(Date, Date,
                        const std::function<void(std::uint32_t, Date, double)>&) const override {}
};

// The text sits in the cell itself, so a sheet built from these cells needs no table of shared
// texts. It goes into the XML unescaped: callers must pass text without markup characters such as
// < or &.
std::string inline_cell(const char* ref, const std::string& text) {
    return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Ends after the header row with sheetData still open, so that rows, or a repeated piece, can
// follow before sheet_tail closes it. The header counts as a row and its four texts as cells.
const std::string sheet_head =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1">)" +
    inline_cell("A1", "Filial") + inline_cell("B1", "Loja") + inline_cell("C1", "Data") +
    inline_cell("D1", "Objetivo") + "</row>";
const std::string sheet_tail = "</sheetData></worksheet>";

// Day 1 gives row 2, just under the header: cells A2 to D2 with the date 01/03/2026 and the
// numeric value 10. The day is padded with a fixed "0", so it must be from 1 to 9; 10 would give
// "010/03/2026".
std::string target_row(int day) {
    const std::string n = std::to_string(day + 1);
    return "<row r=\"" + n + "\">" + inline_cell(("A" + n).c_str(), "0001") +
           inline_cell(("B" + n).c_str(), "1") +
           inline_cell(("C" + n).c_str(), "0" + std::to_string(day) + "/03/2026") + "<c r=\"D" + n +
           "\"><v>10</v></c></row>";
}

// Owns a file name under /tmp for one case: the constructor creates the file empty, the case fills
// it by path, and the destructor deletes it. Copying is deleted because two owners would remove
// the same path.
class TempFile {
public:
    TempFile() {
        // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/objv-budget-XXXXXX";
        const int fd = mkstemp(tmpl);
        ::close(fd);
        path_ = tmpl;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One file, the budget it is read under and the outcome expected. A case fills either `workbook`
// or `csv`, and sets either `refusal` or `lines`.
struct Case {
    const char* name = "";
    std::vector<Part> workbook{}; // empty: `csv` is the file
    std::string csv{};
    FileBudget budget{};
    const char* refusal = nullptr; // null: read, with `lines` lines
    // Data lines without the header, so a CSV of four rows expects 3. Compared only when the file
    // is read.
    std::size_t lines = 0;
};

// Changes one limit and leaves the others at their defaults, so a case tests the limit it names.
// The member pointer lets one helper serve every std::uint64_t limit.
FileBudget with(std::uint64_t FileBudget::*limit, std::uint64_t value) {
    FileBudget b;
    b.*limit = value;
    return b;
}

TEST(FileBudget, EachLimitRefusesTheFileThatPassesItAndNoSooner) {
    // Four lines of four fields: 4 rows and 16 cells with the header counted. Limits of 4 and 16
    // therefore let it through, while 3 and 15 refuse it.
    const std::string csv = "Filial;Loja;Data;Objetivo\n0001;1;01/03/2026;10\n"
                            "0001;1;02/03/2026;10\n0001;1;03/03/2026;10\n";
    // The header and two target rows, hence accepted at a limit of 3 rows with 2 data lines, and
    // refused at 2.
    const auto three_rows = one_sheet_workbook(
        {.head = sheet_head + target_row(1) + target_row(2), .tail = sheet_tail});
    // Refusals are compared in full, so they also fix how a limit is printed: 10000 as "10.000",
    // and 8 << 20 bytes as "8 MiB". In the shared texts case, 20000 texts of one character hold
    // only 20000 characters, far below 1 MiB; the refusal depends on each text being counted at
    // more than about 52 bytes.
    const Case cases[] = {
        {"csv at its row limit", {}, csv, with(&FileBudget::rows, 4), nullptr, 3},
        {"csv one row past it",
         {},
         csv,
         with(&FileBudget::rows, 3),
         "O arquivo passa de 3 linhas, o limite de uma importação; divida-o em arquivos menores."},
        // Blank lines are read too: a file of line ends costs as much as one of lines.
        {"csv of blank lines",
         {},
         csv + std::string(5000, '\n'),
         with(&FileBudget::rows, 1000),
         "O arquivo passa de 1.000 linhas, o limite de uma importação; divida-o em arquivos "
         "menores."},
        {"csv at its cell limit", {}, csv, with(&FileBudget::cells, 16), nullptr, 3},
        {"csv one cell past it",
         {},
         csv,
         with(&FileBudget::cells, 15),
         "O arquivo passa de 15 células, o limite de uma importação; divida-o em arquivos "
         "menores."},
        {"workbook at its row limit", three_rows, "", with(&FileBudget::rows, 3), nullptr, 2},
        {"workbook one row past it", three_rows, "", with(&FileBudget::rows, 2),
         "O arquivo passa de 2 linhas, o limite de uma importação; divida-o em arquivos menores."},
        {"workbook of empty rows",
         one_sheet_workbook(
             {.head = sheet_head, .repeated = "<row/>", .times = 100000, .tail = sheet_tail}),
         "", with(&FileBudget::rows, 10000),
         "O arquivo passa de 10.000 linhas, o limite de uma importação; divida-o em arquivos "
         "menores."},
        {"workbook row of empty cells",
         one_sheet_workbook({.head = sheet_head + "<row r=\"2\">",
                             .repeated = "<c/>",
                             .times = 100000,
                             .tail = "</row>" + sheet_tail}),
         "", with(&FileBudget::cells, 10000),
         "O arquivo passa de 10.000 células, o limite de uma importação; divida-o em arquivos "
         "menores."},
        // A few kilobytes of zip that unpack into 64 MiB of blanks.
        {"workbook of blanks",
         one_sheet_workbook({.head = sheet_head + target_row(1),
                             .repeated = std::string(1 << 20, ' '),
                             .times = 64,
                             .tail = sheet_tail}),
         "", with(&FileBudget::inflated_bytes, 8 << 20),
         "O arquivo XLSX descompactado passa de 8 MiB, o limite de uma importação; divida-o em "
         "arquivos menores."},
        // Short texts cost far more than their characters: counted with their bookkeeping.
        {"workbook of shared texts",
         one_sheet_workbook({.head = sheet_head + target_row(1), .tail = sheet_tail},
                            Part{.head = R"(<sst xmlns="http://schemas.openxmlformats.org/)"
                                         R"(spreadsheetml/2006/main">)",
                                 .repeated = "<si><t>x</t></si>",
                                 .times = 20000,
                                 .tail = "</sst>"}),
         "", with(&FileBudget::shared_string_bytes, 1 << 20),
         "O arquivo XLSX tem textos demais para uma tabela de objetivos (mais de 1 MiB)."},
    };
    const OneStore catalogue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round and deleted at its end, also when the read throws, so no case
        // sees the file of another.
        TempFile file;
        if (c.workbook.empty())
            std::ofstream(file.path(), std::ios::binary) << c.csv;
        else
            testing::write_zip(file.path(), c.workbook);
        ImportOptions options;
        options.budget = c.budget;
        // Only FileError counts as a refusal. Another exception would leave the loop and end the
        // test, with the cases after it not run.
        try {
            const DailyImport read = read_daily_targets(file.path(), catalogue, options);
            // Reaching this line means nothing was refused, so a case that expects a refusal fails
            // here.
            EXPECT_EQ(c.refusal, nullptr) << "read whole";
            EXPECT_EQ(read.lines, c.lines);
            EXPECT_TRUE(read.accepted()) << problem_report(read);
        } catch (const FileError& e) {
            // A refusal of a case that should be read fails too: the real message is compared with
            // the placeholder, and both appear in the test output.
            EXPECT_STREQ(e.what(), c.refusal ? c.refusal : "(read whole)");
        }
    }
}

} // namespace
} // namespace objv::sheets

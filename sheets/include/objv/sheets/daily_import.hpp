// Reading a file of daily targets and checking every line before anything is written.
//
// read_daily_targets takes a CSV file (";" or "," between fields, decimal comma or point, dates
// "dd/mm/aaaa" or "aaaa-mm-dd") or an XLSX workbook (told apart by content, not by name), whose
// header row names the columns in Portuguese (Filial, Loja, Data, Objetivo) or by the table's
// column names (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ), in any order. In a workbook,
// every sheet whose header names those columns is read and the others are left alone.
//
// Each line is checked against the file itself (a date that does not exist, a value that is not
// a number or is negative, a store and day given twice) and against a Catalogue of what the
// database holds (an unknown branch or store, a branch the person may not write, a target
// already stored with another value unless `replace`). A line whose target is stored with the
// same value (to the cent) is no conflict: it is counted as unchanged and left out of the rows,
// so that an exported file with a few values changed imports back as those changes. The result
// holds either the rows to write or the problems, each with its line or cell and a reason in
// Portuguese.
#pragma once

#include "objv/sheets/targets.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::sheets {

// What the database holds, as the checks need it. Stores are known by a number the catalogue
// chooses, so that a million rows carry no texts.
class Catalogue {
public:
    virtual ~Catalogue() = default;
    virtual bool branch_exists(std::string_view branch) const = 0;
    // The number of the store of the branch, or nullopt when there is none.
    virtual std::optional<std::uint32_t> find_store(std::string_view branch,
                                                    std::string_view store) const = 0;
    // False when the person importing may not write targets of the branch.
    virtual bool may_write(std::string_view branch) const = 0;
    // Calls `fn` with every (store number, day, value) that already has a target between the
    // two days.
    virtual void
    stored_targets(Date first, Date last,
                   const std::function<void(std::uint32_t, Date, double)>& fn) const = 0;
};

// What reading one file may cost, whatever the file says about itself: a small workbook may
// unpack into gigabytes of blanks or of shared texts. Past any of these the file is refused
// with a FileError saying which limit it passed. The defaults hold a year of daily targets of a
// few thousand stores with room to spare.
struct FileBudget {
    // Rows and cells read, blank ones included (CSV records and fields, XLSX <row> and <c>).
    std::uint64_t rows = 2'000'000;
    std::uint64_t cells = 16'000'000;
    // XLSX: bytes unpacked from the zip, every part of the workbook together.
    std::uint64_t inflated_bytes = 512ull << 20;
    // XLSX: memory the shared texts take, each counted with its own bookkeeping.
    std::uint64_t shared_string_bytes = 64ull << 20;
};

struct ImportOptions {
    // Targets already stored are overwritten instead of refused ("substituir").
    bool replace = false;
    // Problems kept in the result; the rest are only counted.
    std::size_t problem_limit = 100;
    // Called with the count of lines read so far, every 10,000 lines.
    std::function<void(std::uint64_t lines)> progress;
    FileBudget budget;
};

struct DailyRow {
    std::uint32_t store = 0; // the catalogue's number
    std::int32_t day = 0;    // days since 1970-01-01
    double value = 0;
};

struct DailyImport {
    std::vector<DailyRow> rows;    // in file order; empty when there are problems
    std::vector<Problem> problems; // the first `problem_limit`, in file order
    std::size_t problem_count = 0;
    std::size_t lines = 0; // target lines read (header and blank lines left out)
    // How the accepted lines stand against the stored targets: `rows` holds the new and the
    // changed ones (changed only with `replace`); the unchanged are left out.
    std::size_t new_rows = 0;
    std::size_t changed_rows = 0;
    std::size_t unchanged_rows = 0;
    bool accepted() const { return problem_count == 0; }
};

// Throws FileError when the file as a whole cannot be read.
DailyImport read_daily_targets(const std::string& path, const Catalogue& catalogue,
                               const ImportOptions& options);

// The problems as lines "linha 7: reason", with a last line counting those left out.
std::string problem_report(const DailyImport& result);

Date day_to_date(std::int32_t day);

// A date as a person types it, "dd/mm/aaaa" or "aaaa-mm-dd"; nullopt when it is neither form or
// the day does not exist.
std::optional<Date> parse_date(std::string_view text);

} // namespace objv::sheets

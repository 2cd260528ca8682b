// Workbooks built part by part, for the tests and load drivers that need a file no spreadsheet
// program writes: a sheet of gigabytes of blanks, millions of shared texts. A part is a head, a
// piece repeated many times and a tail, streamed into the zip, so that building a file of any
// size takes no memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace objv::sheets::testing {

struct Part {
    std::string path{}; // inside the zip
    std::string head{};
    std::string repeated{};
    std::uint64_t times = 0;
    std::string tail{};
};

// The parts of a workbook of one sheet, "Plan1", whose XML is `sheet` (path left empty: it is
// given here), with `shared_strings` as its table of shared texts when given.
std::vector<Part> one_sheet_workbook(Part sheet, std::optional<Part> shared_strings = {});

// Writes the parts as a zip at `path`, each deflated at the fastest level. Throws
// std::runtime_error when it cannot.
void write_zip(const std::string& path, const std::vector<Part>& parts);

// The bytes of such a zip.
std::string zip_bytes(const std::vector<Part>& parts);

} // namespace objv::sheets::testing

// Fuzzing the target files' readers: any bytes as a CSV file or a workbook, read and checked
// line by line against a small catalogue. Files come from outside (a planner's spreadsheet, an
// upload to a shared server), so no input may crash a reader or make it run without end.
//
// The first byte of an input says what the rest is:
//   'C'  the bytes of a CSV file;
//   'Z'  the bytes of a workbook as they are (a zip archive);
//   'P'  the parts of a workbook, separated by a line "----": xl/workbook.xml, its
//        relationships, the first sheet, the shared strings and the styles. They are packed into
//        a valid archive here, so that mutations reach the XML readers instead of stopping at the
//        archive's checksums.
// Built with clang's libFuzzer (OBJV_FUZZ=ON).
#include "objv/sheets/daily_import.hpp"

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace objv::sheets;

// Branches 0001 and 0002 with stores 1 to 99; everything may be written; a few days stored.
class SmallCatalogue : public Catalogue {
public:
    bool branch_exists(std::string_view branch) const override {
        return branch == "0001" || branch == "0002";
    }
    std::optional<std::uint32_t> find_store(std::string_view branch,
                                            std::string_view store) const override {
        if (!branch_exists(branch) || store.empty() || store.size() > 2)
            return std::nullopt;
        std::uint32_t n = 0;
        for (char ch : store) {
            if (ch < '0' || ch > '9')
                return std::nullopt;
            n = n * 10 + static_cast<std::uint32_t>(ch - '0');
        }
        if (n == 0)
            return std::nullopt;
        return (branch == "0001" ? 0u : 100u) + n;
    }
    bool may_write(std::string_view) const override { return true; }
    void stored_targets(Date first, Date last,
                        const std::function<void(std::uint32_t, Date, double)>& fn) const override {
        const Date stored{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{1}};
        if (first <= stored && stored <= last)
            fn(12, stored, 1500.5);
    }
};

struct Folder {
    std::filesystem::path dir;
    Folder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "objv-sheet-fuzz-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Packs the parts into `path` as a workbook; false when libzip refuses.
bool write_workbook(const std::string& path, std::string_view text) {
    static constexpr const char* names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                            "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                            "xl/styles.xml"};
    std::vector<std::string> parts;
    for (std::size_t from = 0; parts.size() < std::size(names);) {
        const std::size_t at = text.find("\n----\n", from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos)
            break;
        from = at + 6;
    }
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // libzip reads the buffer at zip_close: the parts outlive it.
        zip_source_t* source = zip_source_buffer(zip, parts[i].data(), parts[i].size(), 0);
        if (!source || zip_file_add(zip, names[i], source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    static const SmallCatalogue catalogue;
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = (folder.dir / "input").string();
    switch (data[0]) {
    case 'C':
    case 'Z':
        write_file(path, rest);
        break;
    case 'P':
        if (!write_workbook(path, rest))
            return 0;
        break;
    default:
        return 0;
    }
    ImportOptions options;
    options.problem_limit = 8;
    try {
        const DailyImport result = read_daily_targets(path, catalogue, options);
        // Rows or problems, never both; no more problems kept than asked; a report for them.
        if (!result.accepted() && (!result.rows.empty() || problem_report(result).empty()))
            std::abort();
        if (result.problems.size() > options.problem_limit ||
            result.problems.size() > result.problem_count)
            std::abort();
    } catch (const FileError&) {
        // A file that cannot be read is refused as a whole: the expected outcome.
    }
    return 0;
}

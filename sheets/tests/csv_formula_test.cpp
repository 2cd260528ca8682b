// Codes that a spreadsheet would run as formulas: the CSV export never lets it, and the import
// reads back every code the export wrote.
#include "objv/sheets/daily_import.hpp"
#include "objv/sheets/writers.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace objv::sheets {
namespace {

// Every store code of `codes` in branch "0001", and every branch code there is.
class Stores : public Catalogue {
public:
    explicit Stores(std::vector<std::string> codes) : codes_(std::move(codes)) {}
    bool branch_exists(std::string_view) const override { return true; }
    std::optional<std::uint32_t> find_store(std::string_view,
                                            std::string_view store) const override {
        const auto it = std::find(codes_.begin(), codes_.end(), store);
        if (it == codes_.end())
            return std::nullopt;
        return static_cast<std::uint32_t>(it - codes_.begin());
    }
    bool may_write(std::string_view) const override { return true; }
    void stored_targets(Date, Date,
                        const std::function<void(std::uint32_t, Date, double)>&) const override {}
    const std::string& code(std::uint32_t id) const { return codes_[id]; }

private:
    std::vector<std::string> codes_;
};

TEST(CsvFormulas, CodesThatWouldRunAreWrittenInertAndReadBackAsTheyWere) {
    const std::vector<std::string> codes = {
        "=1+1", "+55", "-12", "@SOMA", "=HYPERLINK(\"x\")", "'=1", "'a", "'", "12", "a=b",
    };
    std::string bytes;
    {
        CsvWriter w(TargetKind::Daily, [&](std::string_view b) { bytes.append(b); });
        int day = 1;
        for (const std::string& code : codes)
            w.daily("0001", code,
                    Date{std::chrono::year(2026), std::chrono::March,
                         std::chrono::day(static_cast<unsigned>(day++))},
                    7.5);
        w.finish();
    }
    // No field of the file begins as a formula would (a quoted one is read from its first
    // character inside the quotes).
    std::istringstream lines(bytes);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ';')) {
            if (!field.empty() && field.front() == '"')
                field.erase(0, 1);
            ASSERT_FALSE(field.empty());
            EXPECT_EQ(std::string("=+-@").find(field.front()), std::string::npos) << line;
        }
    }
    char tmpl[] = "/tmp/objv-formula-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::ofstream(tmpl, std::ios::binary) << bytes;
    const Stores catalogue(codes);
    const DailyImport read = read_daily_targets(tmpl, catalogue, ImportOptions{});
    std::remove(tmpl);
    ASSERT_TRUE(read.accepted()) << problem_report(read);
    ASSERT_EQ(read.rows.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(catalogue.code(read.rows[i].store), codes[i]);
        EXPECT_EQ(read.rows[i].value, 7.5);
    }
}

} // namespace
} // namespace objv::sheets

// The text forms of numbers and dates a planner types into a spreadsheet, and the ones we write.
#include "cell_text.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace objv::sheets::detail {
namespace {

// Once a comma is present, points may only separate groups of three digits: "1.500,25" reads as
// 1500.25, while "1.50,0" and "1.5000,0" are refused. "1e400" is beyond the range of a double.
TEST(CellText, NumbersInEitherDecimalForm) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1500", 1500},
        {"1500,25", 1500.25},
        {"1.500,25", 1500.25},
        {"1.234.567,5", 1234567.5},
        {"1500.25", 1500.25},
        {" 7 ", 7},
        {"-5", -5},
        {"+3", 3},
        {"0,001", 0.001},
        {"1.500", 1.5}, // no comma: the point is the decimal mark
        {"1.50,0", std::nullopt},
        {"1,500,0", std::nullopt},
        {",5", 0.5},
        {"1.5000,0", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"R$ 10", std::nullopt},
        {"1e400", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals covers both outcomes at once: a refused text must give nullopt, not
        // 0.
        EXPECT_EQ(read_number(c.text), c.value);
    }
}

// Impossible is for text of the right shape that names no real day, such as 29 February in 2026,
// which is not a leap year. Malformed is for a wrong shape, including a two-digit year or the
// separators of one form in the order of the other.
TEST(CellText, DatesInEitherFormAndImpossibleDays) {
    using std::chrono::year, std::chrono::month, std::chrono::day;
    const struct {
        const char* text;
        DateReading reading;
        Date date;
    } cases[] = {
        {"01/03/2026", DateReading::Ok, Date{year(2026), month(3), day(1)}},
        {"1/3/2026", DateReading::Ok, Date{year(2026), month(3), day(1)}},
        {"2026-03-01", DateReading::Ok, Date{year(2026), month(3), day(1)}},
        {"29/02/2028", DateReading::Ok, Date{year(2028), month(2), day(29)}},
        {"29/02/2026", DateReading::Impossible, {}},
        {"2026-13-01", DateReading::Impossible, {}},
        {"00/03/2026", DateReading::Impossible, {}},
        {"01/03/26", DateReading::Malformed, {}},
        {"2026/03/01", DateReading::Malformed, {}},
        {"01-03-2026", DateReading::Malformed, {}},
        {"amanhã", DateReading::Malformed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Date d;
        EXPECT_EQ(read_date(c.text, d), c.reading);
        // The date is compared only after a successful reading; what d holds otherwise is left
        // open.
        if (c.reading == DateReading::Ok) {
            EXPECT_EQ(d, c.date);
        }
    }
}

TEST(CellText, WrittenNumbersAndDatesReadBackTheSame) {
    for (double v : {0.0, 0.1, 1725.5, 1e6, 12345678.91, 1e-7, 123456789012345.0}) {
        std::string s;
        append_br_number(s, v);
        // Exponents are ruled out even for 1e-7, which has to be spelled out in decimal digits.
        EXPECT_EQ(s.find('e'), std::string::npos) << s;
        // The comparison is exact, so the text must carry enough digits to restore the same
        // double.
        EXPECT_EQ(read_number(s), v) << s;
    }
    std::string s;
    append_br_date(s, Date{std::chrono::year(2026), std::chrono::month(3), std::chrono::day(9)});
    EXPECT_EQ(s, "09/03/2026");
    const Date d{std::chrono::year(2026), std::chrono::month(3), std::chrono::day(1)};
    // Serials count days from 30 December 1899, so 1 January 2026 is 46023 and 1 March, 59 days
    // later, is 46082.
    EXPECT_EQ(to_serial(d), 46082);
    EXPECT_EQ(from_serial(46082.75), d); // a time of day is dropped
}

TEST(CellText, Utf8Validity) {
    EXPECT_TRUE(valid_utf8("São Paulo"));
    // The byte E3 announces a three-byte sequence, but "o" cannot continue one. The escape ends
    // there only because "o" is no hex digit.
    EXPECT_FALSE(valid_utf8("S\xe3o"));       // Latin-1
    EXPECT_FALSE(valid_utf8("\xc0\xaf"));     // overlong
    EXPECT_FALSE(valid_utf8("\xed\xa0\x80")); // a surrogate
    EXPECT_FALSE(valid_utf8("\xe2\x82"));     // cut short
}

} // namespace
} // namespace objv::sheets::detail

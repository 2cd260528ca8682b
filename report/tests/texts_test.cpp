/*
 * Checks the text helpers behind the reports: percents, Portuguese weekday names, period and page
 * labels, and the order of store codes.
 */
#include "objv/report/texts.hpp"

#include <gtest/gtest.h>

namespace objv::report {
namespace {

TEST(ReportTexts, PercentsAreWrittenTheBrazilianWay) {
    // The argument is a fraction, not a percent: 0.0523 is 5,23%.
    EXPECT_EQ(brazilian_percent(0.0523), "5,23%");
}

TEST(ReportTexts, WeekdaysAndPeriodsInPortuguese) {
    using namespace std::chrono;
    // 1 March 2026 is a Sunday.
    EXPECT_EQ(weekday_name(weekday_of(2026y / March / 1)), "domingo");
    EXPECT_EQ(weekday_name(weekday_of(2026y / March / 3)), "terça-feira");
    EXPECT_EQ(weekday_name(weekday_of(2026y / March / 7)), "sábado");
    EXPECT_TRUE(is_weekend(2026y / March / 7));
    EXPECT_FALSE(is_weekend(2026y / March / 6));
    // Equal first and last months print once, without the "a" that joins a range.
    EXPECT_EQ(period_text(2026y / March, 2026y / March), "03/2026");
    EXPECT_EQ(period_text(2025y / November, 2026y / February), "11/2025 a 02/2026");
    EXPECT_EQ(page_label(2, 5), "Página 2 de 5");
}

// "2" comes before "10" by value, where text order would reverse them. Codes of equal value such
// as "010" and "10" still need a fixed order, one way only, and a code is not less than itself, as
// sorting requires.
TEST(ReportTexts, StoreCodesSortAsNumbersWhenTheyAreNumbers) {
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"2", "10", true},  {"10", "2", false}, {"02", "10", true},  {"12", "12", false},
        {"A1", "B1", true}, {"9", "A", true},   {"010", "10", true}, {"10", "010", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(store_code_less(c.a, c.b), c.less);
    }
}

} // namespace
} // namespace objv::report

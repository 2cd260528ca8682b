// Numbers in Brazilian form: thousands dots, a decimal comma, one rounding.
#include "objv/wire/number_text.hpp"

#include <gtest/gtest.h>

namespace objv::wire {
namespace {

TEST(NumberText, BrazilianFormWithThousandsDotsAndDecimalComma) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1725.5, 2, "1.725,50"},
        {0, 2, "0,00"},
        {0.29, 2, "0,29"},
        {100, 2, "100,00"},
        {100000, 2, "100.000,00"},
        {999.999, 2, "1.000,00"},
        {1234567.891, 2, "1.234.567,89"},
        {-1725.5, 2, "-1.725,50"},
        {-1000.05, 2, "-1.000,05"},
        {-0.001, 2, "0,00"}, // rounds to zero: no sign
        {0.005, 2, "0,01"},  // half away from zero
        {1725.0, 0, "1.725"},
        {-1234.4, 0, "-1.234"},
        {2.5, -1, "2,5"},
        {1234567.25, -1, "1.234.567,25"},
        {1e20, 2, "100.000.000.000.000.000.000,00"}, // beyond whole cents in 64 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(brazilian_number(c.value, c.decimals), c.text);
    }
    EXPECT_EQ(brazilian_number(1725.5), "1.725,50"); // two decimals unless told otherwise
}

} // namespace
} // namespace objv::wire

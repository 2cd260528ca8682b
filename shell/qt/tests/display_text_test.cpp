// Numbers as a planner reads them on the desktop: thousands dot, decimal comma, money with two
// decimals and quantities whole; other values as the fields print them.
#include "objv/shell/qt/display_text.hpp"

#include <gtest/gtest.h>

namespace objv::shell::qt {
namespace {

using namespace std::chrono;

TEST(DisplayText, NumbersInBrazilianFormByWhatTheFieldHolds) {
    const struct {
        wire::Value value;
        const char* field;
        const char* shown;
    } cases[] = {
        {1725.5, "VRMETAVNDLOJ", "1.725,50"},
        {0.0, "VRMETAVNDLOJ", "0,00"},
        {-1234567.891, "VRMETAVNDLOJ", "-1.234.567,89"},
        {999.999, "VRMETAVNDLOJ", "1.000,00"},
        {std::int64_t{1500}, "VRMETAVNDLOJ", "1.500,00"},
        {1725.0, "QTOBJPRODVENDA", "1.725"},
        {12.0, "QTOBJPRODVENDA", "12"},
        {2.5, "QTOBJPRODVENDA", "2,5"},
        {1234567.25, "OTHER", "1.234.567,25"},
        {std::int64_t{-1234}, "COUNT", "-1.234"},
        {std::string("1.725"), "CDLOJA", "1.725"},
        {wire::Date{2026y, March, 1d}, "DTMETAVNDLOJ", "01/03/2026"},
        {std::monostate{}, "VRMETAVNDLOJ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(display_text(c.value, c.field), c.shown);
    }
}

} // namespace
} // namespace objv::shell::qt

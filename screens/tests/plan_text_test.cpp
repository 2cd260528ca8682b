#include "objv/screens/plan_text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace objv::planning;

TEST(PlanText, AmountsInBrazilianOrPlainForm) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.725,50", 1725.5},     {"1725,5", 1725.5},      {"1725.50", 1725.5},
        {" 45.000,00 ", 45000.0}, {"-10", -10.0},          {"0", 0.0},
        {"", std::nullopt},       {"1,2,3", std::nullopt}, {"1.2.3", std::nullopt},
        {"12a", std::nullopt},    {"inf", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_amount(c.text), c.value);
    }
}

TEST(PlanText, WeightsAreSevenAmountsNoneNegative) {
    EXPECT_EQ(parse_weights("1;1;1;1;1,2;1,5;0,8"),
              (std::vector<double>{1, 1, 1, 1, 1.2, 1.5, 0.8}));
    EXPECT_EQ(parse_weights("1;1;1;1;1;1"), std::nullopt);
    EXPECT_EQ(parse_weights("1;1;1;1;1;1;1;1"), std::nullopt);
    EXPECT_EQ(parse_weights("1;1;1;1;1;1;-1"), std::nullopt);
    EXPECT_EQ(parse_weights("1;1;;1;1;1;1"), std::nullopt);
}

TEST(PlanText, ClosedDaysAreDaysOfTheMonthOnceEach) {
    EXPECT_EQ(parse_closed_days("", 31), std::vector<unsigned>{});
    EXPECT_EQ(parse_closed_days("21; 3", 30), (std::vector<unsigned>{3, 21}));
    EXPECT_EQ(parse_closed_days("29", 28), std::nullopt);
    EXPECT_EQ(parse_closed_days("0", 31), std::nullopt);
    EXPECT_EQ(parse_closed_days("3;3", 31), std::nullopt);
    EXPECT_EQ(parse_closed_days("3;", 31), std::nullopt);
    EXPECT_EQ(parse_closed_days("x", 31), std::nullopt);
}

TEST(PlanText, WeekdayShortNames) {
    EXPECT_EQ(weekday_abbreviation(0), "dom");
    EXPECT_EQ(weekday_abbreviation(6), "sáb");
}

} // namespace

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

TEST(PlanText, TypedSharesAreStoresWithAPerCentOnceEach) {
    struct Case {
        const char* text;
        std::optional<std::string> plain;
    };
    const Case cases[] = {
        {"", std::string()},
        {" 0001/9=2,5; 0002/13=1 ", std::string("0001/9=2.5;0002/13=1")},
        {"0001/9=0", std::string("0001/9=0")},
        {"0001/9=100", std::string("0001/9=100")},
        {"0001/9=100,01", std::nullopt}, // more than the whole total
        {"0001/9=-1", std::nullopt},
        {"0001/9=2;0001/9=3", std::nullopt}, // the same store twice
        {"001/9=2", std::nullopt},           // a branch code has four characters
        {"0001/=2", std::nullopt},
        {"0001/9", std::nullopt},
        {"0001/9=", std::nullopt},
        {"0001/9=2;;0002/1=1", std::nullopt},
        {"0001-9=2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_typed_shares(c.text), c.plain);
    }
}

TEST(PlanText, WeekdayShortNames) {
    EXPECT_EQ(weekday_abbreviation(0), "dom");
    EXPECT_EQ(weekday_abbreviation(6), "sáb");
}

} // namespace

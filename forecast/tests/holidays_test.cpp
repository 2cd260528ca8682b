/*
 * Checks the holiday calendar, and the mapping of a day to its counterpart in earlier years,
 * against dates written out in the tests. A helper flattens a month's holidays into strings, so
 * one vector comparison covers day, name, order and count. The tests share no state, and in the
 * table-driven ones SCOPED_TRACE ties a failure to its row.
 */
#include "objv/forecast/holidays.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono;
using objv::forecast::easter_sunday;
using objv::forecast::history_date;
using objv::forecast::national_holidays;

// Nothing is sorted here: entries keep the order national_holidays returns, so a wrong order fails
// the comparison.
std::vector<std::string> listed(year_month ym) {
    std::vector<std::string> out;
    for (const auto& h : national_holidays(ym))
        out.push_back(std::to_string(static_cast<unsigned>(h.date.day())) + " " + h.name);
    return out;
}

// Dates as the federal calendar published them.
TEST(Holidays, MovableFeastsFollowEaster) {
    struct Case {
        int year;
        unsigned easter_month, easter_day;
        std::vector<std::string> february, march, april, may, june;
    };
    // Carnaval falls 47 days before Easter, Sexta-feira Santa 2 days before and Corpus Christi 60
    // days after: 31 March 2024 gives 13 February, 29 March and 30 May. In 2038 Easter is so late
    // that Sexta-feira Santa follows the fixed 21 April, which reverses the April list.
    const Case cases[] = {
        {2024,
         3,
         31,
         {"13 Carnaval"},
         {"29 Sexta-feira Santa"},
         {"21 Tiradentes"},
         {"1 Dia do Trabalho", "30 Corpus Christi"},
         {}},
        {2025,
         4,
         20,
         {},
         {"4 Carnaval"},
         {"18 Sexta-feira Santa", "21 Tiradentes"},
         {"1 Dia do Trabalho"},
         {"19 Corpus Christi"}},
        {2026,
         4,
         5,
         {"17 Carnaval"},
         {},
         {"3 Sexta-feira Santa", "21 Tiradentes"},
         {"1 Dia do Trabalho"},
         {"4 Corpus Christi"}},
        {2038,
         4,
         25,
         {},
         {"9 Carnaval"},
         {"21 Tiradentes", "23 Sexta-feira Santa"},
         {"1 Dia do Trabalho"},
         {"24 Corpus Christi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const year y{c.year};
        EXPECT_EQ(easter_sunday(y), (year_month_day{y, month{c.easter_month}, day{c.easter_day}}));
        EXPECT_EQ(listed(y / February), c.february);
        EXPECT_EQ(listed(y / March), c.march);
        EXPECT_EQ(listed(y / April), c.april);
        EXPECT_EQ(listed(y / May), c.may);
        EXPECT_EQ(listed(y / June), c.june);
    }
}

TEST(Holidays, FixedDatesAndTheNewNovemberHoliday) {
    EXPECT_EQ(listed(year{2026} / January),
              (std::vector<std::string>{"1 Confraternização Universal"}));
    EXPECT_EQ(listed(year{2026} / September),
              (std::vector<std::string>{"7 Independência do Brasil"}));
    EXPECT_EQ(listed(year{2026} / October),
              (std::vector<std::string>{"12 Nossa Senhora Aparecida"}));
    EXPECT_EQ(listed(year{2026} / December), (std::vector<std::string>{"25 Natal"}));
    // This November and the next bracket the change: the 20th must be absent in 2023 and present
    // in 2024.
    EXPECT_EQ(listed(year{2023} / November),
              (std::vector<std::string>{"2 Finados", "15 Proclamação da República"}));
    EXPECT_EQ(listed(year{2024} / November),
              (std::vector<std::string>{"2 Finados", "15 Proclamação da República",
                                        "20 Dia Nacional de Zumbi e da Consciência Negra"}));
    // Even an Easter on 25 April puts Corpus Christi on 24 June, so no movable feast reaches July.
    EXPECT_TRUE(listed(year{2026} / July).empty());
}

TEST(Holidays, HistoryKeepsTheWeekdayAcrossYearEndsAndLeapDays) {
    struct Case {
        year_month_day day;
        int years;
        year_month_day expected;
    };
    // Each year back is 52 whole weeks, or 364 days: two years before 31 March 2026 is 728 days
    // earlier, 2 April 2024.
    const Case cases[] = {
        {2026y / March / 2, 1, 2025y / March / 3},     // Monday to Monday
        {2025y / January / 1, 1, 2024y / January / 3}, // across the year end
        {2025y / March / 1, 1, 2024y / March / 2},     // over a leap day
        {2024y / February / 29, 1, 2023y / March / 2}, // from the leap day itself
        {2026y / March / 31, 2, 2024y / April / 2},    // two years back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(static_cast<int>(c.day.year())) + "-" +
                     std::to_string(static_cast<unsigned>(c.day.month())) + "-" +
                     std::to_string(static_cast<unsigned>(c.day.day())));
        const year_month_day back = history_date(c.day, c.years);
        EXPECT_EQ(back, c.expected);
        // Does not depend on the table: an expected date copied from a wrong result still fails if
        // its weekday differs.
        EXPECT_EQ(weekday(sys_days(back)), weekday(sys_days(c.day)));
    }
}

} // namespace

// The national holidays of a span of years as a table looked up by day, so that forecasting
// thousands of stores asks for each day's holiday without building month lists again.
//
// A holiday is known by its name in every year: the Sexta-feira Santa of 2024 and of 2025 are the
// same holiday on different dates, which is how a moving holiday is aligned by its date rule.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace objv::forecast {

class HolidayCalendar {
public:
    // HolidayCalendar() — The holidays of the years first..last (inclusive); a day outside them
    // is no holiday.
    HolidayCalendar(std::chrono::year first, std::chrono::year last);

    // holiday() — The holiday falling on the day, as an index into names(), or -1.
    int holiday(std::chrono::sys_days day) const;

    // date_of() — The day the holiday falls on in the year, when the year is in the table.
    std::optional<std::chrono::sys_days> date_of(int holiday, std::chrono::year year) const;

    const std::vector<std::string>& names() const { return names_; }

private:
    std::chrono::sys_days first_day_;
    std::chrono::year first_year_;
    std::vector<signed char> by_day_;           // holiday index per day from first_day_, or -1
    std::vector<std::vector<int>> day_by_year_; // [year - first][holiday] = day offset, or -1
    std::vector<std::string> names_;
};

} // namespace objv::forecast

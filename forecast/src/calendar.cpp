/*
 * Lays the national holidays of a span of years into two tables that share one numbering of
 * holiday names: one goes from a day to its holiday, the other from a holiday and year to its
 * date. The constructor fills both, and the lookups only read them.
 */
#include "objv/forecast/calendar.hpp"

#include "objv/forecast/holidays.hpp"

#include <algorithm>
#include <stdexcept>

namespace objv::forecast {

using namespace std::chrono;

HolidayCalendar::HolidayCalendar(year first, year last)
    : first_day_(sys_days{first / January / 1}), first_year_(first) {
    if (last < first)
        throw std::invalid_argument("HolidayCalendar: last year before the first");
    const sys_days end{(last + years{1}) / January / 1};
    by_day_.assign(static_cast<std::size_t>((end - first_day_).count()), -1);
    for (year y = first; y <= last; ++y) {
        std::vector<int>& of_year = day_by_year_.emplace_back(names_.size(), -1);
        for (unsigned m = 1; m <= 12; ++m)
            for (const Holiday& h : national_holidays(y / month{m})) {
                auto it = std::find(names_.begin(), names_.end(), h.name);
                const int index = static_cast<int>(it - names_.begin());
                if (it == names_.end())
                    names_.push_back(h.name);
                const int offset = static_cast<int>((sys_days{h.date} - first_day_).count());
                // When two holidays share a date, as Tiradentes and Good Friday did in 2000, the
                // day keeps only the one written last, while of_year still holds both.
                by_day_[static_cast<std::size_t>(offset)] = static_cast<signed char>(index);
                // Rows of earlier years stay shorter when a new name appears. From 2018, eleven
                // names fill indices 0 to 10 and the 2024 holiday gets 11, so date_of must check
                // the row's size.
                of_year.resize(names_.size(), -1);
                of_year[static_cast<std::size_t>(index)] = offset;
            }
    }
}

int HolidayCalendar::holiday(sys_days day) const {
    const auto i = (day - first_day_).count();
    return i >= 0 && i < static_cast<long>(by_day_.size()) ? by_day_[static_cast<std::size_t>(i)]
                                                           : -1;
}

std::optional<sys_days> HolidayCalendar::date_of(int holiday, year y) const {
    const int k = static_cast<int>(y) - static_cast<int>(first_year_);
    if (k < 0 || k >= static_cast<int>(day_by_year_.size()) || holiday < 0)
        return std::nullopt;
    const std::vector<int>& of_year = day_by_year_[static_cast<std::size_t>(k)];
    if (static_cast<std::size_t>(holiday) >= of_year.size() ||
        of_year[static_cast<std::size_t>(holiday)] < 0)
        return std::nullopt;
    return first_day_ + days(of_year[static_cast<std::size_t>(holiday)]);
}

} // namespace objv::forecast

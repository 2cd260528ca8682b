#include "objv/forecast/forecast.hpp"

#include <algorithm>
#include <cmath>

namespace objv::forecast {

using namespace std::chrono;

namespace {

constexpr int kYear = 364; // a year of whole weeks, so that weekdays align
constexpr int kYearsRead = 3;
constexpr int kYearlyHalfWindow = 7; // the yearly pattern of a day reads two weeks around it
constexpr int kYearlyMinimum = 5;    // days the yearly pattern of a day needs
constexpr int kHolidayNeighbours[] = {-14, -7, 7, 14};

std::size_t monday_first(sys_days d) {
    return (weekday(d).c_encoding() + 6) % 7;
}

// The history a forecast reads: the days before the cut-off, from the first day with sales and
// at most three years back, with what each day tells.
class History {
public:
    History(const DailySeries& s, sys_days cutoff, const HolidayCalendar& cal, const DayEffects* fx)
        : s_(s), cal_(cal), fx_(fx), cutoff_(cutoff) {
        from_ = std::max(s.first, cutoff - days(kYearsRead * kYear));
        while (from_ < cutoff && s.at(from_) <= 0)
            from_ += days(1);
        const auto n = std::max<long>(0, (cutoff - from_).count());
        usable_.assign(static_cast<std::size_t>(n), false);
        for (long i = 0; i < n; ++i) {
            const sys_days d = from_ + days(i);
            usable_[static_cast<std::size_t>(i)] =
                s.at(d) > 0 && cal.holiday(d) < 0 && !(fx && fx->affects(d));
        }
        find_open_weekdays();
        find_profile();
    }

    sys_days from() const { return from_; }
    sys_days cutoff() const { return cutoff_; }
    double sales(sys_days d) const { return inside(d) ? s_.at(d) : 0.0; }
    bool inside(sys_days d) const { return d >= from_ && d < cutoff_; }
    // A day that tells the store's normal sales: sold, no holiday, no event.
    bool usable(sys_days d) const {
        return inside(d) && usable_[static_cast<std::size_t>((d - from_).count())];
    }
    bool open(sys_days d) const { return open_[monday_first(d)]; }
    // A usable day on an open weekday, whose weekday-adjusted sales enter the level.
    bool counted(sys_days d) const { return usable(d) && open(d); }
    double adjusted(sys_days d) const { return s_.at(d) / profile_[monday_first(d)]; }
    long usable_days() const { return std::count(usable_.begin(), usable_.end(), true); }
    int open_weekdays() const {
        return static_cast<int>(std::count(open_.begin(), open_.end(), true));
    }
    const WeekdayProfile& profile() const { return profile_; }
    const HolidayCalendar& calendar() const { return cal_; }
    const DayEffects* effects() const { return fx_; }

private:
    // A weekday is open when the store sold on most of its ordinary days in the last year.
    void find_open_weekdays() {
        std::array<int, 7> sold{}, seen{};
        for (sys_days d = std::max(from_, cutoff_ - days(kYear)); d < cutoff_; d += days(1)) {
            if (cal_.holiday(d) >= 0 || (fx_ && fx_->affects(d)))
                continue;
            ++seen[monday_first(d)];
            sold[monday_first(d)] += s_.at(d) > 0;
        }
        for (std::size_t k = 0; k < 7; ++k)
            open_[k] = seen[k] > 0 && 2 * sold[k] > seen[k];
    }

    // Each usable day against the mean of the open days of its centred week, which a steady
    // trend leaves unbiased; a weekday without such a week takes its plain mean instead.
    void find_profile() {
        std::array<double, 7> sum{}, plain{};
        std::array<int, 7> n{}, plain_n{};
        for (sys_days d = std::max(from_, cutoff_ - days(kYear)); d < cutoff_; d += days(1)) {
            if (!counted(d))
                continue;
            plain[monday_first(d)] += s_.at(d);
            ++plain_n[monday_first(d)];
            double week = 0;
            int week_n = 0;
            bool whole = true;
            for (int j = -3; j <= 3 && whole; ++j) {
                const sys_days e = d + days(j);
                if (!open(e))
                    continue;
                whole = usable(e);
                week += s_.at(e);
                ++week_n;
            }
            if (!whole)
                continue;
            sum[monday_first(d)] += s_.at(d) / (week / week_n);
            ++n[monday_first(d)];
        }
        bool every = true;
        for (std::size_t k = 0; k < 7; ++k)
            every = every && (!open_[k] || n[k] > 0);
        double mean = 0;
        for (std::size_t k = 0; k < 7; ++k) {
            if (!open_[k])
                profile_[k] = 0;
            else if (every)
                profile_[k] = sum[k] / n[k];
            else
                profile_[k] = plain_n[k] ? plain[k] / plain_n[k] : 0;
            mean += profile_[k];
        }
        const int open_n = open_weekdays();
        mean = open_n ? mean / open_n : 0;
        for (std::size_t k = 0; k < 7; ++k)
            profile_[k] = open_[k] && mean > 0 && profile_[k] > 0 ? profile_[k] / mean
                          : open_[k]                              ? 1.0
                                                                  : 0.0;
    }

    const DailySeries& s_;
    const HolidayCalendar& cal_;
    const DayEffects* fx_;
    sys_days cutoff_, from_;
    std::vector<bool> usable_;
    std::array<bool, 7> open_{};
    WeekdayProfile profile_{};
};

// The mean weekday-adjusted sales of a year before the cut-off, at the mean of its days.
struct YearLevel {
    double level = 0, centre = 0; // centre in days from the cut-off
};

std::optional<YearLevel> year_level(const History& h, int k) {
    double sum = 0, t = 0;
    int n = 0;
    for (sys_days d = h.cutoff() - days(k * kYear); d < h.cutoff() - days((k - 1) * kYear);
         d += days(1))
        if (h.counted(d)) {
            sum += h.adjusted(d);
            t += static_cast<double>((d - h.cutoff()).count());
            ++n;
        }
    if (n < kUsableDaysPerYear * h.open_weekdays() / 7 || n == 0)
        return std::nullopt;
    return YearLevel{sum / n, t / n};
}

// The level line: straight through the last two years' levels, and through the two before them
// for days older than the second; flat with one year; flat at the recent mean before that.
class Level {
public:
    explicit Level(const History& h) {
        const auto y1 = year_level(h, 1);
        if (y1) {
            const auto y2 = year_level(h, 2);
            a_ = *y1;
            if (y2) {
                method_ = Method::Full;
                slope_ = (y1->level - y2->level) / (y1->centre - y2->centre);
                b_ = *y2;
                if (const auto y3 = year_level(h, 3)) {
                    old_slope_ = (y2->level - y3->level) / (y2->centre - y3->centre);
                    has_old_ = true;
                }
            } else {
                method_ = Method::OneYear;
            }
            return;
        }
        // The last eight weeks with sales in the last year.
        double sum = 0;
        int n = 0;
        for (sys_days d = h.cutoff() - days(1);
             d >= h.from() && d >= h.cutoff() - days(kYear) && n < kRecentDays; d -= days(1))
            if (h.counted(d)) {
                sum += h.adjusted(d);
                ++n;
            }
        if (n >= kRecentMinimum) {
            method_ = Method::Recent;
            a_.level = sum / n;
        }
    }

    Method method() const { return method_; }
    double at(double t) const {
        const double v = has_old_ && t < b_.centre ? b_.level + old_slope_ * (t - b_.centre)
                                                   : a_.level + slope_ * (t - a_.centre);
        return std::max(0.0, v);
    }

private:
    Method method_ = Method::NoHistory;
    YearLevel a_, b_;
    double slope_ = 0, old_slope_ = 0;
    bool has_old_ = false;
};

double offset(const History& h, sys_days d) {
    return static_cast<double>((d - h.cutoff()).count());
}

// The yearly pattern of a day: the weekday-adjusted sales of the same weeks one, two and three
// years back against the level line there, pooled.
std::optional<double> yearly(const History& h, const Level& level, sys_days day) {
    double sales = 0, line = 0;
    int n = 0;
    for (int k = 1; k <= kYearsRead; ++k)
        for (int j = -kYearlyHalfWindow; j <= kYearlyHalfWindow; ++j) {
            const sys_days e = day - days(k * kYear) + days(j);
            if (!h.counted(e))
                continue;
            sales += h.adjusted(e);
            line += level.at(offset(h, e));
            ++n;
        }
    if (n < kYearlyMinimum || line <= 0)
        return std::nullopt;
    return sales / line;
}

// A holiday's effect: its sales in the years before against the same weekday one and two weeks
// around it, averaged over the years; 0 when the store closed on it, 1 when never seen.
double holiday_effect(const History& h, int holiday, sys_days day) {
    const year y = year_month_day{day}.year();
    double sum = 0;
    int n = 0;
    for (int k = 1; k <= kYearsRead; ++k) {
        const auto past = h.calendar().date_of(holiday, y - years{k});
        if (!past || !h.inside(*past) || (h.effects() && h.effects()->affects(*past)) ||
            !h.open(*past))
            continue;
        double around = 0;
        int around_n = 0;
        for (int j : kHolidayNeighbours)
            if (h.usable(*past + days(j))) {
                around += h.sales(*past + days(j));
                ++around_n;
            }
        if (around_n == 0 || around <= 0)
            continue;
        sum += h.sales(*past) / (around / around_n);
        ++n;
    }
    return n ? sum / n : 1.0;
}

} // namespace

MonthForecast forecast_month(const DailySeries& sales, const MonthRequest& r,
                             const HolidayCalendar& calendar) {
    const History h(sales, r.cutoff, calendar, r.effects);
    const Level level(h);
    MonthForecast out;
    out.method = level.method();
    const sys_days first{r.month / day{1}};
    const sys_days last{r.month / std::chrono::last};
    out.days.assign(static_cast<std::size_t>((last - first).count() + 1), 0.0);
    if (out.method == Method::NoHistory)
        return out;
    out.profile = h.profile();
    const bool seasonal = out.method == Method::Full || out.method == Method::OneYear;
    // The month's own pattern stands in for a day whose weeks a year back hold too few sales.
    std::optional<double> month_pattern;
    if (seasonal) {
        double s = 0;
        int n = 0;
        for (sys_days d = first; d <= last; d += days(1))
            if (const auto p = yearly(h, level, d)) {
                s += *p;
                ++n;
            }
        if (n)
            month_pattern = s / n;
    }
    const double uplift = 1.0 + r.uplift_percent / 100.0;
    for (sys_days d = first; d <= last; d += days(1)) {
        if (r.closed.count(d) || !h.open(d))
            continue;
        double v = level.at(offset(h, d)) * h.profile()[monday_first(d)];
        if (seasonal)
            v *= yearly(h, level, d).value_or(month_pattern.value_or(1.0));
        if (const int hol = calendar.holiday(d); hol >= 0)
            v *= holiday_effect(h, hol, d);
        if (r.effects)
            v *= r.effects->factor(d);
        v *= uplift;
        out.days[static_cast<std::size_t>((d - first).count())] = v;
        out.total += v;
    }
    return out;
}

std::optional<WeekdayProfile> weekday_profile(const DailySeries& sales, sys_days cutoff,
                                              const HolidayCalendar& calendar,
                                              const DayEffects* effects) {
    const History h(sales, cutoff, calendar, effects);
    if (h.usable_days() < kRecentMinimum)
        return std::nullopt;
    return h.profile();
}

const char* method_text(Method m) {
    switch (m) {
    case Method::Full:
        return "previsão completa";
    case Method::OneYear:
        return "um ano de histórico, sem tendência";
    case Method::Recent:
        return "últimas oito semanas";
    case Method::NoHistory:
        break;
    }
    return "sem histórico";
}

} // namespace objv::forecast

/*
 * Turns dates, months, shares and page numbers into the Portuguese text of the reports, and orders
 * store codes for their tables. weekday_of sets the numbering, 0 for Sunday to 6 for Saturday,
 * that is_weekend tests and weekday_name takes as its index. The functions keep no state beyond a
 * constant table of names, so they can be called in any order.
 */
#include "objv/report/texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace objv::report {

std::string brazilian_percent(double share) {
    return brazilian_number(share * 100.0) + "%";
}

const std::string& weekday_name(unsigned weekday) {
    static const std::array<std::string, 7> names = {"domingo",      "segunda-feira", "terça-feira",
                                                     "quarta-feira", "quinta-feira",  "sexta-feira",
                                                     "sábado"};
    return names[weekday % 7];
}

unsigned weekday_of(wire::Date d) {
    return std::chrono::weekday(std::chrono::sys_days(d)).c_encoding();
}

bool is_weekend(wire::Date d) {
    const unsigned w = weekday_of(d);
    return w == 0 || w == 6;
}

std::string month_text(std::chrono::year_month ym) {
    return fmt::format("{:02d}/{:04d}", static_cast<unsigned>(ym.month()),
                       static_cast<int>(ym.year()));
}

std::string period_text(std::chrono::year_month first, std::chrono::year_month last) {
    if (first == last)
        return month_text(first);
    return month_text(first) + " a " + month_text(last);
}

std::string date_text(wire::Date d) {
    return fmt::format("{:02d}/{:02d}/{:04d}", static_cast<unsigned>(d.day()),
                       static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
}

std::string page_label(int page, int page_count) {
    return fmt::format("Página {} de {}", page, page_count);
}

// Codes made of digits compare by value without being converted, so no length can overflow: past
// the leading zeros the longer one is larger, and "9" comes before "010". Equal values fall
// through to plain text, which puts "007" before "7".
bool store_code_less(const std::string& a, const std::string& b) {
    auto digits = [](const std::string& s) {
        return !s.empty() &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (digits(a) && digits(b)) {
        auto strip = [](const std::string& s) {
            auto p = s.find_first_not_of('0');
            return p == std::string::npos ? std::string() : s.substr(p);
        };
        const std::string x = strip(a), y = strip(b);
        if (x.size() != y.size())
            return x.size() < y.size();
        if (x != y)
            return x < y;
    }
    return a < b;
}

} // namespace objv::report

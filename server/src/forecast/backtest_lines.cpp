// objvenda-server backtest: the forecast scored over the stores' last whole months.
#include "objv/server/forecast_admin.hpp"

#include "forecast/sales_history.hpp"
#include "storage/storage.hpp"

#include "objv/forecast/backtest.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace objv::server::admin {

using namespace std::chrono;

namespace {

// 364 days are exactly 52 weeks, so stepping back by it lands on the same weekday. With kYearsRead
// the sales read begins 3 * 364 + 364 = 1456 days before the first month scored.
constexpr int kYear = 364;
constexpr int kYearsRead = 3;

// Formats the WAPE with two decimals and a decimal comma, so 0.1234 prints as "12,34 %". When
// wape() has no value the column holds "-", which keeps the row's columns aligned.
std::string percent(const forecast::Errors& e) {
    const auto w = e.wape();
    if (!w)
        return "-";
    std::string s = fmt::format("{:.2f} %", 100 * *w);
    for (char& ch : s)
        if (ch == '.')
            ch = ',';
    return s;
}

// The method columns come out in the order of b.by_method, while the heading follows
// kBacktestMethods; the two orders must agree or figures land under the wrong method.
std::string line(std::string_view who, const forecast::StoreBacktest& b) {
    std::string out = fmt::format("{}\t{}", who, b.months_scored);
    for (const forecast::Errors& e : b.by_method)
        out += "\t" + percent(e);
    return out;
}

} // namespace

std::vector<std::string> backtest_lines(const std::string& db, int months) {
    if (months < 1 || months > 36)
        throw std::runtime_error("Meses do backtest devem estar entre 1 e 36.");
    Storage storage(db, 1);
    return storage.with_connection([&](Connection& c) {
        const std::optional<wire::Date> last = last_sales_day(c);
        if (!last)
            throw std::runtime_error("Nenhuma venda realizada em VNDREALLOJA.");
        // The last whole month: the month of the last day when that day ends it.
        year_month end{last->year(), last->month()};
        // With a last sale on 2024-05-31 May is kept; with one on 2024-05-30 May is incomplete and
        // the end steps back to April.
        if (year_month_day{end / std::chrono::last} != *last)
            end -= std::chrono::months(1);
        std::vector<year_month> held_out;
        // Filled oldest first, because front() is taken below as the start of the period: 3 months
        // ending in 2024-04 give February, March, April.
        for (int k = months - 1; k >= 0; --k)
            held_out.push_back(end - std::chrono::months(k));
        const sys_days first_month{held_out.front() / day{1}};
        const sys_days last_month{end / std::chrono::last};
        // The forecast reads three years before each month; a year back by weekday one more.
        const sys_days from = first_month - days(kYearsRead * kYear + kYear);
        const std::vector<StoreSales> stores =
            read_sales(c, wire::Date{from}, wire::Date{last_month});
        const forecast::HolidayCalendar calendar{year_month_day{from}.year(),
                                                 year_month_day{last_month}.year()};
        std::vector<std::string> out;
        std::string heading = fmt::format(
            "Backtest de {} mês(es), {:04}-{:02} a {:04}-{:02}: WAPE por método\nloja\tmeses",
            months, static_cast<int>(held_out.front().year()),
            static_cast<unsigned>(held_out.front().month()), static_cast<int>(end.year()),
            static_cast<unsigned>(end.month()));
        for (const forecast::BacktestMethod m : forecast::kBacktestMethods)
            heading += fmt::format("\t{}", forecast::backtest_method_text(m));
        out.push_back(std::move(heading));
        forecast::StoreBacktest all;
        for (const StoreSales& s : stores) {
            const forecast::StoreBacktest b = forecast::backtest_store(s.sales, held_out, calendar);
            // The total row is computed from the errors accumulated over the stores, not by
            // averaging their printed percentages.
            all += b;
            out.push_back(line(s.branch + "/" + s.store, b));
        }
        out.push_back(line("total", all));
        return out;
    });
}

} // namespace objv::server::admin

// setPlanPrevisao: each destination store's month from the forecast of its actual sales
// (objv/forecast/forecast.hpp), times an uplift, written as one batch like the other plans.
//
// Arguments: branch list, all-branches flag, store list, all-stores flag, the month (any day of
// it), the uplift (%), the closed days ("1;21"), whether to replace the month (else only the days
// without a target are written) and whether to simulate. The answer is plan_from_sales.hpp's,
// with each store's method (the fallback used) and its forecast's error over its last months.
#include "approval/month_lock.hpp"
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/errors.hpp"
#include "forecast/events.hpp"
#include "methods/methods.hpp"
#include "methods/plan_from_sales.hpp"
#include "methods/plan_amounts.hpp"

#include "objv/forecast/forecast.hpp"
#include "objv/forecast/share_out.hpp"

#include <fmt/format.h>

#include <cmath>

namespace objv::server {

using namespace std::chrono;

namespace {
constexpr int kYear = 364;
// The forecast reads three years; its error is scored over three months before the cut-off.
constexpr int kDaysRead = 4 * kYear + 100;
} // namespace

MethodResult set_plan_previsao(Call& call) {
    Args a(call.method, call.params,
           {"lista de filiais", "indicador de todas as filiais", "lista de lojas",
            "indicador de todas as lojas", "mês", "reajuste (%)", "dias fechados", "substituir",
            "simular"});
    Destination dest = Destination::from_args(a, 0);
    require_write(call.context.who);
    restrict_destination(call.context.who, dest);
    const plan_sales::Month m = plan_sales::month_of(a.date(4));
    const double uplift = a.number(5);
    const std::set<wire::Date> closed = plan_sales::closed_days(a, 6, m);
    const bool replace = a.boolean(7), simulate = a.boolean(8);
    check_uplift(uplift);

    const std::string cte = destination_cte(call.storage.engine(), dest);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    return call.storage.with_connection([&](Connection& c) -> MethodResult {
        WriteTransaction tx(c);
        lock_daily_targets(c);
        require_open_months(c, cte, dest, m.first, m.last);
        const wire::Date from{sys_days{m.first} - days(kDaysRead)};
        const std::vector<plan_sales::Store> stores =
            plan_sales::destination_stores(c, cte, dest, from, m);
        if (stores.empty())
            throw Refusal("Nenhuma loja de destino encontrada.");
        const forecast::HolidayCalendar calendar{from.year(), m.last.year()};
        const auto events = store_events(c, cte, dest, from, m.last);
        std::set<sys_days> closed_days;
        for (const wire::Date d : closed)
            closed_days.insert(sys_days{d});
        std::vector<plan_sales::Planned> planned;
        bool any = false;
        for (const plan_sales::Store& s : stores) {
            const auto e = events.find({s.branch, s.store});
            const forecast::DayEffects* effects = e == events.end() ? nullptr : &e->second;
            // Planning ahead: the history ends with the store's last day with sales.
            const sys_days cutoff = s.sales.sales.empty()
                                        ? sys_days{m.first}
                                        : std::min(sys_days{m.first}, s.sales.end());
            const forecast::MonthForecast f =
                forecast::forecast_month(s.sales,
                                         {.month = year_month{m.first.year(), m.first.month()},
                                          .cutoff = cutoff,
                                          .closed = closed_days,
                                          .uplift_percent = uplift,
                                          .effects = effects},
                                         calendar);
            const long long cents = std::llround(f.total * 100);
            any = any || cents > 0;
            planned.push_back({&s, forecast::apportion_cents(cents, f.days),
                               forecast::method_text(f.method),
                               plan_sales::forecast_error(s.sales, cutoff, calendar, effects)});
        }
        if (!any)
            throw Refusal(fmt::format("Nenhuma das {} lojas escolhidas tem vendas realizadas "
                                      "para a previsão.",
                                      stores.size()));
        wire::DataPacket out =
            plan_sales::write_plan(c, stamp, cte, dest, m, planned, replace, simulate);
        if (!simulate)
            tx.commit();
        return out;
    });
}

} // namespace objv::server

// setPlanTotalRede: one total for the chain, a region or some branches, shared out to their
// stores and phased over each store's open days (objv/forecast/share_out.hpp), met to the cent
// at every level; it replaces the month of those stores, as one batch like the other plans.
//
// Arguments: the region (empty: the branches), branch list, all-branches flag, the month (any
// day of it), the total, the basis ("V": actual sales of the base month, "M": its targets), the
// base month (any day of it), the typed shares of new stores ("0001/9=2,5;…": branch/store=%),
// the closed days ("1;21") and whether to simulate. Each store's days follow its weekday
// profile from its actual sales of the last year (equal days without history). The answer is
// plan_from_sales.hpp's, with each store's share and basis.
#include "approval/month_lock.hpp"
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/errors.hpp"
#include "forecast/events.hpp"
#include "methods/lists.hpp"
#include "methods/methods.hpp"
#include "methods/plan_from_sales.hpp"
#include "methods/plan_amounts.hpp"

#include "objv/forecast/forecast.hpp"
#include "objv/forecast/share_out.hpp"

#include <fmt/format.h>

#include <charconv>
#include <map>

namespace objv::server {

using namespace std::chrono;

namespace {

// 364 days is 52 whole weeks, so a date moved back by it keeps its weekday: Friday 2024-03-01
// becomes Friday 2023-03-03. With 365 the history would start on another weekday than the month
// does.
constexpr int kYear = 364;

using Key = std::pair<std::string, std::string>;

// "0001/9=2,5;0002/3=1" as shares by store.
std::map<Key, double> typed_shares(const Args& a, std::size_t i) {
    std::map<Key, double> out;
    for (const std::string& item : split_list(a.text(i, 0))) {
        const auto slash = item.find('/'), eq = item.find('=');
        // The slash must come before the equals sign, because the store's length is taken below as
        // eq - slash - 1, which would wrap around as an unsigned number for an item such as
        // "1=2/3".
        if (slash == std::string::npos || eq == std::string::npos || eq < slash)
            a.fail(i, fmt::format("participação inválida: \"{}\"", item));
        std::string number = item.substr(eq + 1);
        // from_chars reads only a point as the decimal mark, whatever the locale. "1.234,5"
        // becomes "1.234.5", which is not read to its end and so is refused.
        for (char& ch : number)
            if (ch == ',')
                ch = '.';
        double v = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
        // The end test refuses trailing text such as "2,5%", and an empty number fails through ec.
        if (ec != std::errc() || end != number.data() + number.size())
            a.fail(i, fmt::format("participação inválida: \"{}\"", item));
        // For "0001/9=2,5" the slash is at 4 and the equals sign at 6, which gives the key
        // {"0001", "9"} and the value 2.5. A store typed twice keeps its last value.
        out[{item.substr(0, slash), item.substr(slash + 1, eq - slash - 1)}] = v;
    }
    return out;
}

// The region's branches as a destination of all their stores.
Destination region_destination(Connection& c, const std::string& region) {
    Params p;
    p.text("R", region);
    const wire::DataPacket rows =
        c.fetch_packet("SELECT CDFILIAL FROM REGIAOFILIAL WHERE CDREGIAO = :R ORDER BY CDFILIAL", p,
                       {field::branch});
    // Refused here so that the caller never goes on with an empty branch list.
    if (rows.rows.empty())
        throw Refusal(fmt::format("Região sem filiais ou não cadastrada: {}", region));
    Destination d;
    for (const wire::Row& r : rows.rows)
        d.branch_list += (d.branch_list.empty() ? "" : ";") + std::get<std::string>(r[0]);
    d.all_stores = true;
    return d;
}

// Each store's base-month sales or targets.
std::map<Key, double> basis_of(Connection& c, const std::string& cte, const Destination& dest,
                               bool sales, const plan_sales::Month& base) {
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", base.first).date("D2", base.last);
    // Both queries return branch, store and sum in the same order, so one reader serves both. The
    // inner join leaves out stores with no rows in the base month; the caller must expect them to
    // be absent from the map.
    const std::string query =
        sales ? "SELECT V.CDFILIAL, V.CDLOJA, SUM(V.VRVNDREAL) FROM DEST D JOIN VNDREALLOJA V"
                " ON V.CDFILIAL = D.CDFILIAL AND V.CDLOJA = D.CDLOJA"
                " WHERE V.DTVNDREAL BETWEEN :D1 AND :D2 GROUP BY V.CDFILIAL, V.CDLOJA"
              : "SELECT M.CDFILIAL, M.CDLOJA, SUM(M.VRMETAVNDLOJ) FROM DEST D JOIN METAVNDLOJA M"
                " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2 GROUP BY M.CDFILIAL, M.CDLOJA";
    std::map<Key, double> out;
    c.scan(
        cte + query, p, {field::branch, field::store, {"VRBASE", wire::FieldType::Float, 0}},
        [&](const RowView& r) {
            // SUM is null when all the values it adds are null; such a store counts as zero.
            out[{std::string(r.text(0)), std::string(r.text(1))}] = r.null(2) ? 0.0 : r.number(2);
        });
    return out;
}

} // namespace

// Arguments that need no database are checked before the transaction opens, so a malformed call
// never takes the lock. Inside it, the stores, the shares and the split stay parallel: index i
// means the same store in all three.
MethodResult set_plan_total_rede(Call& call) {
    Args a(call.method, call.params,
           {"região", "lista de filiais", "indicador de todas as filiais", "mês", "total", "base",
            "mês base", "participações", "dias fechados", "simular"});
    const std::string region = a.text(0, 10);
    Destination given;
    given.branch_list = a.text(1, 0);
    given.all_branches = a.text(2, 0) == "T";
    given.all_stores = true;
    require_write(call.context.who);
    const plan_sales::Month m = plan_sales::month_of(a.date(3));
    const double total = a.number(4);
    const std::string base_kind = a.text(5, 1);
    if (base_kind != "V" && base_kind != "M")
        a.fail(5, "esperado V (vendas) ou M (objetivos)");
    const plan_sales::Month base = plan_sales::month_of(a.date(6));
    const std::map<Key, double> typed = typed_shares(a, 7);
    const std::set<wire::Date> closed = plan_sales::closed_days(a, 8, m);
    const bool simulate = a.boolean(9);
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (!(total >= 0.0))
        throw Refusal(forecast::share_msg::total_negative);
    // At this limit the total is 1e15 cents, still below 2^53, so a double can hold each whole
    // cent exactly.
    if (total > 1e13)
        throw Refusal("Total não pode passar de 10.000.000.000.000,00.");

    const AuditStamp stamp = audit_stamp(call.context, call.method);
    return call.storage.with_connection([&](Connection& c) -> MethodResult {
        WriteTransaction tx(c);
        // Taken before the month check and the reads, so that what they find still holds when the
        // plan is written.
        lock_daily_targets(c);
        // A region takes precedence: the branch list and the all-branches flag are then ignored.
        Destination dest = region.empty() ? given : region_destination(c, region);
        // The user's restriction must follow the region's lookup, and the CTE must be built from
        // the restricted destination, since every later query selects its stores through it.
        restrict_destination(call.context.who, dest);
        const std::string cte = destination_cte(c.engine(), dest);
        require_open_months(c, cte, dest, m.first, m.last);
        const wire::Date from{sys_days{m.first} - days(kYear)};
        const std::vector<plan_sales::Store> stores =
            plan_sales::destination_stores(c, cte, dest, from, m);
        if (stores.empty())
            throw Refusal("Nenhuma loja de destino encontrada.");
        // Typed shares are later looked up store by store, so one for a store outside the
        // destination would be dropped without notice.
        for (const auto& [key, share] : typed)
            if (std::none_of(stores.begin(), stores.end(), [&](const plan_sales::Store& s) {
                    return s.branch == key.first && s.store == key.second;
                }))
                throw Refusal(fmt::format("Loja com participação digitada fora do destino: {}/{}",
                                          key.first, key.second));
        const std::map<Key, double> basis = basis_of(c, cte, dest, base_kind == "V", base);
        const forecast::HolidayCalendar calendar{from.year(), m.last.year()};
        // The range covers the history as well as the planned month, because the same effects go
        // into the weekday profile and into the weights of the planned days.
        const auto events = store_events(c, cte, dest, from, m.last);

        std::vector<forecast::ShareStore> shares;
        for (const plan_sales::Store& s : stores) {
            forecast::ShareStore share;
            share.levels = {s.region.value_or(std::string()), s.branch};
            const Key key{s.branch, s.store};
            // A month whose returns exceed its sales has a negative sum, which counts as no basis.
            if (const auto b = basis.find(key); b != basis.end())
                share.basis = std::max(0.0, b->second);
            if (const auto t = typed.find(key); t != typed.end())
                share.typed_share_percent = t->second;
            const auto e = events.find(key);
            const forecast::DayEffects* effects = e == events.end() ? nullptr : &e->second;
            // The history stops at the month's first day or at the end of the sales, whichever is
            // earlier: a past month is not shaped by its own sales, and a month planned ahead uses
            // the sales there are.
            const auto profile = forecast::weekday_profile(
                s.sales,
                s.sales.sales.empty() ? sys_days{m.first}
                                      : std::min(sys_days{m.first}, s.sales.end()),
                calendar, effects);
            for (sys_days d{m.first}; d <= sys_days{m.last}; d += days(1)) {
                // c_encoding counts from Sunday as 0, while the profile starts on Monday:
                // Wednesday, 3, gives (3 + 6) % 7 = 2, and Sunday gives 6.
                const std::size_t wd = (weekday(d).c_encoding() + 6) % 7;
                // A closed day gets weight 0 instead of being skipped, so that position k remains
                // day k + 1 of the month.
                const double w = closed.count(wire::Date{d}) ? 0.0 : profile ? (*profile)[wd] : 1.0;
                share.day_weights.push_back(w * (effects ? effects->factor(d) : 1.0));
            }
            shares.push_back(std::move(share));
        }
        forecast::ShareOut split;
        try {
            split = forecast::share_out(to_cents(total), shares);
        } catch (const forecast::ShareOutError& e) {
            // Turned into a refusal so that the caller gets the reason the split failed.
            throw Refusal(e.what());
        }
        std::vector<plan_sales::Planned> planned;
        for (std::size_t i = 0; i < stores.size(); ++i) {
            // The order matters: a typed share is named even when the store also has a basis, and
            // the base month is named only for a basis above zero.
            const char* method = shares[i].typed_share_percent ? "participação digitada"
                                 : shares[i].basis <= 0        ? "sem base"
                                 : base_kind == "V"            ? "vendas do mês base"
                                                               : "objetivos do mês base";
            // Holds a pointer into stores, which must stay unchanged until write_plan returns.
            planned.push_back({&stores[i], split.day_cents[i], method, std::nullopt});
        }
        wire::DataPacket out =
            plan_sales::write_plan(c, stamp, cte, dest, m, planned, true, simulate);
        // A simulation goes through the same split and write_plan call, but leaves without a
        // commit.
        if (!simulate)
            tx.commit();
        return out;
    });
}

} // namespace objv::server

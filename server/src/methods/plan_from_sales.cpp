/*
 * Reads the destination's stores and past sales, scores a forecast against past months, and writes
 * planned amounts as daily targets. A plan calls destination_stores, fills one Planned per store,
 * each pointing at its Store, and hands them to write_plan. That step works inside a transaction
 * the caller opens and commits; a simulation does the same deletes and inserts, so the caller must
 * not commit it. The stores must stay alive until write_plan returns, because the rows to insert
 * only view their texts.
 */
#include "methods/plan_from_sales.hpp"
#include "methods/new_targets.hpp"

#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/errors.hpp"
#include "methods/lists.hpp"
#include "methods/plan_amounts.hpp"
#include "methods/target_batches.hpp"
#include "methods/transfer_batches.hpp"
#include "storage/sql.hpp"

#include "objv/forecast/backtest.hpp"

#include <fmt/format.h>

#include <charconv>
#include <map>

namespace objv::server::plan_sales {

using namespace std::chrono;

namespace {

// At most this many stores are listed in the answer; the rest are only counted.
constexpr std::size_t kListed = 500;

using Key = std::pair<std::string, std::string>;

// The days of the month that hold a target now, by store.
std::map<Key, std::set<wire::Date>> taken_days(Connection& c, const std::string& cte,
                                               const Destination& dest, const Month& m) {
    // A store without targets in the month gets no entry, so look stores up with find and treat a
    // miss as nothing taken.
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", m.first).date("D2", m.last);
    std::map<Key, std::set<wire::Date>> out;
    c.scan(cte + "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ FROM DEST D JOIN METAVNDLOJA M"
                 " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                 " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
           p, {field::branch, field::store, field::date}, [&](const RowView& r) {
               out[{std::string(r.text(0)), std::string(r.text(1))}].insert(r.date(2));
           });
    return out;
}

} // namespace

// Taking the calendar's own last day gets month lengths right, leap years included: any day of
// February 2024 gives 1 to 29 February.
Month month_of(wire::Date any) {
    const year_month ym{any.year(), any.month()};
    return {wire::Date{ym / day{1}}, wire::Date{ym / last}};
}

std::set<wire::Date> closed_days(const Args& a, std::size_t i, const Month& m) {
    std::set<wire::Date> out;
    const unsigned last_day = static_cast<unsigned>(m.last.day());
    for (const std::string& item : split_list(a.text(i, 0))) {
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
        // from_chars stops at the first character it can't use, so the end check is what refuses
        // "12x"; a number too large for unsigned is reported in ec. In a 30-day month "31" parses
        // but fails the range test.
        if (ec != std::errc() || end != item.data() + item.size() || n < 1 || n > last_day)
            a.fail(i, fmt::format("dia fechado inválido: \"{}\"", item));
        out.insert(wire::Date{m.first.year() / m.first.month() / day{n}});
    }
    return out;
}

std::vector<Store> destination_stores(Connection& c, const std::string& cte,
                                      const Destination& dest, wire::Date from, const Month& m) {
    Params s;
    bind_destination(s, dest, c.engine());
    std::vector<Store> out;
    // Holds positions in out rather than pointers, because push_back may move the stores as the
    // vector grows.
    std::map<Key, std::size_t> index;
    c.scan(cte + "SELECT D.CDFILIAL, D.CDLOJA, R.CDREGIAO FROM DEST D"
                 " LEFT JOIN REGIAOFILIAL R ON R.CDFILIAL = D.CDFILIAL"
                 " ORDER BY D.CDFILIAL, D.CDLOJA",
           s, {field::branch, field::store, {"CDREGIAO", wire::FieldType::String, 10}},
           [&](const RowView& r) {
               Store st{std::string(r.text(0)), std::string(r.text(1)), std::nullopt, {}};
               if (!r.null(2))
                   st.region = std::string(r.text(2));
               index[{st.branch, st.store}] = out.size();
               out.push_back(std::move(st));
           });
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", from).date("D2", wire::Date{sys_days{m.first} - days(1)});
    c.scan(cte + "SELECT V.CDFILIAL, V.CDLOJA, V.DTVNDREAL, V.VRVNDREAL FROM DEST D"
                 " JOIN VNDREALLOJA V ON V.CDFILIAL = D.CDFILIAL AND V.CDLOJA = D.CDLOJA"
                 " WHERE V.DTVNDREAL BETWEEN :D1 AND :D2",
           p,
           {field::branch,
            field::store,
            {"DTVNDREAL", wire::FieldType::Date, 0},
            {"VRVNDREAL", wire::FieldType::Float, 0}},
           [&](const RowView& r) {
               const auto it = index.find({std::string(r.text(0)), std::string(r.text(1))});
               if (it == index.end())
                   return;
               forecast::DailySeries& s = out[it->second].sales;
               const sys_days d{r.date(2)};
               // The first row read sets the start; index i is then the day first + i. If 10 March
               // comes first, 7 March puts three zeros in front and moves the start, and 12 March
               // then lands at index 5, growing the series to six days. Days without a row stay 0.
               if (s.sales.empty()) {
                   s.first = d;
               } else if (d < s.first) { // the rows come in no order: grow to the front
                   s.sales.insert(s.sales.begin(), static_cast<std::size_t>((s.first - d).count()),
                                  0.0);
                   s.first = d;
               }
               const auto i = static_cast<std::size_t>((d - s.first).count());
               if (s.sales.size() <= i)
                   s.sales.resize(i + 1, 0.0);
               s.sales[i] = r.null(3) ? 0.0 : r.number(3);
           });
    return out;
}

// Finds the last whole month before the cutoff and scores the forecast on it and the two before. A
// cutoff of 1 June leaves 31 May as the day before, so March to May are scored; for 15 June the
// day before is 14 June, mid-month, so end steps back from June to May and the same three are
// used.
std::optional<double> forecast_error(const forecast::DailySeries& sales, sys_days cutoff,
                                     const forecast::HolidayCalendar& calendar,
                                     const forecast::DayEffects* effects) {
    const year_month_day before{cutoff - days(1)};
    year_month end{before.year(), before.month()};
    if (year_month_day{end / last} != before)
        end -= months(1);
    const year_month held_out[] = {end - months(2), end - months(1), end};
    const forecast::StoreBacktest b = forecast::backtest_store(sales, held_out, calendar, effects);
    return b.by_method[static_cast<std::size_t>(forecast::BacktestMethod::Forecast)].wape();
}

wire::DataPacket write_plan(Connection& c, const AuditStamp& stamp, const std::string& cte,
                            const Destination& dest, const Month& m, std::vector<Planned>& planned,
                            bool replace, bool simulate) {
    std::optional<TargetBatchWriter> batch;
    long long before = 0;
    // The present rows must be kept before the DELETE below takes them away. A simulation opens no
    // batch, which is why its NRLOTE is null.
    if (!simulate) {
        batch.emplace(c, stamp, new_batch_id());
        Params p;
        bind_destination(p, dest, c.engine());
        batch->add_months(cte, std::move(p), m.first, m.last);
        before = batch->keep_replaced_rows();
    }
    if (replace) {
        Params p;
        bind_destination(p, dest, c.engine());
        p.date("D1", m.first).date("D2", m.last);
        c.execute(cte + "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ BETWEEN :D1 AND :D2"
                        " AND EXISTS (SELECT 1 FROM DEST D WHERE D.CDFILIAL = METAVNDLOJA.CDFILIAL"
                        " AND D.CDLOJA = METAVNDLOJA.CDLOJA)",
                  p);
    }
    // After the DELETE no day is taken, so the query is skipped; decltype only names its result
    // type and runs nothing.
    const auto taken =
        replace ? decltype(taken_days(c, cte, dest, m)){} : taken_days(c, cte, dest, m);
    std::vector<NewTarget> rows;
    long long total = 0, stores = 0;
    for (Planned& p : planned) {
        const auto t = taken.find({p.store->branch, p.store->store});
        long long store_total = 0;
        for (std::size_t i = 0; i < p.day_cents.size(); ++i) {
            // Zeroing a taken day in the caller's planned, rather than just skipping it, keeps it
            // out of the answer's totals and day counts as well.
            const wire::Date d{sys_days{m.first} + days(static_cast<long>(i))};
            if (t != taken.end() && t->second.count(d))
                p.day_cents[i] = 0; // a day typed before stays as it is
            if (p.day_cents[i] <= 0)
                continue;
            rows.push_back({p.store->branch, p.store->store, d, p.day_cents[i]});
            store_total += p.day_cents[i];
        }
        total += store_total;
        stores += store_total > 0;
    }
    // This can throw after the DELETE, so the caller must let it end the transaction uncommitted,
    // or the month would be left cleared.
    if (rows.empty())
        throw Refusal("Nenhum objetivo a gravar para o mês escolhido.");
    insert_new_targets(c, rows);
    if (batch)
        batch->close(audit_op::plan, static_cast<long long>(rows.size()), replace ? 0 : before,
                     m.first);

    wire::DataPacket out;
    out.fields = {field::branch,
                  field::store,
                  {"CDREGIAO", wire::FieldType::String, 10},
                  {"VRTOTAL", wire::FieldType::Float, 0},
                  {"PCPARTICIPACAO", wire::FieldType::Float, 0},
                  {"NMMETODO", wire::FieldType::String, 60},
                  {"PCERRO", wire::FieldType::Float, 0},
                  {"QTDIAS", wire::FieldType::Integer, 0},
                  {"QTLOJAS", wire::FieldType::Integer, 0},
                  {"QTREGISTROS", wire::FieldType::Integer, 0},
                  {"VRTOTALGERAL", wire::FieldType::Float, 0},
                  {"NRLOTE", wire::FieldType::String, 32},
                  {"QTLOJASMAIS", wire::FieldType::Integer, 0}};
    // The size test comes first because the subtraction is unsigned: 620 planned gives 120, while
    // 300 minus 500 would wrap to a huge number.
    const long long more =
        planned.size() > kListed ? static_cast<long long>(planned.size() - kListed) : 0;
    // The run's total also covers stores left off the list, so the listed shares can add up to
    // less than 100.
    for (std::size_t k = 0; k < planned.size() && k < kListed; ++k) {
        const Planned& p = planned[k];
        long long cents = 0, n = 0;
        for (long long v : p.day_cents) {
            cents += v;
            n += v > 0;
        }
        // With 2,500 of 10,000 cents a store's share is 25.0; an error of 0.125 is sent as 12.5,
        // and a missing one as null.
        out.rows.push_back(
            {p.store->branch, p.store->store,
             p.store->region ? wire::Value{*p.store->region} : wire::Value{}, from_cents(cents),
             total > 0 ? 100.0 * static_cast<double>(cents) / total : 0.0, p.method,
             p.error ? wire::Value{100 * *p.error} : wire::Value{}, std::int64_t{n},
             std::int64_t{stores}, static_cast<std::int64_t>(rows.size()), from_cents(total),
             batch ? wire::Value{batch->id()} : wire::Value{}, std::int64_t{more}});
    }
    return out;
}

} // namespace objv::server::plan_sales

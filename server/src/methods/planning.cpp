// setPlanHistorico, setPlanDistribui: planning a month of daily targets for many stores at once.
//
// Both take the destination stores as the transfer does (destination.hpp), the month (any day of
// it), the closed days ("1;21": days of the month that get no target), whether to replace the
// month's targets or fill only the days without one, and whether to simulate. Each runs in one
// transaction, all or nothing; a simulation runs the same statements and rolls back, so what it
// shows is exactly what a real run writes.
//
// The answer is the first planned store's month as it stands after the plan (CDFILIAL, CDLOJA,
// DTMETAVNDLOJ, VRMETAVNDLOJ), each row also carrying the run's totals: stores planned
// (QTLOJAS), targets written (QTREGISTROS), stores without history (QTLOJASSEMHIST), the
// batch that undoes the run (NRLOTE; null for a simulation, which keeps none) and the sum of the
// values written in every store (VRTOTAL). The first row also lists every planned store
// (DSLOJAS, up to listed_stores of them) and every row counts those left off the list
// (QTLOJASMAIS), so that many stores never make an unbounded answer.
//
// A run is kept as a batch of its stores' month (target_batches.hpp): undoing it removes what it
// wrote and, after a replacing run, puts back what it replaced.
#include "access/access.hpp"
#include "approval/month_lock.hpp"
#include "forecast/events.hpp"
#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/destination.hpp"
#include "methods/errors.hpp"
#include "methods/lists.hpp"
#include "methods/methods.hpp"
#include "methods/new_targets.hpp"
#include "methods/plan_amounts.hpp"
#include "methods/target_batches.hpp"
#include "methods/transfer_batches.hpp"
#include "storage/sql.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <set>

namespace objv::server {

namespace plan_msg {
inline constexpr const char* no_store = "Nenhuma loja de destino encontrada.";
inline constexpr const char* month_full =
    "Todos os dias abertos do mês já têm objetivo nas lojas escolhidas.";
inline constexpr const char* nothing_to_write = "Nenhum objetivo a gravar para o mês escolhido.";
inline constexpr const char* years_range = "Anos de histórico devem estar entre 1 e 10.";
inline constexpr const char* total_negative = "Total da loja não pode ser negativo.";
inline constexpr const char* total_too_large =
    "Total da loja não pode passar de 10.000.000.000.000,00.";
inline constexpr const char* typed_cover_total =
    "Os objetivos já digitados no mês somam o total da loja ou mais: não sobra valor para os "
    "dias sem objetivo.";
inline constexpr const char* weights =
    "Pesos devem ser sete números não negativos, de segunda a domingo.";
} // namespace plan_msg

namespace {

using namespace std::chrono;

struct Month {
    wire::Date first, last;
};

Month month_of(wire::Date any) {
    const year_month ym{any.year(), any.month()};
    return {wire::Date{ym / day{1}}, wire::Date{ym / last}};
}

std::string iso(wire::Date d) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()),
                       static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
}

// The closed days of the month as dates; a day outside the month is an invalid call.
std::set<wire::Date> closed_days(const Args& a, std::size_t i, const Month& m) {
    std::set<wire::Date> out;
    const unsigned last_day = static_cast<unsigned>(m.last.day());
    for (const std::string& item : split_list(a.text(i, 0))) {
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
        if (ec != std::errc() || end != item.data() + item.size() || n < 1 || n > last_day)
            a.fail(i, fmt::format("dia fechado inválido: \"{}\"", item));
        out.insert(wire::Date{m.first.year() / m.first.month() / day{n}});
    }
    return out;
}

// The dates moved back by `shift`, as a list parameter of "YYYY-MM-DD" texts (see list_param).
std::string dates_param(const Engine& e, const std::set<wire::Date>& dates, days shift) {
    std::vector<std::string> items;
    for (wire::Date date : dates)
        items.push_back(iso(wire::Date{sys_days(date) - shift}));
    return e.list_param(items);
}

const std::vector<wire::FieldDef>& plan_fields() {
    static const std::vector<wire::FieldDef> fields{field::branch, field::store, field::date,
                                                    field::value};
    return fields;
}

struct Totals {
    long long stores = 0, written = 0, without_history = 0;
    long long written_cents = 0; // the sum of the values written
};

// The sum of the destination's targets in the month, in cents.
long long month_cents(Connection& c, const std::string& cte, const Destination& dest,
                      const Month& m) {
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", m.first).date("D2", m.last);
    const wire::DataPacket sum =
        c.fetch_packet(cte + "SELECT SUM(M.VRMETAVNDLOJ) FROM DEST D JOIN METAVNDLOJA M"
                             " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                             " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                       p, {{"VRTOTAL", wire::FieldType::Float, 0}});
    if (sum.rows.empty())
        return 0;
    const auto* v = std::get_if<double>(&sum.rows[0][0]);
    return v ? to_cents(*v) : 0;
}

// At most this many stores are listed in a plan's answer; the rest are only counted.
constexpr long long listed_stores = 500;

struct StoreList {
    std::string text; // a line per store: branch, store, name, month total, days, by tabs
    long long more = 0;
};

// A name as one cell of the list: no tab or line break inside it.
std::string list_cell(std::string s) {
    for (char& ch : s)
        if (ch == '\t' || ch == '\n' || ch == '\r')
            ch = ' ';
    return s;
}

// Every destination store holding targets in the month after the plan, in key order, with the
// month's total and its days with a target.
StoreList planned_stores(Connection& c, const std::string& cte, const Destination& dest,
                         const Month& m) {
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", m.first).date("D2", m.last);
    const wire::DataPacket rows = c.fetch_packet(
        cte + fmt::format("SELECT D.CDFILIAL, D.CDLOJA, L.NMLOJA, SUM(M.VRMETAVNDLOJ), COUNT(*)"
                          " FROM DEST D JOIN LOJA L"
                          " ON L.CDFILIAL = D.CDFILIAL AND L.CDLOJA = D.CDLOJA"
                          " JOIN METAVNDLOJA M ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                          " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
                          " GROUP BY D.CDFILIAL, D.CDLOJA, L.NMLOJA"
                          " ORDER BY D.CDFILIAL, D.CDLOJA LIMIT {}",
                          listed_stores + 1),
        p,
        {field::branch,
         field::store,
         {"NMLOJA", wire::FieldType::String, 50},
         {"VRTOTAL", wire::FieldType::Float, 0},
         {"QTDIAS", wire::FieldType::Integer, 0}});
    StoreList out;
    const std::size_t listed = std::min(rows.rows.size(), static_cast<std::size_t>(listed_stores));
    for (std::size_t i = 0; i < listed; ++i) {
        const wire::Row& r = rows.rows[i];
        const auto* name = std::get_if<std::string>(&r[2]);
        const auto* total = std::get_if<double>(&r[3]);
        const auto* days = std::get_if<std::int64_t>(&r[4]);
        out.text +=
            fmt::format("{}{}\t{}\t{}\t{:.2f}\t{}", i ? "\n" : "", std::get<std::string>(r[0]),
                        std::get<std::string>(r[1]), name ? list_cell(*name) : std::string(),
                        from_cents(total ? to_cents(*total) : 0), days ? *days : 0);
    }
    if (rows.rows.size() > listed) {
        Params n;
        bind_destination(n, dest, c.engine());
        n.date("D1", m.first).date("D2", m.last);
        out.more = c.fetch_count(cte + "SELECT COUNT(*) FROM DEST D WHERE EXISTS (SELECT 1"
                                       " FROM METAVNDLOJA M WHERE M.CDFILIAL = D.CDFILIAL"
                                       " AND M.CDLOJA = D.CDLOJA"
                                       " AND M.DTMETAVNDLOJ BETWEEN :D1 AND :D2)",
                                 n) -
                   listed_stores;
    }
    return out;
}

// The first destination store's month after the plan, with the run's totals and its batch on
// every row, and the list of the planned stores.
wire::DataPacket answer(Connection& c, const std::string& cte, const Destination& dest,
                        const Month& m, const Totals& t, const TargetBatchWriter* batch) {
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", m.first).date("D2", m.last);
    wire::DataPacket out =
        c.fetch_packet(cte + "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ"
                             " FROM METAVNDLOJA M JOIN (SELECT D.CDFILIAL, D.CDLOJA FROM DEST D"
                             " WHERE EXISTS (SELECT 1 FROM METAVNDLOJA X"
                             " WHERE X.CDFILIAL = D.CDFILIAL AND X.CDLOJA = D.CDLOJA"
                             " AND X.DTMETAVNDLOJ BETWEEN :D1 AND :D2)"
                             " ORDER BY D.CDFILIAL, D.CDLOJA LIMIT 1) F"
                             " ON M.CDFILIAL = F.CDFILIAL AND M.CDLOJA = F.CDLOJA"
                             " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2 ORDER BY M.DTMETAVNDLOJ",
                       p, plan_fields());
    for (const char* name : {"QTLOJAS", "QTREGISTROS", "QTLOJASSEMHIST"})
        out.fields.push_back({name, wire::FieldType::Integer, 0});
    out.fields.push_back({"NRLOTE", wire::FieldType::String, 32});
    out.fields.push_back({"VRTOTAL", wire::FieldType::Float, 0});
    const std::array<wire::Value, 5> totals{
        wire::Value{std::int64_t{t.stores}}, wire::Value{std::int64_t{t.written}},
        wire::Value{std::int64_t{t.without_history}},
        batch ? wire::Value{batch->id()} : wire::Value{}, wire::Value{from_cents(t.written_cents)}};
    for (auto& row : out.rows)
        row.insert(row.end(), totals.begin(), totals.end());
    // The list rides on the first row only: on every row it would repeat a month's days times.
    out.fields.push_back({"DSLOJAS", wire::FieldType::String, 0});
    out.fields.push_back({"QTLOJASMAIS", wire::FieldType::Integer, 0});
    StoreList list = planned_stores(c, cte, dest, m);
    for (auto& row : out.rows) {
        row.emplace_back();
        row.emplace_back(std::int64_t{list.more});
    }
    if (!out.rows.empty())
        out.rows[0][out.fields.size() - 2] = std::move(list.text);
    return out;
}

void delete_month(Connection& c, const std::string& cte, const Destination& dest, const Month& m) {
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", m.first).date("D2", m.last);
    c.execute(cte + "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ BETWEEN :D1 AND :D2"
                    " AND EXISTS (SELECT 1 FROM DEST D WHERE D.CDFILIAL = METAVNDLOJA.CDFILIAL"
                    " AND D.CDLOJA = METAVNDLOJA.CDLOJA)",
              p);
}

long long count_stores(Connection& c, const std::string& cte, const Destination& dest) {
    Params p;
    bind_destination(p, dest, c.engine());
    return c.fetch_count(cte + "SELECT COUNT(*) FROM DEST", p);
}

// The batch of a real run, before anything is written: every destination store's month, and
// what the month holds now. A simulation keeps none. Returns the rows the destination's month
// holds now.
long long open_batch(std::optional<TargetBatchWriter>& batch, Connection& c,
                     const AuditStamp& stamp, bool simulate, const std::string& cte,
                     const Destination& dest, const Month& m) {
    if (simulate) {
        Params p;
        bind_destination(p, dest, c.engine());
        p.date("D1", m.first).date("D2", m.last);
        return c.fetch_count(cte + "SELECT COUNT(*) FROM DEST D JOIN METAVNDLOJA M"
                                   " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                                   " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                             p);
    }
    batch.emplace(c, stamp, new_batch_id());
    Params p;
    bind_destination(p, dest, c.engine());
    batch->add_months(cte, std::move(p), m.first, m.last);
    return batch->keep_replaced_rows();
}

} // namespace

MethodResult set_plan_historico(Call& call) {
    Args a(call.method, call.params,
           {"lista de filiais", "indicador de todas as filiais", "lista de lojas",
            "indicador de todas as lojas", "mês", "anos de histórico", "reajuste (%)",
            "dias fechados", "substituir", "simular"});
    Destination dest = Destination::from_args(a, 0);
    require_write(call.context.who);
    restrict_destination(call.context.who, dest);
    const Month m = month_of(a.date(4));
    const double years_number = a.number(5);
    const long long years = static_cast<long long>(years_number);
    const double uplift = a.number(6);
    const std::set<wire::Date> closed = closed_days(a, 7, m);
    const bool replace = a.boolean(8), simulate = a.boolean(9);
    if (years < 1 || years > 10 || static_cast<double>(years) != years_number)
        throw Refusal(plan_msg::years_range);
    check_uplift(uplift);

    const days back{364 * years};
    const Engine& e = call.storage.engine();
    const std::string cte = destination_cte(e, dest);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    return call.storage.with_connection([&](Connection& c) -> MethodResult {
        WriteTransaction tx(c);
        lock_daily_targets(c);
        require_open_months(c, cte, dest, m.first, m.last);
        Totals t;
        const long long stores = count_stores(c, cte, dest);
        if (stores == 0)
            throw Refusal(plan_msg::no_store);

        Params h;
        bind_destination(h, dest, e);
        h.date("H1", wire::Date{sys_days(m.first) - back})
            .date("H2", wire::Date{sys_days(m.last) - back});
        t.stores = c.fetch_count(cte + "SELECT COUNT(*) FROM DEST D WHERE EXISTS (SELECT 1"
                                       " FROM METAVNDLOJA M WHERE M.CDFILIAL = D.CDFILIAL"
                                       " AND M.CDLOJA = D.CDLOJA"
                                       " AND M.DTMETAVNDLOJ BETWEEN :H1 AND :H2)",
                                 h);
        t.without_history = stores - t.stores;
        if (t.stores == 0)
            throw Refusal(fmt::format("Nenhuma das {} lojas escolhidas tem objetivos no mês de {} "
                                      "ano(s) antes.",
                                      stores, years));
        std::optional<TargetBatchWriter> batch;
        const long long before = open_batch(batch, c, stamp, simulate, cte, dest, m);
        if (replace)
            delete_month(c, cte, dest, m);
        const long long kept_cents = !replace && before > 0 ? month_cents(c, cte, dest, m) : 0;

        // One statement: every history day of every destination store, moved forward by whole
        // weeks and scaled, skipping closed days and, when filling, days that have a target.
        Params ins;
        bind_destination(ins, dest, e);
        ins.date("H1", wire::Date{sys_days(m.first) - back})
            .date("H2", wire::Date{sys_days(m.last) - back})
            .text("FECHADOS", dates_param(e, closed, back))
            .real("FATOR", 1.0 + uplift / 100.0)
            .integer("DIAS", back.count());
        const std::string target_day = e.shifted_date("M.DTMETAVNDLOJ", ":DIAS");
        // Filling a month that holds nothing needs no test of each day: under the lock no
        // target can appear before the copy.
        const bool test_days = !replace && before > 0;
        const std::string fill_only =
            !test_days ? std::string()
                       : fmt::format(" AND NOT EXISTS (SELECT 1 FROM METAVNDLOJA X"
                                     " WHERE X.CDFILIAL = M.CDFILIAL AND X.CDLOJA = M.CDLOJA"
                                     " AND X.DTMETAVNDLOJ = {})",
                                     e.shifted_date("M.DTMETAVNDLOJ", ":DIAS2"));
        if (test_days)
            ins.integer("DIAS2", back.count());
        t.written = c.execute(
            fmt::format("{}INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                        " SELECT M.CDFILIAL, M.CDLOJA, {}, {}"
                        " FROM DEST D JOIN METAVNDLOJA M"
                        " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                        " WHERE M.DTMETAVNDLOJ BETWEEN :H1 AND :H2"
                        " AND M.DTMETAVNDLOJ NOT IN ({}){}",
                        cte, target_day, e.round_cents("M.VRMETAVNDLOJ * :FATOR"),
                        e.date_items(":FECHADOS"), fill_only),
            ins);
        if (t.written == 0)
            throw Refusal(replace ? plan_msg::nothing_to_write : plan_msg::month_full);
        t.written_cents = month_cents(c, cte, dest, m) - kept_cents;
        if (batch)
            batch->close(audit_op::plan, t.written, replace ? 0 : before, m.first);
        wire::DataPacket out = answer(c, cte, dest, m, t, batch ? &*batch : nullptr);
        if (!simulate)
            tx.commit();
        return out;
    });
}

namespace {

WeekdayWeights parse_weights(const Args& a, std::size_t i) {
    const std::vector<std::string> items = split_list(a.text(i, 0));
    WeekdayWeights w{};
    if (items.size() != 7)
        throw Refusal(plan_msg::weights);
    for (std::size_t k = 0; k < 7; ++k) {
        std::string s = items[k];
        for (char& ch : s)
            if (ch == ',')
                ch = '.';
        double v = -1;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || !(v >= 0.0) || v > 1e9)
            throw Refusal(plan_msg::weights);
        w[k] = v;
    }
    return w;
}

std::size_t monday_first(wire::Date d) {
    return (weekday(sys_days(d)).c_encoding() + 6) % 7;
}

using StoreKey = std::pair<std::string, std::string>;

// Stores are planned a page at a time, in key order: a page's stores, their history, their
// month and the rows planned for them are all the plan holds, whatever the number of stores.
constexpr std::size_t plan_page_stores = 1000;

// The next page of destination stores after `after` (from the first when null), in key order.
std::vector<StoreKey> store_page(Connection& c, const std::string& cte, const Destination& dest,
                                 const StoreKey* after) {
    Params p;
    bind_destination(p, dest, c.engine());
    std::string where;
    if (after) {
        p.text("AF", after->first).text("AL", after->second);
        where = " WHERE D.CDFILIAL > :AF OR (D.CDFILIAL = :AF AND D.CDLOJA > :AL)";
    }
    std::vector<StoreKey> out;
    c.scan(cte + fmt::format("SELECT D.CDFILIAL, D.CDLOJA FROM DEST D{}"
                             " ORDER BY D.CDFILIAL, D.CDLOJA LIMIT {}",
                             where, plan_page_stores),
           p, {field::branch, field::store},
           [&](const RowView& r) { out.emplace_back(r.text(0), r.text(1)); });
    return out;
}

// Rows of the month (or of another range) of the destination stores from `first` to `last` (in
// key order), grouped by store.
std::map<StoreKey, std::vector<std::pair<wire::Date, double>>>
targets_by_store(Connection& c, const std::string& cte, const Destination& dest, wire::Date from,
                 wire::Date to, const StoreKey& first, const StoreKey& last) {
    Params p;
    bind_destination(p, dest, c.engine());
    p.date("D1", from).date("D2", to);
    p.text("PF1", first.first).text("PL1", first.second);
    p.text("PF2", last.first).text("PL2", last.second);
    std::map<StoreKey, std::vector<std::pair<wire::Date, double>>> out;
    c.scan(cte + "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ"
                 " FROM DEST D JOIN METAVNDLOJA M"
                 " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                 " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
                 " AND (D.CDFILIAL > :PF1 OR (D.CDFILIAL = :PF1 AND D.CDLOJA >= :PL1))"
                 " AND (D.CDFILIAL < :PF2 OR (D.CDFILIAL = :PF2 AND D.CDLOJA <= :PL2))",
           p, plan_fields(), [&](const RowView& r) {
               const double v = r.null(3) ? 0.0 : r.number(3);
               out[StoreKey(r.text(0), r.text(1))].push_back({r.date(2), v});
           });
    return out;
}

// A store's weekday weights from its history: the mean of each weekday's targets; a weekday
// without any takes the mean of all, so that a gap in the history does not close a weekday.
WeekdayWeights weights_from(const std::vector<std::pair<wire::Date, double>>& history) {
    std::array<double, 7> sum{}, n{};
    double all = 0;
    for (const auto& [date, value] : history) {
        sum[monday_first(date)] += value;
        n[monday_first(date)] += 1;
        all += value;
    }
    WeekdayWeights w{};
    const double mean = history.empty() ? 1.0 : all / static_cast<double>(history.size());
    for (std::size_t k = 0; k < 7; ++k)
        w[k] = n[k] > 0 ? sum[k] / n[k] : mean;
    return w;
}

} // namespace

MethodResult set_plan_distribui(Call& call) {
    Args a(call.method, call.params,
           {"lista de filiais", "indicador de todas as filiais", "lista de lojas",
            "indicador de todas as lojas", "mês", "total por loja", "pesos de segunda a domingo",
            "dias fechados", "substituir", "simular"});
    Destination dest = Destination::from_args(a, 0);
    require_write(call.context.who);
    restrict_destination(call.context.who, dest);
    const Month m = month_of(a.date(4));
    const double total = a.number(5);
    const bool own_weights = !a.text(6, 0).empty();
    const WeekdayWeights given = own_weights ? parse_weights(a, 6) : WeekdayWeights{};
    const std::set<wire::Date> closed = closed_days(a, 7, m);
    const bool replace = a.boolean(8), simulate = a.boolean(9);
    if (!(total >= 0.0))
        throw Refusal(plan_msg::total_negative);
    if (total > 1e13)
        throw Refusal(plan_msg::total_too_large);
    const long long total_cents = to_cents(total);

    const Engine& e = call.storage.engine();
    const std::string cte = destination_cte(e, dest);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    return call.storage.with_connection([&](Connection& c) -> MethodResult {
        WriteTransaction tx(c);
        lock_daily_targets(c);
        require_open_months(c, cte, dest, m.first, m.last);
        std::vector<StoreKey> keys = store_page(c, cte, dest, nullptr);
        if (keys.empty())
            throw Refusal(plan_msg::no_store);
        // Events move their days' weights; one that closes a day leaves it without a target.
        const auto events = store_events(c, cte, dest, m.first, m.last);
        std::optional<TargetBatchWriter> batch;
        const long long before = open_batch(batch, c, stamp, simulate, cte, dest, m);
        if (replace)
            delete_month(c, cte, dest, m);

        const days year_back{364};
        Totals t;
        // Whether some store has days without a target, and whether the days typed already take
        // up the whole total of one that has.
        bool any_open = false, typed_cover = false;
        std::vector<NewTarget> rows;
        // Each page reads only its own stores' rows, so what the pages before it wrote is
        // never read back as history or as typed days.
        for (; !keys.empty(); keys = store_page(c, cte, dest, &keys.back())) {
            const auto history =
                own_weights
                    ? std::map<StoreKey, std::vector<std::pair<wire::Date, double>>>{}
                    : targets_by_store(c, cte, dest, wire::Date{sys_days(m.first) - year_back},
                                       wire::Date{sys_days(m.last) - year_back}, keys.front(),
                                       keys.back());
            const auto existing = replace ? decltype(history){}
                                          : targets_by_store(c, cte, dest, m.first, m.last,
                                                             keys.front(), keys.back());
            rows.clear();
            for (const StoreKey& key : keys) {
                WeekdayWeights w = given;
                if (!own_weights) {
                    const auto h = history.find(key);
                    if (h == history.end()) {
                        ++t.without_history;
                        w.fill(1.0);
                    } else {
                        w = weights_from(h->second);
                    }
                }
                std::set<wire::Date> taken;
                long long already = 0;
                if (const auto e = existing.find(key); e != existing.end())
                    for (const auto& [date, value] : e->second) {
                        taken.insert(date);
                        already += to_cents(value);
                    }
                const auto store_events = events.find(key);
                std::vector<wire::Date> open;
                std::vector<double> weights;
                for (sys_days day = sys_days(m.first); day <= sys_days(m.last); day += days(1)) {
                    const wire::Date date{day};
                    const double effect =
                        store_events == events.end() ? 1.0 : store_events->second.factor(day);
                    if (closed.count(date) || taken.count(date) || effect == 0)
                        continue;
                    open.push_back(date);
                    weights.push_back(w[monday_first(date)] * effect);
                }
                const long long left = total_cents - already;
                any_open = any_open || !open.empty();
                typed_cover = typed_cover || (!open.empty() && left <= 0 && already > 0);
                if (open.empty() || left <= 0)
                    continue;
                const std::vector<long long> shares = distribute_cents(left, weights);
                bool planned = false;
                for (std::size_t k = 0; k < open.size(); ++k)
                    if (shares[k] > 0) {
                        rows.push_back({key.first, key.second, open[k], shares[k]});
                        t.written_cents += shares[k];
                        planned = true;
                    }
                t.stores += planned;
            }
            insert_new_targets(c, rows);
            t.written += static_cast<long long>(rows.size());
        }
        if (t.written == 0)
            throw Refusal(typed_cover           ? plan_msg::typed_cover_total
                          : replace || any_open ? plan_msg::nothing_to_write
                                                : plan_msg::month_full);
        if (batch)
            batch->close(audit_op::plan, t.written, replace ? 0 : before, m.first);
        wire::DataPacket out = answer(c, cte, dest, m, t, batch ? &*batch : nullptr);
        if (!simulate)
            tx.commit();
        return out;
    });
}

} // namespace objv::server

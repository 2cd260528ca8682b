/*
 * Turns stored targets and sales into the JSON that the panel shows. Rows are read into one vector
 * per store with a slot for each day of the month, where an empty optional means that nothing is
 * recorded, which is not the same as zero. That vector is measured into the month so far and then
 * written as JSON, with empty figures as null. The ranking does this for many stores at once and
 * measures a summed vector for the total. Months travel as YYYY-MM text, parsed and formatted
 * here.
 */
#include "figures.hpp"

#include "methods/args.hpp"
#include "methods/errors.hpp"

#include "objv/wire/attainment.hpp"

#include <algorithm>
#include <charconv>
#include <map>

namespace objv::server::panel {

namespace {

using std::chrono::year_month;

constexpr const char* store_name_query =
    "SELECT NMLOJA FROM LOJA WHERE CDFILIAL = :F AND CDLOJA = :L";
constexpr const char* store_targets_query =
    "SELECT DTMETAVNDLOJ, VRMETAVNDLOJ FROM METAVNDLOJA"
    " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTMETAVNDLOJ >= :D1 AND DTMETAVNDLOJ <= :D2";
constexpr const char* store_sales_query =
    "SELECT DTVNDREAL, VRVNDREAL FROM VNDREALLOJA"
    " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTVNDREAL >= :D1 AND DTVNDREAL <= :D2";
constexpr const char* branch_stores_query =
    "SELECT CDLOJA, NMLOJA FROM LOJA WHERE CDFILIAL = :F ORDER BY CDLOJA";
constexpr const char* branch_targets_query =
    "SELECT CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ FROM METAVNDLOJA"
    " WHERE CDFILIAL = :F AND DTMETAVNDLOJ >= :D1 AND DTMETAVNDLOJ <= :D2";
constexpr const char* branch_sales_query =
    "SELECT CDLOJA, DTVNDREAL, VRVNDREAL FROM VNDREALLOJA"
    " WHERE CDFILIAL = :F AND DTVNDREAL >= :D1 AND DTVNDREAL <= :D2";
constexpr const char* branch_target_span_query =
    "SELECT MIN(DTMETAVNDLOJ), MAX(DTMETAVNDLOJ) FROM METAVNDLOJA WHERE CDFILIAL = :F";

wire::Date first_day(year_month m) {
    return m / std::chrono::day(1);
}
// The conversion to a full date settles the real last day, 28 to 31, leap years included.
wire::Date last_day(year_month m) {
    return wire::Date(m / std::chrono::last);
}
int days_in(year_month m) {
    return static_cast<int>(static_cast<unsigned>(last_day(m).day()));
}

// An empty figure becomes JSON null, so a reader can tell it from a real 0.
nlohmann::json optional_number(const std::optional<double>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}

const char* band_name(wire::AttainmentBand b) {
    switch (b) {
    case wire::AttainmentBand::Below90:
        return "abaixo_90";
    case wire::AttainmentBand::Below100:
        return "abaixo_100";
    case wire::AttainmentBand::From100:
        return "atingida";
    case wire::AttainmentBand::None:
        break;
    }
    // Reached when there is no attainment to place in a band.
    return "sem";
}

// The month so far: counted up to the last day with sales, as the sales-target screen's footer.
struct MonthSoFar {
    wire::Attainment figures;
    int through_day = 0;
};

// The same day number limits the figures and is kept beside them, so the `ate_dia` sent to the
// client is the day the sums really stop at.
MonthSoFar measure(const std::vector<wire::DayFigures>& days) {
    const int through = wire::last_day_with_sales(days);
    return {wire::measure_month(days, through), through};
}

// The band follows the attainment to date, not the projected one.
nlohmann::json so_far_json(const MonthSoFar& m) {
    const wire::Attainment& a = m.figures;
    return {{"meta", a.month_target},
            {"meta_ate", a.target_to_date},
            {"real_ate", a.actual_to_date},
            {"ate_dia", m.through_day},
            {"atingimento", optional_number(a.attainment)},
            {"faixa", band_name(wire::attainment_band(a.attainment))},
            {"projecao", a.projection},
            {"atingimento_projetado", optional_number(a.projected_attainment)},
            {"necessario_dia", optional_number(a.needed_per_day)},
            {"dias_restantes", a.remaining_open_days}};
}

Params range(const std::string& branch, wire::Date first, wire::Date last) {
    return Params().text("F", branch).date("D1", first).date("D2", last);
}

// One store's targets or sales from `first` on, into `days` (day i+1 at i).
void read_store_days(Connection& c, const char* query, const std::string& branch,
                     const std::string& store, wire::Date first, wire::Date last,
                     std::vector<wire::DayFigures>& days, bool sales) {
    Params p = Params().text("F", branch).text("L", store).date("D1", first).date("D2", last);
    c.for_each_row(query, p, {{"D", wire::FieldType::Date, 0}, {"V", wire::FieldType::Float, 0}},
                   [&](const wire::Row& r) {
                       // Days are counted through sys_days, so the difference is a plain index:
                       // with `first` on 1 March, a row of 5 March goes to slot 4.
                       const auto at = (std::chrono::sys_days(std::get<wire::Date>(r[0])) -
                                        std::chrono::sys_days(first))
                                           .count();
                       // The bounds test protects the vector index. A null value returns early and
                       // leaves the slot empty, since reading it as a double would throw.
                       if (at < 0 || at >= static_cast<long>(days.size()) || wire::is_null(r[1]))
                           return;
                       (sales ? days[at].actual : days[at].target) = std::get<double>(r[1]);
                   });
}

// Reads a single day by passing it as both ends of the range, with a vector of one slot. It
// queries on its own because today and yesterday may lie outside the month being shown.
wire::DayFigures one_day(Connection& c, const std::string& branch, const std::string& store,
                         wire::Date d) {
    std::vector<wire::DayFigures> day(1);
    read_store_days(c, store_targets_query, branch, store, d, d, day, false);
    read_store_days(c, store_sales_query, branch, store, d, d, day, true);
    return day.front();
}

} // namespace

// The length and the dash are checked first, so the fixed offsets below stay inside the text. An
// ill-formed or out-of-range month gives nullopt and does not throw.
std::optional<year_month> parse_month(std::string_view text) {
    if (text.size() != 7 || text[4] != '-')
        return std::nullopt;
    int y = 0;
    unsigned m = 0;
    const char* end = text.data() + text.size();
    // Each number must use up its whole part: "2024-1x" stops at the x and is refused, and a part
    // with no digits does not advance at all.
    if (std::from_chars(text.data(), text.data() + 4, y).ptr != text.data() + 4 ||
        std::from_chars(text.data() + 5, end, m).ptr != end)
        return std::nullopt;
    const year_month ym{std::chrono::year(y), std::chrono::month(m)};
    // The year and month must be valid before a date is built from them; "2024-13" is turned away
    // here.
    if (!ym.ok() || !in_date_range(first_day(ym)))
        return std::nullopt;
    return ym;
}

std::string format_month(year_month m) {
    // The first seven characters of "2024-03-01" are "2024-03".
    return wire::format_iso_date(first_day(m)).substr(0, 7);
}

nlohmann::json store_month(Connection& c, const std::string& branch, const std::string& store,
                           year_month month, wire::Date today) {
    const wire::DataPacket name =
        c.fetch_packet(store_name_query, Params().text("F", branch).text("L", store),
                       {{"NMLOJA", wire::FieldType::String, 50}});
    // Checked before the targets and sales are read, so an unknown store is reported as such and
    // not as a month of empty days.
    if (name.rows.empty())
        throw NotFound(msg::store_not_found);
    std::vector<wire::DayFigures> days(static_cast<std::size_t>(days_in(month)));
    read_store_days(c, store_targets_query, branch, store, first_day(month), last_day(month), days,
                    false);
    read_store_days(c, store_sales_query, branch, store, first_day(month), last_day(month), days,
                    true);
    nlohmann::json day_list = nlohmann::json::array();
    // Every day of the month gets an entry, with nulls where nothing is recorded, so the list is
    // as long as the month.
    for (std::size_t i = 0; i < days.size(); ++i)
        day_list.push_back(
            {{"data", wire::format_iso_date(std::chrono::sys_days(first_day(month)) +
                                            std::chrono::days(static_cast<long>(i)))},
             {"meta", optional_number(days[i].target)},
             {"real", optional_number(days[i].actual)}});
    // Going through sys_days carries over month ends: the day before 1 March is the last day of
    // February.
    const wire::Date yesterday = std::chrono::sys_days(today) - std::chrono::days(1);
    const wire::DayFigures t = one_day(c, branch, store, today);
    const wire::DayFigures y = one_day(c, branch, store, yesterday);
    const wire::Value& n = name.rows.front()[0];
    return {{"filial", branch},
            {"loja", store},
            {"nome", wire::is_null(n) ? std::string() : std::get<std::string>(n)},
            {"mes", format_month(month)},
            {"hoje", {{"data", wire::format_iso_date(today)}, {"meta", optional_number(t.target)}}},
            {"ontem",
             {{"data", wire::format_iso_date(yesterday)},
              {"meta", optional_number(y.target)},
              {"real", optional_number(y.actual)}}},
            {"acumulado", so_far_json(measure(days))},
            {"dias", std::move(day_list)}};
}

// Uses one query for the stores of a branch and one each for its targets and sales, instead of
// queries per store. Rows are then measured, sorted and written out, so the sort must come after
// every `so_far` is filled.
nlohmann::json ranking(Connection& c, const std::vector<std::string>& branches, year_month month) {
    struct StoreRow {
        std::string branch, store, name;
        std::vector<wire::DayFigures> days;
        MonthSoFar so_far;
    };
    const auto n = static_cast<std::size_t>(days_in(month));
    const wire::Date first = first_day(month);
    std::vector<StoreRow> rows;
    for (const std::string& branch : branches) {
        // Maps a store code to its index in `rows`. An index stays right when the vector grows and
        // moves its elements, where a pointer would not. The map is new for each branch, so equal
        // store codes in two branches are kept apart.
        std::map<std::string, std::size_t> at;
        c.for_each_row(
            branch_stores_query, Params().text("F", branch),
            {{"CDLOJA", wire::FieldType::String, 10}, {"NMLOJA", wire::FieldType::String, 50}},
            [&](const wire::Row& r) {
                // The index is taken before the push, when the size equals the position the new
                // row will get.
                at[std::get<std::string>(r[0])] = rows.size();
                rows.push_back({branch,
                                std::get<std::string>(r[0]),
                                wire::is_null(r[1]) ? std::string() : std::get<std::string>(r[1]),
                                std::vector<wire::DayFigures>(n),
                                {}});
            });
        for (const bool sales : {false, true})
            c.for_each_row(sales ? branch_sales_query : branch_targets_query,
                           range(branch, first, last_day(month)),
                           {{"CDLOJA", wire::FieldType::String, 10},
                            {"D", wire::FieldType::Date, 0},
                            {"V", wire::FieldType::Float, 0}},
                           [&](const wire::Row& r) {
                               const auto store = at.find(std::get<std::string>(r[0]));
                               const auto day = (std::chrono::sys_days(std::get<wire::Date>(r[1])) -
                                                 std::chrono::sys_days(first))
                                                    .count();
                               // A figure whose store is not in the branch's store list is left
                               // out, as are days outside the month and null values. The test must
                               // precede the use of `store->second`, which is invalid at the end
                               // of the map.
                               if (store == at.end() || day < 0 || day >= static_cast<long>(n) ||
                                   wire::is_null(r[2]))
                                   return;
                               wire::DayFigures& d = rows[store->second].days[day];
                               (sales ? d.actual : d.target) = std::get<double>(r[2]);
                           });
    }
    std::vector<wire::DayFigures> total(n);
    for (StoreRow& r : rows) {
        r.so_far = measure(r.days);
        // A day's total stays empty until some store has a value for it: a target of 100 and a
        // missing one give 100, while two missing ones give none, not 0.
        for (std::size_t i = 0; i < n; ++i) {
            if (r.days[i].target)
                total[i].target = total[i].target.value_or(0) + *r.days[i].target;
            if (r.days[i].actual)
                total[i].actual = total[i].actual.value_or(0) + *r.days[i].actual;
        }
    }
    // Attainments of 0.95, none and 0.80 come out as 0.80, 0.95, none. Two stores without
    // attainment compare as equal, and the stable sort then keeps them in the order of the
    // branches given and of the store codes.
    std::stable_sort(rows.begin(), rows.end(), [](const StoreRow& a, const StoreRow& b) {
        const auto& x = a.so_far.figures.attainment;
        const auto& y = b.so_far.figures.attainment;
        if (x.has_value() != y.has_value())
            return x.has_value();
        return x && *x < *y;
    });
    nlohmann::json stores = nlohmann::json::array();
    for (const StoreRow& r : rows) {
        nlohmann::json row = so_far_json(r.so_far);
        row["filial"] = r.branch;
        row["loja"] = r.store;
        row["nome"] = r.name;
        stores.push_back(std::move(row));
    }
    // Measured again from the summed days, not averaged from the stores' own ratios, so larger
    // stores weigh more.
    nlohmann::json totals = so_far_json(measure(total));
    totals["lojas"] = rows.size();
    return {{"mes", format_month(month)},
            {"filiais", branches},
            {"lojas", std::move(stores)},
            {"total", std::move(totals)}};
}

nlohmann::json months(Connection& c, const std::vector<std::string>& branches, year_month current) {
    // Starting both ends at `current` keeps it within the span even when no branch has a target.
    year_month from = current, to = current;
    for (const std::string& branch : branches)
        c.for_each_row(branch_target_span_query, Params().text("F", branch),
                       {{"A", wire::FieldType::Date, 0}, {"B", wire::FieldType::Date, 0}},
                       [&](const wire::Row& r) {
                           // MIN and MAX over no rows still return one row, holding nulls; such a
                           // branch leaves the span as it is.
                           if (wire::is_null(r[0]) || wire::is_null(r[1]))
                               return;
                           const wire::Date a = std::get<wire::Date>(r[0]);
                           const wire::Date b = std::get<wire::Date>(r[1]);
                           from = std::min(from, year_month(a.year(), a.month()));
                           to = std::max(to, year_month(b.year(), b.month()));
                       });
    nlohmann::json list = nlohmann::json::array();
    // Counts down from the newest, so the limit drops the oldest months. A span from 2024-11 to
    // 2025-02 gives 2025-02, 2025-01, 2024-12, 2024-11.
    for (year_month m = to; m >= from && list.size() < max_months; m -= std::chrono::months(1))
        list.push_back(format_month(m));
    return {{"meses", std::move(list)}, {"atual", format_month(current)}};
}

std::vector<std::string> all_branches(Connection& c) {
    std::vector<std::string> out;
    c.for_each_row("SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL", Params(),
                   {{"CDFILIAL", wire::FieldType::String, 4}},
                   [&](const wire::Row& r) { out.push_back(std::get<std::string>(r[0])); });
    return out;
}

} // namespace objv::server::panel

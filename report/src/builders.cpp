// The three kinds of report as pages of the headless model.
#include "objv/report/builders.hpp"

#include "objv/report/texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace objv::report {

namespace {

using std::chrono::year_month;

std::string two_digits(unsigned d) {
    return std::string{static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
}

std::string code_and_name(const std::string& code, const std::string& name) {
    return name.empty() ? code : code + " - " + name;
}

std::vector<std::string> header(const Scope& scope, const std::string& store_code,
                                const std::string& store_name, const std::string& period) {
    return {"Filial: " + code_and_name(scope.branch_code, scope.branch_name),
            "Loja: " + (store_code.empty() ? std::string("todas as lojas da filial")
                                           : code_and_name(store_code, store_name)),
            "Período: " + period};
}

Report titled(Kind k, const std::string& printed_at) {
    Report r;
    r.title = "Relatório de Objetivos de Venda - " + kind_caption(k);
    r.printed_at = printed_at;
    return r;
}

// The average of the values that hold a target, as text.
std::string average_text(double total, int days) {
    // Zero days is answered in words before the division could happen. A target of value zero
    // still counts as a day, so 0 over 3 days prints an average of zero and not "sem objetivo".
    return days == 0 ? std::string("sem objetivo") : brazilian_number(total / days);
}

// A quantity is a count of units: whole ones without decimals ("1.234"), a fraction with the
// places it has, up to three ("10,5").
std::string quantity_text(double q) {
    // Sums of fractional quantities can carry binary residue, as 0.1 + 0.2 does; rounding to
    // thousandths drops it, so that -1 does not bring out digits nobody entered.
    return brazilian_number(std::round(q * 1000) / 1000, -1);
}

// Min and max as the tables show them: nothing to show without a target.
std::string extreme_text(double v, int days) {
    return days == 0 ? std::string("-") : brazilian_number(v);
}

// daily_report hands each page the store's full list of targets, and the filter below picks those
// of ym. The page always carries a chart, which daily_report dereferences without a test.
Page daily_page(const Scope& scope, const StoreDays& store, year_month ym,
                const std::vector<DayTarget>& targets) {
    Page page;
    page.header_lines = header(scope, store.store, store.name, month_text(ym));
    page.table.columns = {{"Dia", 30, Align::Right},
                          {"Dia da semana", 95, Align::Left},
                          {"Objetivo", 80, Align::Right},
                          {"% do mês", 60, Align::Right}};

    const unsigned last_day = static_cast<unsigned>((ym / std::chrono::last).day());
    // Indexed by day number, hence one extra slot: a month of 31 days gets 32 elements and element
    // 0 stays unused. An empty optional marks a day without a target, which a plain zero could not
    // tell from a target of zero.
    std::vector<std::optional<double>> by_day(last_day + 1);
    double total = 0;
    int days = 0;
    for (const auto& t : targets) {
        const unsigned d = static_cast<unsigned>(t.date.day());
        // Skips targets of another month, a day number the month lacks (it would index past
        // by_day) and a repeated day. The first target of a day wins; later ones enter neither
        // total nor days, so the rows still add up to the total line.
        if (year_month(t.date.year(), t.date.month()) != ym || d > last_day || by_day[d])
            continue;
        by_day[d] = t.value;
        total += t.value;
        ++days;
    }

    std::array<double, 7> weekday_total{};
    std::array<int, 7> weekday_days{};
    Chart chart;
    chart.title = "Objetivo por dia";
    chart.legend = "Fins de semana em laranja; linha vermelha: média por dia com objetivo";
    // Needs the finished total, since each share divides by it; that is why the targets are
    // gathered in a loop of their own. With a month total of 200, a day of 50 shows 25 percent.
    for (unsigned d = 1; d <= last_day; ++d) {
        const wire::Date date = ym / std::chrono::day(d);
        const unsigned w = weekday_of(date);
        Row row;
        row.cells = {two_digits(d), weekday_name(w), "", ""};
        if (by_day[d]) {
            row.cells[2] = brazilian_number(*by_day[d]);
            row.cells[3] = total != 0 ? brazilian_percent(*by_day[d] / total) : "-";
            weekday_total[w] += *by_day[d];
            ++weekday_days[w];
        } else {
            row.cells[2] = "sem objetivo";
            row.style = RowStyle::Missing;
        }
        page.table.rows.push_back(std::move(row));
        chart.bars.push_back({std::to_string(d), by_day[d].value_or(0), is_weekend(date)});
    }
    page.table.rows.push_back(
        {{"", "Total", brazilian_number(total), days ? "100,00%" : "-"}, RowStyle::Total});

    page.facts = {{"Total do mês", brazilian_number(total)},
                  {"Dias com objetivo", std::to_string(days) + " de " + std::to_string(last_day)},
                  {"Média por dia", average_text(total, days)},
                  {"Média por dia da semana", "", true}};
    // w numbers the days as weekday_of does, with 0 for Sunday. Each average divides by the
    // weekday's days that have a target, not by its days in the month: 300 over three Mondays
    // gives 100 even when the month has five.
    for (unsigned w = 0; w < 7; ++w)
        page.facts.push_back({weekday_name(w), average_text(weekday_total[w], weekday_days[w])});

    if (days != 0)
        chart.mean = total / days;
    page.chart = std::move(chart);
    return page;
}

std::vector<year_month> months_of(const Scope& scope) {
    std::vector<year_month> months;
    // Both ends are included, and adding a month carries into the next year: 11/2025 to 02/2026
    // gives four months. A last month before the first gives an empty list.
    for (year_month m = scope.first; m <= scope.last; m += std::chrono::months(1))
        months.push_back(m);
    return months;
}

// The largest bar of the report, so that every chart of it has one scale.
void share_scale(Report& r) {
    double top = 0;
    for (const auto& p : r.pages)
        if (p.chart)
            for (const auto& b : p.chart->bars)
                top = std::max(top, b.value);
    // Written in a second pass, once the bars of all pages have been seen. A page's own mean could
    // raise its scale above top; the two summary builders set no mean, so their pages do share one
    // value.
    for (auto& p : r.pages)
        if (p.chart)
            p.chart->scale_max = std::max(top, p.chart->mean.value_or(0));
}

} // namespace

const std::string& kind_caption(Kind k) {
    // The order of the captions must follow the numeric values of Kind, which serve as the index
    // with no range check. The array is static because a reference into it is returned.
    static const std::array<std::string, 3> captions = {"Diário", "Produtos", "Resumo por loja"};
    return captions[static_cast<std::size_t>(k)];
}

Report daily_report(const Scope& scope, const std::vector<StoreDays>& stores,
                    const std::string& printed_at) {
    Report r = titled(Kind::Daily, printed_at);
    for (const auto& store : stores)
        for (year_month ym : months_of(scope))
            r.pages.push_back(daily_page(scope, store, ym, store.days));
    // Each month is its own scale: a page compares the days of one month.
    for (auto& p : r.pages) {
        double top = p.chart->mean.value_or(0);
        for (const auto& b : p.chart->bars)
            top = std::max(top, b.value);
        p.chart->scale_max = top;
    }
    return r;
}

Report products_report(const Scope& scope, const std::vector<StoreProducts>& stores,
                       const std::string& printed_at) {
    Report r = titled(Kind::Products, printed_at);
    // The tree code says something only where it is not the product code itself (in many
    // chains it is): otherwise the same code would be printed twice.
    bool tree_differs = false;
    // Decided over the whole report before any row is built, so that each page has the same
    // columns: a single differing product brings the column to all stores and months.
    for (const auto& store : stores)
        for (const auto& month : store.months)
            for (const auto& p : month.second)
                tree_differs |= p.tree != p.product;
    std::vector<Column> columns = {{"Produto", 70, Align::Left},
                                   {"Código da árvore", 95, Align::Left},
                                   {"Nome", 260, Align::Left},
                                   {"Quantidade", 90, Align::Right}};
    // Has to leave out the same position as the column erase below, because draw_table pairs cells
    // with columns by index alone.
    auto cells = [tree_differs](std::string product, std::string tree, std::string name,
                                std::string quantity) {
        std::vector<std::string> out{std::move(product)};
        if (tree_differs)
            out.push_back(std::move(tree));
        out.push_back(std::move(name));
        out.push_back(std::move(quantity));
        return out;
    };
    // The name takes over the 95 of the removed column and grows from 260 to 355, so the table
    // keeps its width of 515. After the erase, index 1 is the name column.
    if (!tree_differs) {
        columns.erase(columns.begin() + 1);
        columns[1].width += 95;
    }
    for (const auto& store : stores) {
        for (const auto& [ym, products] : store.months) {
            double total = 0;
            std::vector<Row> rows;
            for (const auto& p : products) {
                rows.push_back({cells(p.product, p.tree, p.name, quantity_text(p.quantity))});
                total += p.quantity;
            }
            // An empty month still yields two rows, this notice and the total. That is why the
            // total line counts products and not rows, and shows 0 here.
            if (rows.empty())
                rows.push_back(
                    {cells("", "", "Nenhum objetivo de produto no mês", ""), RowStyle::Missing});
            rows.push_back(
                {cells("", "", "Total (" + std::to_string(products.size()) + " produtos)",
                       quantity_text(total)),
                 RowStyle::Total});
            // The total line stays with the last rows: it never starts a page alone.
            for (std::size_t start = 0; start < rows.size();) {
                // With room for 10 rows and 11 to place, end would be 10 and leave the total
                // alone; stepping back to 9 sends the last product along with it. With 10 rows all
                // fit and nothing moves. start has to grow in each round, which needs a capacity
                // of at least two.
                std::size_t end = std::min(rows.size(), start + product_rows_per_page);
                if (end == rows.size() - 1 && rows.size() - start > product_rows_per_page)
                    end -= 1;
                Page page;
                page.header_lines = header(scope, store.store, store.name, month_text(ym));
                page.table.columns = columns;
                page.table.rows.assign(rows.begin() + static_cast<long>(start),
                                       rows.begin() + static_cast<long>(end));
                r.pages.push_back(std::move(page));
                start = end;
            }
        }
    }
    return r;
}

Report store_summary_report(const Scope& scope, std::vector<StoreTotals> stores,
                            const std::string& printed_at) {
    Report r = titled(Kind::Summary, printed_at);
    std::stable_sort(stores.begin(), stores.end(), [](const StoreTotals& a, const StoreTotals& b) {
        return store_code_less(a.store, b.store);
    });
    // "Original" beside the current total: the plan as approved.
    const std::vector<Column> columns = {
        {"Loja", 45, Align::Right},      {"Nome", 95, Align::Left},
        {"Dias", 35, Align::Right},      {"Total", 80, Align::Right},
        {"Original", 70, Align::Right},  {"Média", 60, Align::Right},
        {"Menor dia", 65, Align::Right}, {"Maior dia", 65, Align::Right}};
    const std::string period = period_text(scope.first, scope.last);

    double total = 0;
    std::optional<double> original;
    int days = 0, stores_with_targets = 0;
    for (const auto& s : stores) {
        total += s.total;
        days += s.days;
        stores_with_targets += s.days != 0;
        // Stays empty until some store has an original value, so the total prints "-" and not a
        // false zero. Stores without one are passed over: 100, none and 50 give 150.
        if (s.original)
            original = original.value_or(0) + *s.original;
    }
    const auto original_text = [](const std::optional<double>& v) {
        return v ? brazilian_number(*v) : std::string("-");
    };
    const std::size_t per_page = store_rows_per_page;
    // The test for start == 0 lets an empty list through once, so that r.pages.back() below has a
    // page to take the total line.
    for (std::size_t start = 0; start < stores.size() || start == 0; start += per_page) {
        Page page;
        page.header_lines = header(scope, "", "", period);
        page.table.columns = columns;
        Chart chart;
        chart.title = "Total por loja";
        for (std::size_t i = start; i < std::min(stores.size(), start + per_page); ++i) {
            const auto& s = stores[i];
            page.table.rows.push_back(
                {{s.store, s.name, std::to_string(s.days), brazilian_number(s.total),
                  original_text(s.original), average_text(s.total, s.days),
                  extreme_text(s.smallest, s.days), extreme_text(s.largest, s.days)},
                 s.days ? RowStyle::Normal : RowStyle::Missing});
            chart.bars.push_back({s.store, s.total, false});
        }
        page.chart = std::move(chart);
        r.pages.push_back(std::move(page));
        if (stores.empty())
            break;
    }
    Page& last = r.pages.back();
    // Added after the paging, so the last page can hold one row more than store_rows_per_page. The
    // average is per store day: 100 over 1 day and 100 over 4 days give 200 / 5 = 40, not the mean
    // of 100 and 25.
    last.table.rows.push_back(
        {{"", "Total da filial", std::to_string(days), brazilian_number(total),
          original_text(original), average_text(total, days), "", ""},
         RowStyle::Total});
    for (auto& p : r.pages)
        p.facts = {{"Lojas", std::to_string(stores.size())},
                   {"Lojas com objetivo", std::to_string(stores_with_targets)},
                   {"Total da filial", brazilian_number(total)}};
    share_scale(r);
    return r;
}

Report weekday_summary_report(const Scope& scope, const std::vector<WeekdayTotals>& weekdays,
                              const std::string& printed_at) {
    Report r = titled(Kind::Summary, printed_at);
    Page page;
    page.header_lines =
        header(scope, scope.store_code, scope.store_name, period_text(scope.first, scope.last));
    page.table.columns = {{"Dia da semana", 110, Align::Left}, {"Dias", 35, Align::Right},
                          {"Total", 90, Align::Right},         {"Média", 80, Align::Right},
                          {"Menor dia", 80, Align::Right},     {"Maior dia", 80, Align::Right}};
    // Each weekday gets its row, from Sunday on, even when the input lacks it or comes in another
    // order. Entries numbered 7 or above are dropped, and of two for the same weekday the later
    // one replaces the earlier.
    std::array<WeekdayTotals, 7> by_day{};
    for (unsigned w = 0; w < 7; ++w)
        by_day[w].weekday = w;
    for (const auto& w : weekdays)
        if (w.weekday < 7)
            by_day[w.weekday] = w;
    double total = 0;
    int days = 0;
    Chart chart;
    chart.title = "Total por dia da semana";
    chart.legend = "Fins de semana em laranja";
    for (const auto& w : by_day) {
        page.table.rows.push_back(
            {{weekday_name(w.weekday), std::to_string(w.days), brazilian_number(w.total),
              average_text(w.total, w.days), extreme_text(w.smallest, w.days),
              extreme_text(w.largest, w.days)},
             w.days ? RowStyle::Normal : RowStyle::Missing});
        chart.bars.push_back({weekday_name(w.weekday), w.total, w.weekday == 0 || w.weekday == 6});
        total += w.total;
        days += w.days;
    }
    page.table.rows.push_back({{"Total da loja", std::to_string(days), brazilian_number(total),
                                average_text(total, days), "", ""},
                               RowStyle::Total});
    page.facts = {{"Total da loja", brazilian_number(total)},
                  {"Dias com objetivo", std::to_string(days)},
                  {"Média por dia", average_text(total, days)}};
    page.chart = std::move(chart);
    r.pages.push_back(std::move(page));
    share_scale(r);
    return r;
}

} // namespace objv::report

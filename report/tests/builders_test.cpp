/*
 * Checks the report builders through the Report values they return: page split, header lines, cell
 * texts, row styles, facts and chart bars, with nothing drawn to a PDF. Each test hands a scope
 * and plain input structs to one builder and reads the pages back, so a failure points at figures
 * or wording rather than at drawing. The daily tests share the March 2026 fixture, whose six
 * targets give the expected sums; the others build their own inputs, some sized just around a page
 * limit. Expected texts use a point for thousands and a comma for decimals.
 */
#include "march_fixture.hpp"

#include "objv/report/builders.hpp"

#include <gtest/gtest.h>

namespace objv::report {
namespace {

using namespace std::chrono;
using test::march_scope;
using test::march_store;
using test::printed_at;

// Returns the value of the first fact with this label. An absent label gives a text naming it
// instead of failing here, so the caller's EXPECT_EQ prints which fact was not found.
std::string fact(const Page& p, const std::string& label) {
    for (const auto& f : p.facts)
        if (f.label == label)
            return f.value;
    return "(no fact " + label + ")";
}

TEST(DailyReport, OnePageWithEveryDayTheTotalsAndTheWeekdayAverages) {
    const Report r = daily_report(march_scope(), {march_store()}, printed_at);
    ASSERT_EQ(r.pages.size(), 1u);
    const Page& p = r.pages[0];
    EXPECT_EQ(r.title, "Relatório de Objetivos de Venda - Diário");
    EXPECT_EQ(p.header_lines[1], "Loja: 12 - Loja Doze");

    ASSERT_EQ(p.table.rows.size(), 32u); // 31 days and the total
    // A day without a target keeps its row, so row d - 1 is day d; its share cell stays empty
    // instead of reading 0%.
    EXPECT_EQ(p.table.rows[0].cells,
              (std::vector<std::string>{"01", "domingo", "sem objetivo", ""}));
    EXPECT_EQ(p.table.rows[0].style, RowStyle::Missing);
    // The last cell is the day's share of the month: 1.725,50 / 10.225,50 = 0,16874, written
    // 16,87%.
    EXPECT_EQ(p.table.rows[2].cells,
              (std::vector<std::string>{"03", "terça-feira", "1.725,50", "16,87%"}));
    EXPECT_EQ(p.table.rows[31].cells[2], "10.225,50");
    EXPECT_EQ(p.table.rows[31].style, RowStyle::Total);

    EXPECT_EQ(fact(p, "Total do mês"), "10.225,50");
    EXPECT_EQ(fact(p, "Dias com objetivo"), "6 de 31");
    EXPECT_EQ(fact(p, "Média por dia"), "1.704,25");
    // Weekday averages divide by the days that hold a target, not by the weekday's occurrences in
    // the month. Mondays 2 and 16 give (1.000 + 1.200) / 2, Tuesdays 3 and 31 give (1.725,50 +
    // 800) / 2, and Sunday keeps 3.000,00 although March 2026 has five Sundays.
    EXPECT_EQ(fact(p, "segunda-feira"), "1.100,00");
    EXPECT_EQ(fact(p, "terça-feira"), "1.262,75");
    EXPECT_EQ(fact(p, "quarta-feira"), "sem objetivo");
    EXPECT_EQ(fact(p, "domingo"), "3.000,00");

    ASSERT_TRUE(p.chart);
    ASSERT_EQ(p.chart->bars.size(), 31u);
    // The chart's mean is the same average over the six days with targets; dividing by 31 would
    // give about 329,85.
    EXPECT_DOUBLE_EQ(*p.chart->mean, 1704.25);
    EXPECT_DOUBLE_EQ(p.chart->scale_max, 3000);
    for (unsigned d = 1; d <= 31; ++d) {
        SCOPED_TRACE(d);
        const bool weekend = d % 7 == 1 || d % 7 == 0; // Sundays 1, 8, ...; Saturdays 7, 14, ...
        EXPECT_EQ(p.chart->bars[d - 1].set_apart, weekend);
    }
    EXPECT_DOUBLE_EQ(p.chart->bars[6].value, 2500);
    // Days without a target still take a slot, with value 0, so bar d - 1 stands for day d.
    EXPECT_DOUBLE_EQ(p.chart->bars[0].value, 0);
}

TEST(DailyReport, APageForEveryStoreAndMonthOfTheRange) {
    Scope s = march_scope();
    s.first = 2026y / February;
    s.last = 2026y / April;
    // Its only target is on 30 April, the last day of the range, so it must land on the last page
    // and a range end cut short would show.
    StoreDays other{"3", "Loja Três", {{2026y / April / 30, 50}}};
    const Report r = daily_report(s, {march_store(), other}, printed_at);
    // Two stores by three months, grouped by store: pages 0 to 2 are store 12 in February, March
    // and April, pages 3 to 5 are store 3.
    ASSERT_EQ(r.pages.size(), 6u);
    EXPECT_EQ(r.pages[0].header_lines[2], "Período: 02/2026");
    EXPECT_EQ(r.pages[0].table.rows.size(), 29u); // 28 days of February 2026 and the total
    // A month with no targets has no average: the fact says so in words and the chart's mean is an
    // empty optional, so code that reads the mean must test it first.
    EXPECT_EQ(fact(r.pages[0], "Média por dia"), "sem objetivo");
    EXPECT_FALSE(r.pages[0].chart->mean);
    EXPECT_EQ(fact(r.pages[1], "Total do mês"), "10.225,50");
    EXPECT_EQ(fact(r.pages[5], "Total do mês"), "50,00");
    EXPECT_EQ(r.pages[5].header_lines[1], "Loja: 3 - Loja Três");
}

TEST(ProductsReport, RowsContinueOverPagesAndTheTotalNeverStandsAlone) {
    Scope s = march_scope();
    std::vector<ProductTarget> products;
    // Exactly two full pages of products, 100 in all, which leaves no room for the total on the
    // second page.
    for (int i = 1; i <= product_rows_per_page * 2; ++i)
        products.push_back(
            {std::to_string(i), "1.1." + std::to_string(i), "Produto " + std::to_string(i), 2.5});
    StoreProducts store{"12", "Loja Doze", {{2026y / March, products}}};
    const Report r = products_report(s, {store}, printed_at);
    // The total would stand alone on page three, so product 100 moves over with it and the second
    // page holds one product fewer than the limit.
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(r.pages[0].table.rows.size(), static_cast<std::size_t>(product_rows_per_page));
    const auto& last_rows = r.pages[2].table.rows;
    ASSERT_EQ(last_rows.size(), 2u);
    EXPECT_EQ(last_rows[0].cells[0], "100");
    EXPECT_EQ(last_rows[1].style, RowStyle::Total);
    // 100 products of 2,5 each; a whole sum is written without decimals even when the quantities
    // have them.
    EXPECT_EQ(last_rows[1].cells[3], "250");
    EXPECT_EQ(last_rows[1].cells[2], "Total (100 produtos)");
    EXPECT_EQ(last_rows[0].cells[3], "2,5");

    // A month with an empty product list still yields one page, with a single row in the Missing
    // style, rather than a report of no pages.
    StoreProducts empty{"12", "Loja Doze", {{2026y / March, {}}}};
    const Report none = products_report(s, {empty}, printed_at);
    ASSERT_EQ(none.pages.size(), 1u);
    EXPECT_EQ(none.pages[0].table.rows[0].style, RowStyle::Missing);
}

// Quantities are units: whole ones without decimals, a fraction with its places; a tree code
// that is the product code itself is not printed as a second column.
TEST(ProductsReport, QuantitiesAsUnitsAndNoColumnTwice) {
    StoreProducts store{"12",
                        "Loja Doze",
                        {{2026y / March,
                          {{"P001", "P001", "Café", 1234},
                           {"P002", "P002", "Açúcar", 10.5},
                           {"P003", "P003", "Arroz", 0.1 + 0.2}}}}};
    const Report r = products_report(march_scope(), {store}, printed_at);
    ASSERT_EQ(r.pages.size(), 1u);
    const Table& t = r.pages[0].table;
    std::vector<std::string> titles;
    for (const auto& c : t.columns)
        titles.push_back(c.title);
    // Each product's two codes are equal, so the tree code column is dropped and the later cells
    // move one place left; the tests above, with differing codes, find the quantity in cell 3
    // instead of 2.
    EXPECT_EQ(titles, (std::vector<std::string>{"Produto", "Nome", "Quantidade"}));
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[0].cells, (std::vector<std::string>{"P001", "Café", "1.234"}));
    EXPECT_EQ(t.rows[1].cells[2], "10,5");
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3; the text must not show the
    // stray digits.
    EXPECT_EQ(t.rows[2].cells[2], "0,3");
    EXPECT_EQ(t.rows[3].cells, (std::vector<std::string>{"", "Total (3 produtos)", "1.244,8"}));
}

TEST(StoreSummary, StoresByCodeAsNumbersWithTheBranchTotalAndOneScale) {
    Scope s = march_scope();
    // An empty store code stands for the whole branch and gives the "todas as lojas" header below.
    s.store_code.clear();
    std::vector<StoreTotals> stores;
    // 61 stores, given in text order ("1", "10", "11", ... "2", ...), the last without targets.
    for (int i = 1; i <= 61; ++i)
        stores.push_back({std::to_string(i), "Loja " + std::to_string(i), i == 61 ? 0 : 31,
                          i == 61 ? 0.0 : 100.0 * i, i == 61 ? 0.0 : 1.0 * i,
                          i == 61 ? 0.0 : 10.0 * i, std::nullopt});
    // The lambda compares the codes as text, so the numeric order expected below can come only
    // from the builder.
    std::sort(stores.begin(), stores.end(),
              [](const auto& a, const auto& b) { return a.store < b.store; });
    const Report r = store_summary_report(s, stores, printed_at);
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(r.title, "Relatório de Objetivos de Venda - Resumo por loja");
    EXPECT_EQ(r.pages[0].header_lines[1], "Loja: todas as lojas da filial");
    EXPECT_EQ(r.pages[0].table.rows[0].cells[0], "1");
    EXPECT_EQ(r.pages[0].table.rows[1].cells[0], "2");
    EXPECT_EQ(r.pages[1].table.rows[0].cells[0], "31");
    // The average is 200 / 31 = 6,45 per day with a target. The "-" is the original plan, which is
    // nullopt for these stores.
    EXPECT_EQ(
        r.pages[0].table.rows[1].cells,
        (std::vector<std::string>{"2", "Loja 2", "31", "200,00", "-", "6,45", "2,00", "20,00"}));
    const auto& last = r.pages[2].table.rows;
    ASSERT_EQ(last.size(), 2u); // store 61 and the branch total
    // A store without targets keeps a total of 0,00, but with zero days it has no average, so that
    // cell is worded instead of divided.
    EXPECT_EQ(last[0].cells[3], "0,00");
    EXPECT_EQ(last[0].cells[5], "sem objetivo");
    EXPECT_EQ(last[0].style, RowStyle::Missing);
    // 100 * (1 + ... + 60) over 60 * 31 days.
    EXPECT_EQ(last[1].cells, (std::vector<std::string>{"", "Total da filial", "1860", "183.000,00",
                                                       "-", "98,39", "", ""}));
    for (const auto& p : r.pages) {
        // The largest total, 6.000 of store 60, sets the scale on each page, so bars compare
        // across pages. The last page has only the empty store 61 and would otherwise have no
        // scale of its own.
        EXPECT_DOUBLE_EQ(p.chart->scale_max, 6000);
        EXPECT_EQ(fact(p, "Total da filial"), "183.000,00");
    }
    EXPECT_EQ(r.pages[0].chart->bars.size(), 30u);
    EXPECT_EQ(r.pages[2].chart->bars.size(), 1u);
}

// The original plan beside the current total: a store whose month was approved shows what was
// approved, one without shows none, and the branch's line sums the originals kept.
TEST(StoreSummary, TheOriginalPlanStandsBesideTheCurrentTotal) {
    Scope s = march_scope();
    s.store_code.clear();
    const std::vector<StoreTotals> stores = {{"1", "Loja 1", 31, 1000, 10, 50, 900.5},
                                             {"2", "Loja 2", 31, 800, 10, 40, std::nullopt},
                                             {"3", "Loja 3", 31, 700, 10, 40, 0.0}};
    const Report r = store_summary_report(s, stores, printed_at);
    const auto& t = r.pages[0].table;
    ASSERT_EQ(t.columns[4].title, "Original");
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[0].cells[4], "900,50");
    EXPECT_EQ(t.rows[1].cells[4], "-");
    // An original of 0.0 is a kept value and prints as 0,00; only nullopt prints "-". Testing the
    // number for zero instead of the optional for a value would merge the two cases.
    EXPECT_EQ(t.rows[2].cells[4], "0,00");
    EXPECT_EQ(t.rows[3].cells[3], "2.500,00");
    // 900,50 + 0,00: store 2 adds nothing, and its current 800 is not used in place of the
    // original it lacks.
    EXPECT_EQ(t.rows[3].cells[4], "900,50");
}

TEST(WeekdaySummary, EveryWeekdayOfTheStoreWithWeekendsSetApart) {
    // Weekdays count from Sunday as 0, so 1 is Monday and 6 is Saturday. The other figures are the
    // days with targets, their total, the smallest and the largest.
    const std::vector<WeekdayTotals> given = {{1, 2, 2200, 1000, 1200}, {6, 1, 2500, 2500, 2500}};
    const Report r = weekday_summary_report(march_scope(), given, printed_at);
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& rows = r.pages[0].table.rows;
    // Seven weekdays and the total, although only two weekdays are given; the builder fills in the
    // rest as Missing rows.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"segunda-feira", "2", "2.200,00", "1.100,00",
                                                       "1.000,00", "1.200,00"}));
    EXPECT_EQ(rows[0].style, RowStyle::Missing);
    // 2.200 + 2.500 from the two weekdays given.
    EXPECT_EQ(rows[7].cells[2], "4.700,00");
    EXPECT_TRUE(r.pages[0].chart->bars[0].set_apart);
    EXPECT_TRUE(r.pages[0].chart->bars[6].set_apart);
    EXPECT_FALSE(r.pages[0].chart->bars[1].set_apart);
}

} // namespace
} // namespace objv::report

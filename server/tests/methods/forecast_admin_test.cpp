// The backtest and the regions of the command line, on every backend: the stores' actual sales
// read from VNDREALLOJA into each store's series, and the regions kept in their own tables.
#include "support/server_fixture.hpp"

#include "objv/forecast/backtest.hpp"
#include "objv/server/forecast_admin.hpp"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <functional>

using namespace objv;
using namespace objv::server::testing;
using namespace std::chrono;

namespace {

class ForecastAdmin : public ServerTest {
protected:
    // The store's sales from first to last by the rule; a day the rule gives 0 has no row.
    void put_sales(const std::string& branch, const std::string& store, sys_days first,
                   sys_days last, const std::function<double(sys_days)>& rule) {
        // soci::use binds these variables by reference: they must outlive the statement, and each
        // execute sends what day and value hold at that moment, so one prepared insert serves the
        // whole loop.
        std::string b = branch, s = store, day;
        double value = 0;
        soci::statement st =
            (sql().prepare << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                              " VALUES (:F, :L, :D, :V)",
             soci::use(b), soci::use(s), soci::use(day), soci::use(value));
        for (sys_days d = first; d <= last; d += days(1)) {
            value = rule(d);
            if (value == 0)
                continue;
            day = wire::format_iso_date(year_month_day{d});
            st.execute(true);
        }
    }
};

// 80 a day in 2023, 100 in 2024, 110 in January 2025, no sales on 15 January 2025: a year back
// is 10 off on 30 days and 100 on the closed one.
double step(sys_days d) {
    const year_month_day ymd{d};
    if (ymd == 2025y / January / 15)
        return 0;
    return ymd.year() == 2023y ? 80.0 : ymd.year() == 2024y ? 100.0 : 110.0;
}

// Writes a fraction as the backtest prints it, with a decimal comma: 400 / 3300 gives "12,12 %".
std::string percent(double fraction) {
    std::string s = fmt::format("{:.2f} %", 100 * fraction);
    for (char& ch : s)
        if (ch == '.')
            ch = ',';
    return s;
}

TEST_P(ForecastAdmin, BacktestScoresTheLastWholeMonthsOfEveryStore) {
    const sys_days first{2023y / January / 2}, last{2025y / January / 31};
    put_sales("0001", "12", first, last, step);
    // Sales into February make no whole month: January stays the last one.
    put_sales("0002", "1", sys_days{2024y / December / 1}, sys_days{2025y / February / 10},
              [](sys_days) { return 50.0; });

    // Store 0001 sells to 31 January and 0002 to 10 February, so the last month complete in the
    // data is January 2025.
    const std::vector<std::string> lines = server::admin::backtest_lines(db_url(), 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('\n')),
              "Backtest de 1 mês(es), 2025-01 a 2025-01: WAPE por método");

    // The same store's series as the forecast library scores it.
    forecast::DailySeries s{first, {}};
    // The series dates a value by its place after the first day, so the closed 15 January must go
    // in as 0 although the table has no row for it.
    for (sys_days d = first; d <= last; d += days(1))
        s.sales.push_back(step(d));
    const std::vector<year_month> months{2025y / January};
    const forecast::HolidayCalendar calendar{2020y, 2026y};
    const forecast::StoreBacktest b = forecast::backtest_store(s, months, calendar);
    const double actual = 30 * 110.0;
    // 9100 is 91 days at 100. 7320 is 89 days at 80 plus 2 at 100, which fits the same 91 days
    // moved back 364, to 4 October 2023 to 2 January 2024. A forecast of 124.32 a day then misses
    // by 14.32 on 30 days and by all of it on the closed one: 553.83 / 3300 gives "16,78 %".
    const double growth = 9100.0 / 7320.0; // October-December 2024 against a year before
    // The first two figures are worked by hand. The third is the library's own score of the same
    // series, so it checks that the route through the database and the direct one agree.
    EXPECT_EQ(lines[1],
              fmt::format("0001/12\t1\t{}\t{}\t{}", percent((30 * 10.0 + 100) / actual),
                          percent((30 * std::abs(110 - 100 * growth) + 100 * growth) / actual),
                          percent(*b.by_method[2].wape())));
    EXPECT_EQ(lines[2], "0002/1\t0\t-\t-\t-"); // under a year of sales: nothing to score
    EXPECT_EQ(lines[3].substr(0, 8), "total\t1\t");

    EXPECT_THROW(server::admin::backtest_lines(db_url(), 0), std::runtime_error);
}

TEST_P(ForecastAdmin, BacktestWithoutSalesIsRefused) {
    EXPECT_THROW(server::admin::backtest_lines(db_url(), 3), std::runtime_error);
}

TEST_P(ForecastAdmin, RegionsGroupBranchesEachInOneRegion) {
    namespace a = server::admin;
    a::add_region(db_url(), "SUL", "Região Sul");
    a::add_region(db_url(), "NORTE", "Região Norte");
    a::set_region_branches(db_url(), "SUL", {"0001", "0002"});
    // The list comes sorted by code, so NORTE precedes SUL though added later, and a region
    // without branches keeps its empty last field.
    EXPECT_EQ(a::list_regions(db_url()),
              (std::vector<std::string>{"NORTE\tRegião Norte\t", "SUL\tRegião Sul\t0001;0002"}));

    struct Refused {
        const char* name;
        std::function<void()> call;
    };
    // Each call breaks one rule: NORTE exists and 0002 is known when it is refused for being in
    // SUL, and 0003 is known when LESTE is refused.
    const Refused refused[] = {
        {"a code twice", [&] { a::add_region(db_url(), "SUL", "Outra"); }},
        {"a branch in another region",
         [&] { a::set_region_branches(db_url(), "NORTE", {"0002"}); }},
        {"an unknown branch", [&] { a::set_region_branches(db_url(), "NORTE", {"0009"}); }},
        {"an unknown region", [&] { a::set_region_branches(db_url(), "LESTE", {"0003"}); }},
        {"a code too long", [&] { a::add_region(db_url(), "REGIAOLONGA1", "X"); }},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_THROW(r.call(), std::runtime_error);
    }
    // A refused change leaves the regions as they were; a new list replaces the old one.
    a::set_region_branches(db_url(), "SUL", {"0002"});
    // 0001 is free only because the line before cut SUL down to 0002; in the other order this call
    // would be refused.
    a::set_region_branches(db_url(), "NORTE", {"0001", "0003"});
    a::remove_region(db_url(), "SUL");
    EXPECT_EQ(a::list_regions(db_url()),
              (std::vector<std::string>{"NORTE\tRegião Norte\t0001;0003"}));
    // Removing SUL while it held 0002 deletes the region, not its branch.
    EXPECT_EQ(count("SELECT COUNT(*) FROM FILIAL"), 3);
}

TEST_P(ForecastAdmin, EventsAreAddedImportedAllOrNoneListedAndRemoved) {
    namespace a = server::admin;
    const std::string code =
        a::add_event(db_url(), {"0001", "12", "2026-05-01", "2026-05-03", 15.5, "Dia das Mães"});
    const std::string file = testing::TempDir() + "/eventos.csv";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // import_events opens it; each write replaces the text of the last one.
    const auto write = [&](const char* text) { std::ofstream(file) << text; };
    write("filial;loja;início;fim;efeito;descrição\r\n"
          "0002;;2026-06-24;2026-06-24;-100;São João\r\n"
          "0001;9;2026-06-01;2026-06-02;10;Loja que não existe\r\n");
    try {
        a::import_events(db_url(), file);
        ADD_FAILURE() << "imported a store that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Linha 3: Loja não cadastrada: 0001/9");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM EVENTOVND"), 1);
    // This file has no heading, plain line ends and a decimal comma, and both rows must still
    // load; 7,5 is listed as 7.5.
    write(
        "0002;;2026-06-24;2026-06-24;-100;São João\n0001;1;2026-06-05;2026-06-05;7,5;Pagamento\n");
    EXPECT_EQ(a::import_events(db_url(), file), 2);
    const std::vector<std::string> lines = a::list_events(db_url());
    ASSERT_EQ(lines.size(), 3u);
    // The codes of imported events are not known here, so the comparison starts at the first tab.
    EXPECT_EQ(lines[0].substr(lines[0].find('\t')),
              "\t0001\t1\t2026-06-05\t2026-06-05\t7.5\tPagamento");
    EXPECT_EQ(lines[1], code + "\t0001\t12\t2026-05-01\t2026-05-03\t15.5\tDia das Mães");
    EXPECT_EQ(lines[2].substr(lines[2].find('\t')),
              "\t0002\t*\t2026-06-24\t2026-06-24\t-100\tSão João");

    struct Refused {
        const char* name;
        server::admin::Event e;
        const char* message;
    };
    const Refused refused[] = {
        {"reversed range",
         {"0001", "", "2026-05-03", "2026-05-01", 0, "X"},
         "O último dia do evento é anterior ao primeiro."},
        {"below closed",
         {"0001", "", "2026-05-01", "2026-05-01", -101, "X"},
         "Efeito do evento deve estar entre -100 e 1000 %."},
        {"unknown branch",
         {"0009", "", "2026-05-01", "2026-05-01", 5, "X"},
         "Filial não cadastrada: 0009"},
        {"no name",
         {"0001", "", "2026-05-01", "2026-05-01", 5, ""},
         "Descrição do evento deve ter de 1 a 60 caracteres."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        try {
            a::add_event(db_url(), r.e);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    a::remove_event(db_url(), code);
    // Three events less the removed one: the refused additions above stored nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM EVENTOVND"), 2);
    EXPECT_THROW(a::remove_event(db_url(), code), std::runtime_error);
}

OBJV_ON_BOTH_BACKENDS(ForecastAdmin);

} // namespace

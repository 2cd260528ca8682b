// Actual sales on SQLite, each against a bare statement of the same rows in the same database and
// run:
//   - one setVendaRealizada call of 10,000 store-days over HTTP through the in-process server
//     (JSON, the line checks, the upsert, the load's record) against a bare upsert of the same
//     rows (one prepared INSERT ... ON CONFLICT run for each row in one transaction);
//   - a file of 1,000,000 daily lines imported straight on the database (read, checked, written
//     as one load) against a bare multi-row upsert of the same rows (200 a statement, one
//     transaction);
//   - the tracking rows of 10,000 stores for a month (getAcompObjVenda over HTTP, every store
//     measured by wire::measure_month) against a bare GROUP BY join of the targets and the sales.
//
//   build/bin/server_sales_bench
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/sales_files.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <soci/soci.h>

#include <fstream>
#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

// Every benchmark's row count and check derives from this figure, as the worked values below do,
// so changing it changes both sides of each pair.
constexpr int store_count = 10'000;
constexpr int file_days = 100; // 10,000 stores × 100 days: 1,000,000 lines

// The argument is an offset counted from zero: 0 gives 2025-01-01 and 59 gives 2025-03-01, since
// January and February of 2025 hold 31 + 28 days. Going through sys_days leaves month ends to the
// calendar, and the zero padding makes the texts sort in date order.
std::string day_text(int day_of_2025) {
    const std::chrono::sys_days d =
        std::chrono::sys_days(std::chrono::year(2025) / 1 / 1) + std::chrono::days(day_of_2025);
    const std::chrono::year_month_day ymd(d);
    return fmt::format("{:04}-{:02}-{:02}", int(ymd.year()), unsigned(ymd.month()),
                       unsigned(ymd.day()));
}

// The database, the file, the session and the running server that all the benchmarks here share.
// Member order matters: url's initializer needs dir, and destruction in reverse order ends the
// server and then the session before dir goes.
struct SalesWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("sales.db");
    std::string csv;
    std::unique_ptr<soci::session> sql;
    std::unique_ptr<objv::server::Server> server;
    nlohmann::json call_days = nlohmann::json::array();

    SalesWorld() {
        objv::server::init_database(url, "");
        sql = objv::server::open_session(url);
        *sql << "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Filial Grande')";
        // One vector for each bound column. Vectors bound to the same statement must keep equal
        // lengths, so the three row vectors grow together, to 310,000 entries (10,000 stores × 31
        // days).
        std::vector<std::string> codes, names, store_of_row, dates;
        std::vector<double> values;
        for (int s = 1; s <= store_count; ++s) {
            codes.push_back(std::to_string(s));
            names.push_back("Loja " + std::to_string(s));
            for (int d = 1; d <= 31; ++d) {
                store_of_row.push_back(codes.back());
                dates.push_back(fmt::format("2025-01-{:02}", d));
                // The target varies by store and by day: store 1 has 1000 + 1 + 1 = 1002 on
                // January 1st and 1032 on the 31st.
                values.push_back(1000.0 + s % 97 + d);
            }
        }
        {
            // All the bulk inserts share one transaction. Without it SQLite would commit each row
            // on its own, and an exception halfway would leave part of the data behind.
            soci::transaction tx(*sql);
            *sql << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', :C, :N)",
                soci::use(codes), soci::use(names);
            *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                    " VALUES ('0001', :L, :D, :V)",
                soci::use(store_of_row), soci::use(dates), soci::use(values);
            // January's sales up to the 20th, for the tracking rows.
            std::vector<std::string> sold_store, sold_day;
            std::vector<double> sold;
            // The dates are ISO text, so comparing them as strings compares them as days. 20 of
            // the 31 days pass, which leaves 200,000 sales rows.
            for (std::size_t i = 0; i < store_of_row.size(); ++i)
                if (dates[i] <= "2025-01-20") {
                    sold_store.push_back(store_of_row[i]);
                    sold_day.push_back(dates[i]);
                    // Sales swing between 80% and 120% of the target: i % 7 runs from 0 to 6, so
                    // the factor runs from 0.8 to 0.8 + 0.4. Row 0, with a target of 1002, sells
                    // 801.6.
                    sold.push_back(values[i] * (0.8 + 0.4 * (i % 7) / 6.0));
                }
            *sql << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                    " VALUES ('0001', :L, :D, :V)",
                soci::use(sold_store), soci::use(sold_day), soci::use(sold);
            tx.commit();
        }
        // One call: every store's sales of one day in February.
        for (int s = 1; s <= store_count; ++s)
            call_days.push_back({"0001", std::to_string(s), "2025-02-03", 1234.5 + s % 13, 57});
        // The file: 100 days of every store, from 01/03/2025.
        csv = (std::filesystem::path(url.substr(7)).parent_path() / "vendas.csv").string();
        // The stream stays open until the constructor returns. Its destructor then flushes the
        // last lines, before a benchmark can read the file.
        std::ofstream f(csv);
        // Fields are split by semicolons because the amounts use a decimal comma. The first line
        // after the header is 0001;1;2025-03-01;1001,25;40.
        f << "Filial;Loja;Data;Realizado;Cupons\n";
        for (int s = 1; s <= store_count; ++s)
            for (int d = 0; d < file_days; ++d)
                f << "0001;" << s << ';' << day_text(59 + d) << ';' << 1000 + (s + d) % 500
                  << ",25;" << 40 + d % 9 << '\n';
        objv::server::ServerOptions o;
        o.db = url;
        // The tables were created and filled above, so the server must take the database as it
        // stands.
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }
};

// Built on the first call and kept until the program exits. Each benchmark calls it ahead of its
// timed loop, so the long setup is not measured.
SalesWorld& world() {
    static SalesWorld w;
    return w;
}

void BM_Sales_setVendaRealizada_10000(benchmark::State& state) {
    SalesWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    for (auto _ : state) {
        const nlohmann::json r = poster.call("setVendaRealizada", {w.call_days});
        // The reply's first row carries the number of days written in its second column. Anything
        // but 10,000 marks the run as failed, so a partial write is not reported as a time.
        if (r["rows"][0][1] != store_count)
            state.SkipWithError("the call did not write every store-day");
    }
}

void BM_Sales_bareUpsert_10000(benchmark::State& state) {
    SalesWorld& w = world();
    // The call's JSON rows are turned into columns, because SOCI's bulk binding takes a vector for
    // each placeholder. This happens before the timed loop. The branch is left out, being the
    // constant '0001' in the statement.
    std::vector<std::string> stores, days;
    std::vector<double> values;
    std::vector<long long> receipts;
    for (const nlohmann::json& d : w.call_days) {
        stores.push_back(d[1]);
        days.push_back(d[2]);
        values.push_back(d[3]);
        receipts.push_back(d[4]);
    }
    for (auto _ : state) {
        // One transaction for each iteration. In the registered order the call above has already
        // written these keys, so the statement then takes its DO UPDATE branch.
        soci::transaction tx(*w.sql);
        *w.sql << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL, QTCUPOM,"
                  " NRCARGA) VALUES ('0001', :L, :D, :V, :Q, 'bare')"
                  " ON CONFLICT (CDFILIAL, CDLOJA, DTVNDREAL) DO UPDATE SET"
                  " VRVNDREAL = excluded.VRVNDREAL, QTCUPOM = excluded.QTCUPOM,"
                  " NRCARGA = excluded.NRCARGA",
            soci::use(stores), soci::use(days), soci::use(values), soci::use(receipts);
        tx.commit();
    }
}

void BM_Sales_importFile_1000000(benchmark::State& state) {
    SalesWorld& w = world();
    objv::server::SalesImportRequest r;
    r.path = w.csv;
    for (auto _ : state) {
        // The import gets the database URL rather than the server or the shared session, so no
        // HTTP is in this time.
        const objv::server::SalesImportOutcome out = objv::server::import_actual_sales(w.url, r);
        if (out.load.empty() || out.checked.days.size() != std::size_t{store_count} * file_days)
            state.SkipWithError("the file was not written whole");
    }
}

void BM_Sales_bareMultiRowUpsert_1000000(benchmark::State& state) {
    SalesWorld& w = world();
    // Four placeholders a row make 800 for each statement. The loop below executes only full
    // groups, so store_count × file_days must stay a multiple of this number; 1,000,000 / 200
    // gives exactly 5,000 executions.
    constexpr int per_statement = 200;
    std::string text = "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL, QTCUPOM,"
                       " NRCARGA) VALUES ";
    // The row number in each placeholder keeps the names distinct across the statement: :L0 to
    // :L199, and likewise for the others.
    for (int i = 0; i < per_statement; ++i)
        text += fmt::format("{}('0001', :L{}, :D{}, :V{}, :Q{}, 'bare')", i == 0 ? "" : ", ", i,
                            i, i, i);
    text += " ON CONFLICT (CDFILIAL, CDLOJA, DTVNDREAL) DO UPDATE SET"
            " VRVNDREAL = excluded.VRVNDREAL, QTCUPOM = excluded.QTCUPOM,"
            " NRCARGA = excluded.NRCARGA";
    // Sized once and never resized: the statement holds references to these elements, and a
    // reallocation would leave them dangling.
    std::vector<std::string> stores(per_statement), days(per_statement);
    std::vector<double> values(per_statement);
    std::vector<long long> receipts(per_statement);
    for (auto _ : state) {
        soci::transaction tx(*w.sql);
        soci::statement st(*w.sql);
        st.alloc();
        st.prepare(text);
        // Binding goes by position, so the exchanges must follow the order of the placeholders,
        // and all of them must come before define_and_bind.
        for (int i = 0; i < per_statement; ++i) {
            st.exchange(soci::use(stores[i]));
            st.exchange(soci::use(days[i]));
            st.exchange(soci::use(values[i]));
            st.exchange(soci::use(receipts[i]));
        }
        st.define_and_bind();
        int at = 0;
        for (int s = 1; s <= store_count; ++s)
            for (int d = 0; d < file_days; ++d) {
                stores[at] = std::to_string(s);
                days[at] = day_text(59 + d);
                // The same amounts as the file's lines: store 1 on the first day gives 1001.25,
                // written there as 1001,25.
                values[at] = 1000 + (s + d) % 500 + 0.25;
                receipts[at] = 40 + d % 9;
                if (++at == per_statement) {
                    // Passing true makes SOCI read the bound elements again, so each execution
                    // sends the group just filled in without preparing the text anew.
                    st.execute(true);
                    at = 0;
                }
            }
        tx.commit();
    }
}

void BM_Sales_getAcompObjVenda_10000(benchmark::State& state) {
    SalesWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    // The last date is the last day with seeded January sales.
    const nlohmann::json params = {"0001", "F", "", "T", "2025-01-01", "2025-01-20"};
    for (auto _ : state) {
        const nlohmann::json r = poster.call("getAcompObjVenda", params);
        if (r["rows"].size() != static_cast<std::size_t>(store_count))
            state.SkipWithError("the tracking rows did not hold every store");
    }
}

void BM_Sales_bareGroupByJoin_10000(benchmark::State& state) {
    SalesWorld& w = world();
    for (auto _ : state) {
        // SOCI shrinks these vectors to the number of rows fetched, so they are made anew in each
        // iteration. The spare element lets an unexpected 10,001st store show up in the count
        // instead of being cut off.
        std::vector<std::string> store(store_count + 1);
        // The CASE yields NULL after the 20th and SUM skips it: store 1 has 31,527 for the month
        // and 20,230 to date. The sales' date limit sits in the join's ON; in WHERE it would drop
        // the targets of later days.
        std::vector<double> target(store_count + 1), target_to_date(store_count + 1),
            sold(store_count + 1);
        *w.sql << "SELECT M.CDLOJA, SUM(M.VRMETAVNDLOJ),"
                  " SUM(CASE WHEN M.DTMETAVNDLOJ <= '2025-01-20' THEN M.VRMETAVNDLOJ END),"
                  " COALESCE(SUM(V.VRVNDREAL), 0) FROM METAVNDLOJA M"
                  " LEFT JOIN VNDREALLOJA V ON V.CDFILIAL = M.CDFILIAL AND V.CDLOJA = M.CDLOJA"
                  " AND V.DTVNDREAL = M.DTMETAVNDLOJ AND V.DTVNDREAL <= '2025-01-20'"
                  " WHERE M.CDFILIAL = '0001'"
                  " AND M.DTMETAVNDLOJ BETWEEN '2025-01-01' AND '2025-01-31' GROUP BY M.CDLOJA",
            soci::into(store), soci::into(target), soci::into(target_to_date), soci::into(sold);
        if (store.size() != static_cast<std::size_t>(store_count))
            state.SkipWithError("the bare query did not group every store");
        benchmark::DoNotOptimize(sold.data());
    }
}

// Wall-clock time is used because the server works on threads of its own, whose work the benchmark
// thread's CPU time would miss. Both sides of a pair run the same number of iterations.
BENCHMARK(BM_Sales_setVendaRealizada_10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_Sales_bareUpsert_10000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Sales_importFile_1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_Sales_bareMultiRowUpsert_1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_Sales_getAcompObjVenda_10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_Sales_bareGroupByJoin_10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

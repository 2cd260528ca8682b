// Spreadsheet files against the bare database work they wrap, same run, same SQLite file.
//
// Export: 10,000 stores × 365 days (3,650,000 daily targets) written as CSV, against a bare
// SELECT of the same rows written to a file (one line of plain text per row, same order).
// Import: a CSV of 1,000,000 daily targets read, checked and written into the empty table,
// against a bare multi-row INSERT of the same rows (one prepared statement of 250 rows, one
// transaction). Prints the median of the runs and the ratio, and the peak memory of the process
// before and after each phase (the export runs first: flat memory shows as little growth).
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/server/target_files.hpp"

#include "server_bench_support.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <soci/soci.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& fn) {
    auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peak_rss_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

objv::sheets::Date ymd(int y, unsigned m, unsigned d) {
    return objv::sheets::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Targets for every store on `days` days from 2026-01-01, in one statement.
void fill(soci::session& sql, int days) {
    sql << "DELETE FROM METAVNDLOJA";
    sql << fmt::format(
        "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
        " WITH RECURSIVE D(N) AS (SELECT 0 UNION ALL SELECT N + 1 FROM D WHERE N < {})"
        " SELECT L.CDFILIAL, L.CDLOJA, date('2026-01-01', '+' || D.N || ' days'),"
        " (D.N * 37 % 1000) + 0.25 FROM LOJA L CROSS JOIN D",
        days - 1);
}

// The bare SELECT: rows read with SOCI into plain variables and written as text lines.
void bare_select(soci::session& sql, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::string b, s, d;
    double v = 0;
    soci::statement st =
        (sql.prepare << "SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ"
                        " FROM METAVNDLOJA ORDER BY CDFILIAL, CDLOJA, DTMETAVNDLOJ",
         soci::into(b), soci::into(s), soci::into(d), soci::into(v));
    st.execute(false);
    std::string line;
    char num[64];
    while (st.fetch()) {
        line.clear();
        line.append(b).push_back(';');
        line.append(s).push_back(';');
        line.append(d).push_back(';');
        auto r = std::to_chars(num, num + sizeof num, v);
        line.append(num, r.ptr).push_back('\n');
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
}

struct Row {
    std::string branch, store, date;
    double value;
};

// The bare multi-row INSERT: one statement of `batch` rows prepared once, plain bound variables.
void bare_insert(soci::session& sql, const std::vector<Row>& rows) {
    constexpr std::size_t batch = 250;
    std::string text =
        "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) VALUES ";
    for (std::size_t i = 0; i < batch; ++i)
        text += fmt::format("{}(:F{}, :L{}, :D{}, :V{})", i ? ", " : "", i, i, i, i);
    std::vector<std::string> b(batch), s(batch), d(batch);
    std::vector<double> v(batch);
    soci::statement st(sql);
    for (std::size_t i = 0; i < batch; ++i) {
        st.exchange(soci::use(b[i]));
        st.exchange(soci::use(s[i]));
        st.exchange(soci::use(d[i]));
        st.exchange(soci::use(v[i]));
    }
    st.alloc();
    st.prepare(text);
    st.define_and_bind();
    sql.begin();
    for (std::size_t at = 0; at + batch <= rows.size(); at += batch) {
        for (std::size_t i = 0; i < batch; ++i) {
            b[i] = rows[at + i].branch;
            s[i] = rows[at + i].store;
            d[i] = rows[at + i].date;
            v[i] = rows[at + i].value;
        }
        st.execute(true);
    }
    sql.commit();
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda: export and import of spreadsheet files against bare SQL"};
    int stores = 10000, days = 365, import_days = 100, runs = 3;
    app.add_option("--stores", stores, "stores (1,000 per branch)");
    app.add_option("--days", days, "days of targets per store to export");
    app.add_option("--import-days", import_days, "days per store in the imported file");
    app.add_option("--runs", runs, "runs of each measure (the median is shown)");
    CLI11_PARSE(app, argc, argv);

    objv::bench::ScratchDir dir;
    const std::string url = dir.sqlite_url("files.db");
    const std::string folder = url.substr(7, url.size() - 7 - 8);
    objv::server::init_database(url, fmt::format("scale:stores={},products=10", stores));
    auto sql = objv::server::open_session(url);

    const long start_rss = peak_rss_mib();
    fill(*sql, days);
    long long n = 0;
    *sql << "SELECT COUNT(*) FROM METAVNDLOJA", soci::into(n);
    std::vector<double> exports, selects;
    objv::server::ExportRequest year;
    year.first = ymd(2026, 1, 1);
    year.last = ymd(2026, 12, 31);
    for (int i = 0; i < runs; ++i) {
        exports.push_back(
            seconds_of([&] { objv::server::export_targets(url, year, folder + "/export.csv"); }));
        selects.push_back(seconds_of([&] { bare_select(*sql, folder + "/select.txt"); }));
    }
    const long export_rss = peak_rss_mib();

    // Import first, on an empty table: a CSV of stores × import_days lines.
    std::vector<Row> rows;
    {
        fill(*sql, import_days);
        objv::server::ExportRequest all;
        all.first = ymd(2026, 1, 1);
        all.last = ymd(2026, 12, 31);
        objv::server::export_targets(url, all, folder + "/import.csv");
        // The date as an expression: SOCI reads a date column only into a std::tm.
        soci::rowset<soci::row> rs = (sql->prepare << "SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ || '',"
                                                      " VRMETAVNDLOJ FROM METAVNDLOJA");
        for (const soci::row& r : rs)
            rows.push_back({r.get<std::string>(0), r.get<std::string>(1), r.get<std::string>(2),
                            r.get<double>(3)});
    }
    std::vector<double> imports, inserts;
    for (int i = 0; i < runs; ++i) {
        *sql << "DELETE FROM METAVNDLOJA";
        imports.push_back(seconds_of([&] {
            objv::server::ImportRequest r;
            r.path = folder + "/import.csv";
            auto out = objv::server::import_daily_targets(url, r);
            if (out.written != rows.size())
                throw std::runtime_error("import refused:\n" +
                                         objv::sheets::problem_report(out.checked));
        }));
        *sql << "DELETE FROM METAVNDLOJA";
        inserts.push_back(seconds_of([&] { bare_insert(*sql, rows); }));
    }
    const long import_rss = peak_rss_mib();
    rows = {};

    const double ex = median(exports), se = median(selects), im = median(imports),
                 in = median(inserts);
    fmt::print("export CSV, {} rows:       {:.2f} s ({:.0f} rows/s)\n", n, ex, n / ex);
    fmt::print("bare SELECT to a file:      {:.2f} s ({:.0f} rows/s)\n", se, n / se);
    fmt::print("export rate / SELECT rate:  {:.2f} (goal >= 0.5)\n", se / ex);
    fmt::print("import CSV, {} lines:      {:.2f} s\n", stores * import_days, im);
    fmt::print("bare multi-row INSERT:      {:.2f} s\n", in);
    fmt::print("import time / INSERT time:  {:.2f} (goal <= 2)\n", im / in);
    fmt::print(
        "peak RSS: {} MiB at the start, {} MiB after the exports, {} MiB after the imports\n",
        start_rss, export_rss, import_rss);
    return 0;
}

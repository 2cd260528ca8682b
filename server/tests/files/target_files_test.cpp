// Targets to and from spreadsheet files on a real database: the round trip, what a second
// spreadsheet program sees and writes, and every refused file and line with its message.
#include "support/server_fixture.hpp"

#include "objv/server/target_files.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace objv::server::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

sheets::Date ymd(int y, unsigned m, unsigned d) {
    return sheets::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Every stored row of a table, one text per row, numbers with all their digits.
std::vector<std::string> all_rows(soci::session& sql, bool products) {
    // Both queries sort by their key columns, so results from two databases can be compared
    // position by position. Codes sort as text: store 12 comes before store 2.
    std::vector<std::string> out;
    soci::rowset<soci::row> rs =
        products
            ? (sql.prepare << "SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA"
                              " FROM METAVNDPRODLOJA ORDER BY 1, 2, 3, 4")
            : (sql.prepare << "SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ"
                              " FROM METAVNDLOJA ORDER BY 1, 2, 3");
    for (const soci::row& r : rs) {
        std::string line;
        // Stops before the last column, which both queries reserve for the number.
        for (std::size_t i = 0; i + 1 < r.size(); ++i) {
            std::string v = r.get_properties(i).get_data_type() == soci::dt_date
                                ? fmt::format("{:%Y-%m-%d}", r.get<std::tm>(i))
                                : r.get<std::string>(i);
            // Ten characters keep just the date when one arrives as text with a time after it. The
            // codes used here are shorter and pass whole.
            line += v.substr(0, 10) + "|";
        }
        // Seventeen significant digits tell apart two doubles that differ at all: 1725.5 prints as
        // "1725.5", but 0.1 as "0.10000000000000001".
        line += fmt::format("{:.17g}", r.get<double>(r.size() - 1));
        out.push_back(line);
    }
    return out;
}

// Gives each test a database with the chain's stores, a running server and a temporary directory.
// Tests typically store targets with put_targets(), export a period built by march(), import files
// with import() and compare the table's rows as text from all_rows().
class TargetFiles : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Without this the directory would be made even when the base class had skipped the test
        // or failed to get a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        char tmpl[] = "/tmp/objv-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // An empty dir_ means SetUp stopped before making the directory.
        if (!dir_.empty())
            fs::remove_all(dir_);
        ServerTest::TearDown();
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string write_file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // Imports straight into the test database with no limit on branches. Bad lines come back in
    // the outcome's problems, while a file that cannot be read as a whole throws
    // sheets::FileError.
    ImportOutcome import(const std::string& file, bool replace = false, bool dry_run = false) {
        ImportRequest r;
        r.path = file;
        r.options.replace = replace;
        r.dry_run = dry_run;
        return import_daily_targets(db_url(), r);
    }

    // Targets with values a file must carry exactly: fractions, large and small, zero, and
    // stores whose codes sort apart from their numbers.
    void put_targets() {
        // The seven values are dealt out in turn over 48 rows. As 12 days is no multiple of 7,
        // each store starts at another value: store 1 at 1725.5, store 12 at index 12 % 7 = 5,
        // which is 999.99.
        const double values[] = {1725.5, 0.1, 12345678.91, 0, 1e-3, 999.99, 31.25};
        int i = 0;
        // std::pair deduces const char* from the literals, so codes of different lengths still
        // make one list type. Four stores by twelve days give the 48 rows the tests count on.
        for (auto [branch, store] : {std::pair{"0001", "1"}, std::pair{"0001", "12"},
                                     std::pair{"0001", "2"}, std::pair{"0002", "12"}})
            for (int day = 1; day <= 12; ++day)
                put_daily(branch, store, fmt::format("2026-03-{:02}", day), values[i++ % 7]);
        put_daily("0001", "1", "2026-04-01", 5); // outside the exported period
        // P111 goes in before A999 so that a sorted export differs from insertion order. Store 1
        // of 0002 has a product target but no daily one.
        put_product_target("0001", "12", "2026-03-01", "P111", 10.5);
        put_product_target("0001", "12", "2026-03-01", "A999", 3);
        put_product_target("0002", "1", "2026-03-31", "P211", 0.25);
    }

    // Both ends of the period belong to it: the product target of 31 March is exported and the
    // daily one of 1 April is not. Branches and stores are left unset, which exports them all.
    ExportRequest march(FileFormat format, bool daily, bool products) const {
        ExportRequest r;
        r.first = ymd(2026, 3, 1);
        r.last = ymd(2026, 3, 31);
        r.daily = daily;
        r.products = products;
        r.format = format;
        return r;
    }

    std::string dir_;
};

// A second database of the same chain and no targets, where an exported file is imported.
struct EmptyDatabase {
    // The tables must exist before the session uses them, and the chain must be there before an
    // import, because lines are checked against the registered branches and stores.
    explicit EmptyDatabase(EngineKind d) : db(d) {
        init_database(db.url(), "");
        sql = open_session(db.url());
        insert_chain(*sql);
    }
    // Declared before the session so that it is destroyed after it: members go in reverse order,
    // and the session must close while its database still exists.
    TestDatabase db;
    std::unique_ptr<soci::session> sql;
};

TEST_P(TargetFiles, ExportedFilesImportIntoAnEmptyDatabaseRowForRow) {
    put_targets();
    // The expected rows come from the table itself, less the April row that lies outside the
    // exported period.
    const std::vector<std::string> march_rows = [&] {
        std::vector<std::string> rows = all_rows(sql(), false);
        std::erase_if(rows, [](const std::string& r) { return r.find("2026-04") != r.npos; });
        return rows;
    }();
    // Four stores by twelve days; stops here if the setup changed, before the exports are blamed.
    ASSERT_EQ(march_rows.size(), 48u);
    // The product sheet is asked for with the workbook alone, since a CSV export of both kinds
    // throws.
    for (FileFormat format : {FileFormat::Csv, FileFormat::Xlsx}) {
        SCOPED_TRACE(format == FileFormat::Csv ? "csv" : "xlsx");
        const std::string file = path(format == FileFormat::Csv ? "out.csv" : "out.xlsx");
        // The workbook carries the product sheet too; the import reads the daily one.
        ExportSummary s =
            export_targets(db_url(), march(format, true, format == FileFormat::Xlsx), file);
        EXPECT_EQ(s.daily_rows, 48u);

        // A new database for each format: in a shared one the second import would find its rows
        // already stored and unchanged, and would write none.
        EmptyDatabase empty(GetParam());
        ImportRequest r;
        r.path = file;
        ImportOutcome out = import_daily_targets(empty.db.url(), r);
        EXPECT_EQ(sheets::problem_report(out.checked), "");
        EXPECT_EQ(out.written, 48u);
        // Compares in order and with full digits, so a value rounded on its way through the file
        // would fail.
        EXPECT_THAT(all_rows(*empty.sql, false), ElementsAreArray(march_rows));
    }
}

TEST_P(TargetFiles, CsvIsWhatABrazilianSpreadsheetOpens) {
    put_targets();
    export_targets(db_url(), march(FileFormat::Csv, true, false), path("d.csv"));
    export_targets(db_url(), march(FileFormat::Csv, false, true), path("p.csv"));
    std::ifstream d(path("d.csv"), std::ios::binary), p(path("p.csv"), std::ios::binary);
    std::string daily((std::istreambuf_iterator<char>(d)), {});
    std::string products((std::istreambuf_iterator<char>(p)), {});
    // The 56 bytes are the 3-byte mark, 27 for the header and 26 for the first row, line ends
    // included. The literal is split after \xBF because the F of "Filial" would otherwise be read
    // as one more hex digit.
    EXPECT_EQ(daily.substr(0, 56), "\xEF\xBB\xBF"
                                   "Filial;Loja;Data;Objetivo\r\n"
                                   "0001;1;01/03/2026;1725,5\r\n");
    // The third and fifth values of put_targets(): a large one has no thousands separator and no
    // exponent, and 1e-3 is written out as 0,001.
    EXPECT_THAT(daily, HasSubstr("0001;1;03/03/2026;12345678,91\r\n"));
    EXPECT_THAT(daily, HasSubstr("0001;1;05/03/2026;0,001\r\n"));
    // The whole file is compared, so it also shows the order: A999 comes before P111 although it
    // was stored later.
    EXPECT_EQ(products, "\xEF\xBB\xBF"
                        "Filial;Loja;Data;Produto;Quantidade\r\n"
                        "0001;12;01/03/2026;A999;3\r\n"
                        "0001;12;01/03/2026;P111;10,5\r\n"
                        "0002;1;31/03/2026;P211;0,25\r\n");
    // One kind per CSV file; a refused or failed export leaves the file that was there.
    EXPECT_THROW(export_targets(db_url(), march(FileFormat::Csv, true, true), path("d.csv")),
                 std::invalid_argument);
    // With the table gone the request is valid but its query fails, a later point of failure than
    // the refused arguments above.
    sql() << "DROP TABLE METAVNDPRODLOJA";
    EXPECT_THROW(export_targets(db_url(), march(FileFormat::Csv, false, true), path("d.csv")),
                 soci::soci_error);
    std::ifstream again(path("d.csv"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), daily);
    // Just d.csv and p.csv remain, so the failed exports left no partial file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Over HTTP the server sends the same file, chunked as its pages are read (45,000 rows: three
// pages), and refuses a bad request with a message.
TEST_P(TargetFiles, ServerStreamsTheCsvExport) {
    // SQLite needs its date() function to add days to a date, while the other engines add a number
    // to a DATE directly.
    const std::string day = GetParam() == EngineKind::SQLite
                                ? "date('2026-01-01', '+' || D.N || ' days')"
                                : "DATE '2026-01-01' + D.N";
    // Firebird recurses 1,024 levels at most and selects nothing without a table: there the
    // days are four digits of ten.
    const std::string days =
        GetParam() == EngineKind::Firebird
            ? "WITH RECURSIVE T(N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM T"
              " WHERE N < 9), D(N) AS (SELECT A.N * 1000 + B.N * 100 + C.N * 10 + E.N FROM T A"
              " CROSS JOIN T B CROSS JOIN T C CROSS JOIN T E WHERE A.N < 9)"
            : "WITH RECURSIVE D(N) AS (SELECT 0 UNION ALL SELECT N + 1 FROM D WHERE N < 8999)";
    // One row per store and day: 9,000 days make 45,000 rows because LOJA holds five stores. A
    // change to the chain's stores changes the count expected below.
    sql() << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) " + days +
                 " SELECT L.CDFILIAL, L.CDLOJA, " + day + ", D.N + 0.5 FROM LOJA L CROSS JOIN D";
    ExportRequest all = march(FileFormat::Csv, true, false);
    all.first = ymd(2026, 1, 1);
    // The last generated day is 8,999 days after 1 January 2026, in August 2050, so this end takes
    // in the whole set.
    all.last = ymd(2051, 1, 1);
    ASSERT_EQ(export_targets(db_url(), all, path("file.csv")).daily_rows, 45000u);
    std::ifstream f(path("file.csv"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(f)), {});

    httplib::Client http(server_->host(), server_->port());
    auto res = http.Post(export_path, R"({"kind":"daily","from":"2026-01-01","to":"2051-01-01"})",
                         "application/json");
    // The result is empty when the connection fails, so it must be tested before it is
    // dereferenced.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes and not two files of 45,000
    // lines.
    EXPECT_TRUE(res->body == file) << res->body.size() << " bytes against " << file.size();

    auto bad = http.Post(export_path, R"({"kind":"both","from":"2026-03-01","to":"2026-03-31"})",
                         "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    // The body is searched as raw JSON, where the quotes inside the message are still escaped with
    // backslashes.
    EXPECT_THAT(bad->body, HasSubstr("\\\"kind\\\" é daily ou products."));
}

TEST_P(TargetFiles, ExportTakesOnlyTheChosenBranchesStoresAndPeriod) {
    put_targets();
    ExportRequest r = march(FileFormat::Csv, true, false);
    r.branches = "0001;0002";
    // Each entry is a four-digit branch code followed directly by the store code. Matching the
    // store code alone would also let in store 1 of 0001 and store 12 of 0002, which both have
    // targets in the period.
    r.stores = "000112;00021"; // store 12 of 0001 (not 1), store 1 of 0002 (not 12)
    r.first = ymd(2026, 3, 11);
    ExportSummary s = export_targets(db_url(), r, path("some.csv"));
    // Store 12 of 0001 has targets on days 11 and 12 of the shortened period; store 1 of 0002 has
    // no daily target and adds nothing.
    EXPECT_EQ(s.daily_rows, 2u);
    std::ifstream f(path("some.csv"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    EXPECT_THAT(text, HasSubstr("0001;12;11/03/2026;"));
    EXPECT_THAT(text, HasSubstr("0001;12;12/03/2026;"));
}

// The workbook read back by openpyxl: typed cells, number formats aside, the frozen header and
// the widths; one sheet per kind.
TEST_P(TargetFiles, WorkbookShowsTypedCellsToAnotherReader) {
    put_targets();
    export_targets(db_url(), march(FileFormat::Xlsx, true, true), path("t.xlsx"));
    const std::string out = path("dump.txt");
    // The error redirect comes after the output one, so the tool's error text lands in the dump
    // file too.
    const std::string cmd = fmt::format("/usr/bin/python3 {} dump {} > {} 2>&1", OBJV_OPENPYXL_TOOL,
                                        path("t.xlsx"), out);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);)
        lines.push_back(l);
    // A title line, a header with 48 rows, a second title line, then a header with 3 product rows.
    // The second sheet therefore starts at index 50.
    ASSERT_EQ(lines.size(), 1u + 49u + 1u + 4u);
    EXPECT_EQ(lines[0], "sheet Objetivos diários freeze=A2 widths=A=9,B=11,C=13,D=17");
    EXPECT_EQ(lines[1], "s:Filial\ts:Loja\ts:Data\ts:Objetivo");
    // The letter before each value is the cell's type: text, date or number. The branch has to be
    // text to keep its leading zeros.
    EXPECT_EQ(lines[2], "s:0001\ts:1\td:2026-03-01\tn:1725.5");
    EXPECT_EQ(lines[3], "s:0001\ts:1\td:2026-03-02\tn:0.10000000000000001");
    EXPECT_EQ(lines[50], "sheet Objetivos por produto freeze=A2 widths=A=9,B=11,C=13,D=13,E=15");
    EXPECT_EQ(lines[51], "s:Filial\ts:Loja\ts:Data\ts:Produto\ts:Quantidade");
    EXPECT_EQ(lines[54], "s:0002\ts:1\td:2026-03-31\ts:P211\tn:0.25");
}

// The workbook over HTTP (what a shell of a shared server receives) holds what the direct export
// writes, cell for cell, with its counts in the headers; the server's own file of it is gone once
// the reply is sent.
TEST_P(TargetFiles, ServerSendsTheWorkbookTheDirectExportWrites) {
    put_targets();
    const ExportSummary direct =
        export_targets(db_url(), march(FileFormat::Xlsx, true, true), path("direct.xlsx"));
    // A folder of its own for the server's temporary files, so that one left behind can be seen.
    const std::string spool = path("spool");
    fs::create_directory(spool);
    const char* was = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer getenv returned. After this, was is tested
    // for null and not read through.
    const std::string before = was ? was : "";
    // The server runs in this process and looks at TMPDIR as it handles a request, so changing it
    // here reaches a server already started.
    setenv("TMPDIR", spool.c_str(), 1);
    httplib::Client http(server_->host(), server_->port());
    auto res = http.Post(export_path,
                         R"({"kind":"both","format":"xlsx","from":"2026-03-01","to":"2026-03-31"})",
                         "application/json");
    // Where the server spools the workbook: with no such folder there is no workbook to send.
    setenv("TMPDIR", path("no-such-folder").c_str(), 1);
    auto unspooled = http.Post(
        export_path, R"({"kind":"daily","format":"xlsx","from":"2026-03-01","to":"2026-03-31"})",
        "application/json");
    // Put back before the first ASSERT, which returns from the test on failure and would leave
    // later tests with a folder that does not exist.
    was ? setenv("TMPDIR", before.c_str(), 1) : unsetenv("TMPDIR");
    ASSERT_TRUE(unspooled);
    EXPECT_NE(unspooled->status, 200);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), xlsx_content_type);
    EXPECT_EQ(res->get_header_value(export_daily_rows_header), std::to_string(direct.daily_rows));
    EXPECT_EQ(res->get_header_value(export_product_rows_header),
              std::to_string(direct.product_rows));
    EXPECT_EQ(direct.product_rows, 3u);
    // The producer goes when the server is done with the reply, a moment after the client.
    for (int i = 0; i < 200 && !fs::is_empty(spool); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::is_empty(spool));
    write_file("http.xlsx", res->body);
    // Dumps a workbook to text so that the two are compared by their cells and not by the bytes of
    // the zip. It uses EXPECT because ASSERT's bare return is not allowed in a lambda that returns
    // a value.
    auto cells = [&](const std::string& name) {
        const std::string out = path(name + ".txt");
        const std::string cmd = fmt::format("/usr/bin/python3 {} dump {} > {} 2>&1",
                                            OBJV_OPENPYXL_TOOL, path(name), out);
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream f(out);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    };
    const std::string want = cells("direct.xlsx");
    // Shows that the dump has real rows in it; two empty dumps would also be equal.
    EXPECT_THAT(want, HasSubstr("s:0002\ts:1\td:2026-03-31\ts:P211\tn:0.25"));
    EXPECT_EQ(cells("http.xlsx"), want);

    // Without a format the request means CSV, which holds one kind, so the "both" that the
    // workbook accepted is refused here.
    auto csv_both =
        http.Post(export_path, R"({"kind":"both","from":"2026-03-01","to":"2026-03-31"})",
                  "application/json");
    ASSERT_TRUE(csv_both);
    EXPECT_EQ(csv_both->status, 400);
}

// A workbook saved by another program: shared strings, the branch code as a number, date cells
// and a date and a value typed as text, columns in another order, a sheet that is no table.
TEST_P(TargetFiles, WorkbookFromAnotherProgramImports) {
    const std::string file = path("other.xlsx");
    const std::string cmd =
        fmt::format("/usr/bin/python3 {} make {} 2>&1", OBJV_OPENPYXL_TOOL, file);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ImportOutcome out = import(file);
    EXPECT_EQ(sheets::problem_report(out.checked), "");
    EXPECT_EQ(out.written, 3u);
    // The numeric branch code ends up as the stored text 0001, and a target of 0 is a valid value,
    // not a blank.
    EXPECT_THAT(all_rows(sql(), false),
                ElementsAreArray({"0001|12|2026-03-01|1500.25", "0001|12|2026-03-02|1234.5",
                                  "0001|2|2026-03-03|0"}));
}

TEST_P(TargetFiles, CsvOfEitherFormImports) {
    // Two texts that differ in separator, decimal mark, date form, column order and line ends but
    // must store the same two rows. In the second, "1.500,25" is 1500.25 and 2/3/2026 is 2 March,
    // day first.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"comma, point, ISO dates, column names, other order",
         "CDLOJA,DTMETAVNDLOJ,CDFILIAL,VRMETAVNDLOJ\n12,2026-03-01,0001,1500.25\n"
         "\"2\",2026-03-02,0001,\"7\"\n"},
        {"semicolon, comma, thousands, no BOM, CR line ends, quotes",
         "filial;loja;data;objetivo\r0001;12;01/03/2026;\"1.500,25\"\r\"0001\";2;2/3/2026;7\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table so that the second case has to write its rows; left in place, the
        // equal rows of the first would satisfy the check.
        sql() << "DELETE FROM METAVNDLOJA";
        ImportOutcome out = import(write_file("in.csv", c.text));
        EXPECT_EQ(sheets::problem_report(out.checked), "");
        EXPECT_THAT(all_rows(sql(), false),
                    ElementsAreArray({"0001|12|2026-03-01|1500.25", "0001|2|2026-03-02|7"}));
    }
}

// Each bad line gets its line and reason; the file is refused as a whole and nothing is written.
TEST_P(TargetFiles, BadLinesAreAllReportedAndNothingIsWritten) {
    put_daily("0001", "2", "2026-03-05", 100);
    struct Line {
        const char* text;
        const char* problem; // empty: the line is good
    } lines[] = {
        {"0001;1;01/03/2026;10,5", ""},
        {"0009;1;01/03/2026;10", "linha 3: Filial \"0009\" não cadastrada."},
        {"0001;99;01/03/2026;10", "linha 4: Loja \"99\" não cadastrada na filial 0001."},
        {"0001;1;31/02/2026;10", "linha 5: Data inexistente: \"31/02/2026\"."},
        {"0001;1;ontem;10", "linha 6: Data inválida: \"ontem\" (use dd/mm/aaaa ou aaaa-mm-dd)."},
        {"0001;1;02/03/2026;-5", "linha 7: Objetivo negativo: -5."},
        {"0001;1;03/03/2026;dez", "linha 8: Objetivo não numérico: \"dez\"."},
        {"0001;1;04/03/2026;1,500,0", "linha 9: Objetivo não numérico: \"1,500,0\"."},
        {"0001;1;05/03/2026;", "linha 10: Objetivo em branco."},
        {"0001;1;2026-03-01;11",
         "linha 11: Loja 1 da filial 0001 e data 01/03/2026 repetidas (já na linha 2)."},
        {"0001;2;05/03/2026;1",
         "linha 12: Já existe objetivo gravado para a loja 2 da filial 0001 em 05/03/2026 "
         "(escolha substituir para gravar por cima)."},
        {";1;06/03/2026;1", "linha 13: Filial em branco."},
        // A third time: named after the first line again, not the one before it.
        {"0001;1;01/03/2026;12",
         "linha 14: Loja 1 da filial 0001 e data 01/03/2026 repetidas (já na linha 2)."},
    };
    std::string text = "Filial;Loja;Data;Objetivo\n";
    std::vector<std::string> expected;
    for (const Line& l : lines) {
        text += std::string(l.text) + "\n";
        if (*l.problem)
            expected.emplace_back(l.problem);
    }
    const std::string file = write_file("bad.csv", text);
    ImportOutcome out = import(file);
    EXPECT_FALSE(out.checked.accepted());
    std::vector<std::string> got;
    for (const sheets::Problem& p : out.checked.problems)
        got.push_back(p.where + ": " + p.reason);
    // Problems are expected in file order, and the good first line must not appear among them.
    EXPECT_THAT(got, ElementsAreArray(expected));
    EXPECT_EQ(out.written, 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 1);

    // Up to the limit, the rest counted.
    ImportRequest few;
    few.path = file;
    // Twelve of the thirteen lines are bad: two are listed and the report counts the other ten.
    few.options.problem_limit = 2;
    ImportOutcome cut = import_daily_targets(db_url(), few);
    EXPECT_EQ(cut.checked.problems.size(), 2u);
    EXPECT_THAT(sheets::problem_report(cut.checked),
                HasSubstr("… e mais 10 problema(s) não listado(s)."));
}

TEST_P(TargetFiles, BadFilesGetAClearErrorAndWriteNothing) {
    put_targets();
    export_targets(db_url(), march(FileFormat::Xlsx, true, false), path("good.xlsx"));
    // Leaves the table empty, so a count of 0 after each case proves that nothing was written.
    sql() << "DELETE FROM METAVNDLOJA";
    const std::string whole = [&] {
        std::ifstream f(path("good.xlsx"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }();
    const std::string header = "Filial;Loja;Data;Objetivo\n";
    // The first case gives its length because the bytes contain zeros, at which a plain literal
    // would end. The workbook cut in half loses the zip directory, which sits at the end. The last
    // case is good CSV text under an .xlsx name and is read by its name, not its content.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"junk.bin",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10) +
             "junk",
         "O arquivo não é um texto CSV: há bytes binários na linha 1."},
        {"cut.xlsx", whole.substr(0, whole.size() / 2),
         "O arquivo XLSX está incompleto ou corrompido (não é um arquivo zip completo)."},
        {"long.csv", header + "0001;1;01/03/2026;" + std::string(70000, '1') + "\n",
         "A linha 2 tem mais de 65536 bytes; o arquivo não parece um CSV de objetivos."},
        {"latin1.csv", header + "0001;1;01/03/2026;10\n0001;S\xe3o;01/03/2026;10\n",
         "O arquivo não está em UTF-8 (linha 3); salve-o como CSV UTF-8."},
        {"noheader.csv", "0001;1;01/03/2026;10\n",
         "O cabeçalho (linha 1) não tem a(s) coluna(s) Filial, Loja, Data, Objetivo; esperado "
         "Filial;Loja;Data;Objetivo ou CDFILIAL;CDLOJA;DTMETAVNDLOJ;VRMETAVNDLOJ."},
        {"onlyheader.csv", header, "O arquivo não tem nenhuma linha de objetivos."},
        {"quote.csv", header + "0001;\"1;01/03/2026;10\n",
         "Aspas sem fechamento a partir da linha 2."},
        {"fake.xlsx", header + "0001;1;01/03/2026;10\n",
         "O arquivo XLSX está incompleto ou corrompido (não é um arquivo zip completo)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reaching ADD_FAILURE means the import returned, even if only with line problems. These
        // faults must throw, and an exception of another type also fails the test.
        try {
            import(write_file(c.name, c.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const sheets::FileError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 0);
    }
}

// Damaged copies of good files (bytes changed, files cut short): each is read whole or refused
// with a FileError, and a refused one writes nothing. Rounds are few and fixed, so the run is
// the same every time and cheap.
TEST_P(TargetFiles, DamagedFilesAreReadOrRefusedNeverHalfWritten) {
    put_targets();
    export_targets(db_url(), march(FileFormat::Xlsx, true, true), path("good.xlsx"));
    export_targets(db_url(), march(FileFormat::Csv, true, false), path("good.csv"));
    sql() << "DELETE FROM METAVNDLOJA";
    // The standard fixes the output of mt19937 for a given seed, so the same damage is done on
    // every platform.
    std::mt19937 random(18);
    for (const char* name : {"good.xlsx", "good.csv"}) {
        std::ifstream f(path(name), std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(f)), {});
        for (int round = 0; round < 120; ++round) {
            std::string bad = good;
            // Every fourth round cuts the file, 30 of the 120, and the others change bytes.
            if (round % 4 == 0) {
                // The remainder is below the old size, so the file is shorter in each such round
                // and may become empty.
                bad.resize(random() % bad.size());
            } else {
                // From one to eight bytes are overwritten. A new byte may equal the old one, so a
                // round can leave the file as it was.
                for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n)
                    bad[random() % bad.size()] = static_cast<char>(random());
            }
            SCOPED_TRACE(fmt::format("{} round {}", name, round));
            try {
                ImportOutcome out = import(write_file(std::string("bad-") + name, bad));
                // Acceptance is a valid result too, since some damage still leaves a readable
                // file. What matters is that a refusal, by line problems or by exception, leaves
                // the table empty.
                if (!out.checked.accepted()) {
                    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 0);
                }
            } catch (const sheets::FileError&) {
                EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 0);
            }
            // An accepted round may have stored rows, which would break the zero count of the next
            // refused one.
            sql() << "DELETE FROM METAVNDLOJA";
        }
    }
}

TEST_P(TargetFiles, ReplaceOverwritesStoredTargetsAndDryRunWritesNothing) {
    put_daily("0001", "1", "2026-03-01", 100);
    const std::string file = write_file(
        "r.csv", "Filial;Loja;Data;Objetivo\n0001;1;01/03/2026;200\n0001;1;02/03/2026;300\n");
    // The arguments are replace and then dry run. Replacing is on so that the stored 100 is no
    // conflict and the file is accepted, yet the table keeps its value.
    ImportOutcome dry = import(file, true, true);
    EXPECT_TRUE(dry.checked.accepted());
    EXPECT_EQ(dry.written, 0u);
    EXPECT_EQ(all_rows(sql(), false), std::vector<std::string>{"0001|1|2026-03-01|100"});

    ImportOutcome done = import(file, true);
    // One row overwritten, 100 to 200, and one added.
    EXPECT_EQ(done.written, 2u);
    EXPECT_THAT(all_rows(sql(), false),
                ElementsAreArray({"0001|1|2026-03-01|200", "0001|1|2026-03-02|300"}));
}

// An exported file imported back: unchanged lines are no conflict, whatever the format; a value
// changed is the only conflict without "substituir", and with it the only line written.
TEST_P(TargetFiles, ExportedFileImportsBackAsItsChangesOnly) {
    put_targets();
    // Includes the April row, which is not in the exported files and has to survive each import.
    const std::vector<std::string> before = all_rows(sql(), false);
    for (FileFormat format : {FileFormat::Csv, FileFormat::Xlsx}) {
        SCOPED_TRACE(format == FileFormat::Csv ? "csv" : "xlsx");
        const std::string file = path(format == FileFormat::Csv ? "back.csv" : "back.xlsx");
        export_targets(db_url(), march(format, true, false), file);
        // Even with replacing on, equal rows are left alone: all 48 count as unchanged and the
        // batch is empty because nothing was written.
        for (const bool replace : {false, true}) {
            ImportOutcome same = import(file, replace);
            ASSERT_TRUE(same.checked.accepted()) << sheets::problem_report(same.checked);
            EXPECT_EQ(same.checked.unchanged_rows, 48u);
            EXPECT_EQ(same.checked.new_rows + same.checked.changed_rows, 0u);
            EXPECT_EQ(same.written, 0u);
            EXPECT_TRUE(same.batch.empty());
        }
        EXPECT_EQ(all_rows(sql(), false), before);
    }

    std::ifstream in(path("back.csv"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t at = text.find("0001;12;02/03/2026;");
    ASSERT_NE(at, std::string::npos);
    // Swaps the whole line up to its line end, so the old value, 31.25, need not be known here.
    // The line is number 15: the header, twelve days of store 1, then the second day of store 12.
    text.replace(at, text.find("\r\n", at) - at, "0001;12;02/03/2026;2000");
    // The added line is for a store with no daily target, so it counts as new and not as a
    // conflict.
    const std::string changed = write_file("changed.csv", text + "0002;1;20/03/2026;7\r\n");

    ImportOutcome refused = import(changed);
    // The new line is no problem in itself, but it is not written either while the changed one is
    // refused.
    EXPECT_EQ(sheets::problem_report(refused.checked),
              "linha 15: Já existe objetivo gravado para a loja 12 da filial 0001 em 02/03/2026 "
              "(escolha substituir para gravar por cima).\n");
    EXPECT_EQ(all_rows(sql(), false), before);

    ImportOutcome dry = import(changed, true, true);
    ASSERT_TRUE(dry.checked.accepted()) << sheets::problem_report(dry.checked);
    // The checked rows hold just what would be written, one new and one changed; the 47 unchanged
    // lines are counted but not kept among them.
    EXPECT_EQ(dry.checked.rows.size(), 2u);
    EXPECT_EQ(dry.checked.new_rows, 1u);
    EXPECT_EQ(dry.checked.changed_rows, 1u);
    EXPECT_EQ(dry.checked.unchanged_rows, 47u);
    EXPECT_EQ(all_rows(sql(), false), before);

    ImportOutcome done = import(changed, true);
    EXPECT_EQ(done.written, 2u);
    std::vector<std::string> after = all_rows(sql(), false);
    // Drops the rows that were there before, leaving exactly what the import added or altered.
    std::erase_if(after, [&](const std::string& r) {
        return std::find(before.begin(), before.end(), r) != before.end();
    });
    EXPECT_THAT(after, ElementsAreArray({"0001|12|2026-03-02|2000", "0002|1|2026-03-20|7"}));
}

TEST_P(TargetFiles, BranchesThePersonMayNotWriteAreRefused) {
    ImportRequest r;
    r.path = write_file("a.csv",
                        "Filial;Loja;Data;Objetivo\n0001;1;01/03/2026;1\n0002;1;01/03/2026;2\n");
    // Called with a line's branch code. The line of 0001 passes, but the refusal of 0002 holds
    // back the whole file, so the table stays empty.
    r.may_write = [](std::string_view branch) { return branch == "0001"; };
    ImportOutcome out = import_daily_targets(db_url(), r);
    EXPECT_EQ(sheets::problem_report(out.checked),
              "linha 3: Sem permissão para gravar objetivos da filial 0002.\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 0);
}

// Instantiates the suite, so each test above runs once per engine, and GetParam() gives the engine
// at hand.
OBJV_ON_BOTH_BACKENDS(TargetFiles);

} // namespace
} // namespace objv::server::testing

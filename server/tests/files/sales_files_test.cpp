// Actual sales from files on every backend: a CSV straight on the database and a workbook saved by
// another spreadsheet program through the server's route load the same figures and record the
// file; a file with bad lines, or a line of a branch that is not the user's, writes nothing and
// names its lines.
#include "support/signed_in_fixture.hpp"

#include "objv/server/sales_files.hpp"
#include "objv/server/target_files.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace objv;
using namespace objv::server::testing;

namespace fs = std::filesystem;

namespace {

// Runs each test against the engine named by its parameter, with signed-in sessions from the base
// class and a temporary directory for the files. Tests load sales either by calling the import on
// the database directly or by posting the bytes to the route. They then read the figures back with
// february() and compare row counts from stored(), so both ways in are held to the same results.
class SalesFiles : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested again here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/objv-sales-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when dir_ is still empty and there
        // is nothing to remove.
        if (!dir_.empty())
            fs::remove_all(dir_);
        SignedInTest::TearDown();
    }

    std::string write_file(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned. Binary mode keeps line ends as given.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return dir_ + "/" + name;
    }

    std::string read_file(const std::string& path) const {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }

    // The store-days of store 0001/1 in February and its product-month, as one text.
    std::string february() {
        // Reads through the server's own calls, not the tables, so the text shows what a client
        // would get. It signs in as admin whoever did the load.
        auto admin = signed_in("admin");
        std::string out;
        for (const wire::Row& r :
             packet_of(admin->call("getVendaRealizada", {"0001", "1", "2026-02-01", "2026-02-28"}))
                 .rows) {
            out += fmt::format("{} {} ", unsigned(std::get<wire::Date>(r[2]).day()),
                               std::get<double>(r[3]));
            // A store-day without a coupon count prints "-", which keeps a blank cell apart from a
            // stored 0.
            out += std::holds_alternative<std::int64_t>(r[4])
                       ? std::to_string(std::get<std::int64_t>(r[4]))
                       : std::string("-");
            out += "; ";
        }
        // Product sales are asked for by the first day of the month: a line dated 20/02/2026 is
        // found under 2026-02-01.
        for (const wire::Row& r :
             packet_of(admin->call("getVndRealProdLoja", {"0001", "1", "2026-02-01"})).rows)
            out += fmt::format("{} {}", std::get<std::string>(r[0]), std::get<double>(r[1]));
        return out;
    }

    // The counts of days, products and loads are compared as one vector, before and after, so a
    // row added to one of the three tables shows.
    std::vector<long long> stored() {
        return {count("SELECT COUNT(*) FROM VNDREALLOJA"),
                count("SELECT COUNT(*) FROM VNDREALPRODLOJA"),
                count("SELECT COUNT(*) FROM CARGAVNDREAL")};
    }

    // The user is left unset; a test that checks who loaded the file sets it afterwards.
    server::SalesImportRequest request(const std::string& path) const {
        server::SalesImportRequest r;
        r.path = path;
        r.now = now_;
        return r;
    }

    std::string dir_;
};

// The figures both files hold.
constexpr const char* loaded = "1 1500.5 42; 2 900.25 -; P111 12";

} // namespace

TEST_P(SalesFiles, ACsvAndAWorkbookLoadTheSameFiguresAndTheLoadNamesTheFile) {
    // One file mixes day lines and a product line, told apart by which cells are filled, and both
    // date forms. The second line has no coupons, hence "2 900.25 -" in the expected text.
    const std::string csv = write_file("fevereiro.csv", "Filial;Loja;Data;Realizado;Cupons;Produto;"
                                                        "Quantidade\n"
                                                        "0001;1;01/02/2026;1500,50;42;;\n"
                                                        "0001;1;2026-02-02;900,25;;;\n"
                                                        "0001;1;20/02/2026;;;P111;12\n");
    server::SalesImportRequest r = request(csv);
    // A direct import has no session to take the user from, so the request carries the name.
    r.user = "operador";
    const server::SalesImportOutcome direct = server::import_actual_sales(db_url(), r);
    EXPECT_EQ(sheets::problem_report(direct.checked), "");
    ASSERT_FALSE(direct.load.empty());
    EXPECT_EQ(february(), loaded);
    // The load records the bare file name, without the directory. Its three lines count as two
    // days and one product.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CARGAVNDREAL WHERE DSARQUIVO = 'fevereiro.csv'"
                    " AND CDUSUARIO = 'operador' AND QTDIAS = 2 AND QTPRODUTOS = 1"),
              1);

    // The same figures from a workbook, through the route, replace the ones just loaded.
    sql() << "UPDATE VNDREALLOJA SET VRVNDREAL = 1";
    const std::string xlsx = dir_ + "/vendas.xlsx";
    const std::string cmd =
        fmt::format("/usr/bin/python3 {} make-sales {} 2>&1", OBJV_OPENPYXL_TOOL, xlsx);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto planner = signed_in("planejador");
    // The name in the query decodes to "vendas fev.xlsx" while the file on disk is vendas.xlsx, so
    // the recorded name must come from the query.
    const HttpReply reply =
        planner->post(std::string(server::sales_import_path) + "?nome=vendas%20fev.xlsx",
                      read_file(xlsx), server::xlsx_content_type);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const nlohmann::json answer = nlohmann::json::parse(reply.body);
    EXPECT_EQ(answer["aceito"], true) << answer["relatorio"];
    EXPECT_EQ(answer["dias"], 2);
    EXPECT_EQ(answer["produtos"], 1);
    EXPECT_EQ(february(), loaded);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CARGAVNDREAL WHERE DSARQUIVO = 'vendas fev.xlsx'"
                    " AND CDUSUARIO = 'planejador' AND NMORIGEM = 'importarvendas'"),
              1);
}

TEST_P(SalesFiles, ABadFileIsRefusedWholeNamingItsLines) {
    const std::string bad = write_file("ruim.csv", "Filial;Loja;Data;Realizado\n"
                                                   "0001;1;01/02/2026;10\n"
                                                   "0001;77;02/02/2026;10\n"
                                                   "0001;1;03/02/2026;-5\n"
                                                   "0001;1;01/02/2026;11\n"
                                                   "0002;1;04/02/2026;10\n");
    const auto before = stored();
    const server::SalesImportOutcome out = server::import_actual_sales(db_url(), request(bad));
    EXPECT_EQ(sheets::problem_report(out.checked),
              "linha 3: Loja \"77\" não cadastrada na filial 0001.\n"
              "linha 4: Realizado negativo: -5.\n"
              "linha 5: Loja 1 da filial 0001 e data 01/02/2026 repetidas (já na linha 2).\n");
    EXPECT_TRUE(out.load.empty());
    // The good lines are held back along with the bad ones.
    EXPECT_EQ(stored(), before);

    // Through the route a planner's line of another branch is a problem too; a reader may not
    // load at all.
    auto planner = signed_in("planejador");
    const std::string other = "Filial;Loja;Data;Realizado\n0001;1;01/02/2026;10\n"
                              "0002;1;01/02/2026;10\n";
    const HttpReply refused = planner->post(server::sales_import_path, other, "text/csv");
    // A file refused for its lines still answers 200, with the reasons in the body; the 403 below
    // is for a user who may not load at all.
    ASSERT_EQ(refused.status, 200) << refused.body;
    const nlohmann::json answer = nlohmann::json::parse(refused.body);
    EXPECT_EQ(answer["aceito"], false);
    EXPECT_EQ(answer["relatorio"],
              "linha 3: Sem permissão para gravar vendas realizadas da filial 0002.\n");
    EXPECT_TRUE(answer["carga"].is_null());
    const HttpReply reader =
        signed_in("leitor")->post(server::sales_import_path, other, "text/csv");
    EXPECT_EQ(reader.status, 403);
    EXPECT_EQ(wire::parse_response_body(reader.body).error->message,
              "Usuário sem permissão para gravar vendas realizadas.");
    EXPECT_EQ(stored(), before);
}

// TEST_P bodies run only once the suite is instantiated with its engines, which happens here.
OBJV_ON_BOTH_BACKENDS(SalesFiles);

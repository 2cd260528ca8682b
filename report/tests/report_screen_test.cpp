// The report screen as a person uses it: the module file loaded by the host's loader, a real
// application server over a temporary SQLite file, the PDF read back with pdftotext.
#include "pdf_tools.hpp"
#include "screen_fixture.hpp"

#include "Cli_vnd06801.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace objv::test {
namespace {

namespace fs = std::filesystem;
using report::test::pdf_pages;
using report::test::pdf_text;
using report::test::same_line;

// Stands in for the person at the screen: records each message instead of showing it and declines
// both kinds of lookup, so store and branch codes have to be typed.
class MessagePerson : public QueuedPerson {
public:
    void show_message(host::MsgKind, const std::string& text) override { messages.push_back(text); }
    bool choose_row(const host::LookupRequest&) override { return false; }
    std::optional<std::vector<std::string>> choose_rows(const host::ChoiceRequest&) override {
        return std::nullopt;
    }
    std::vector<std::string> messages;
};

// Runs the report screen from its module file against a seeded database. SetUp leaves the screen
// open, generate() makes the choices and confirms, and the tests then look at three outcomes: the
// messages in person_, the reports handed to the shell in shown_ and the files under reports_.
class ReportScreen : public ScreenFixture {
protected:
    void SetUp() override {
        open_database();
        sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Matriz Centro')");
        // A branch with no stores, used for the refusal of a summary that would have nothing to
        // list.
        sql("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0002', 'Filial Vazia')");
        // Each text starts with a parenthesis that the INSERT has already opened after the branch
        // code; store + 1 skips it, and the closing one ends the statement. Store 10 gets no
        // targets, so it must appear as "sem objetivo".
        for (const char* store :
             {"('12', 'Loja Doze')", "('3', 'Loja Três')", "('10', 'Loja Dez')"})
            sql(std::string("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', ") +
                (store + 1));
        // March 2026 of store 12: 10.225,50 over six days; store 3: one day.
        for (const char* row :
             {"'12', '2026-03-02', 1000", "'12', '2026-03-03', 1725.5", "'12', '2026-03-07', 2500",
              "'12', '2026-03-08', 3000", "'12', '2026-03-16', 1200", "'12', '2026-03-31', 800",
              "'3', '2026-03-10', 99.9"})
            sql(std::string("INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, "
                            "VRMETAVNDLOJ) VALUES ('0001', ") +
                row + ")");
        sql("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO) VALUES "
            "('P1', '1.1', 'Café Torrado', '3')");
        // The product target belongs to the month as a whole and is stored under its first day.
        sql("INSERT INTO METAVNDPRODLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, "
            "QTOBJPRODVENDA) VALUES ('0001', '12', '2026-03-01', 'P1', 42)");
        start_shell(person_);
        auto& config = host::shell_config();
        config.branch_code = "0001";
        config.branch_name = "Matriz Centro";
        // Only the path is set; the folder is not created here, so a first report has to work
        // without it.
        reports_ = scratch_.path() / "relatorios";
        config.report_folder = reports_.string();
        // The hook captures this fixture, so it must be cleared before the fixture goes away;
        // TearDown does that first.
        host::shell_services().show_report = [this](const host::ReportFile& r) {
            shown_.push_back(r);
        };
        report_module_ = &load_module_file(OBJV_REPORT_MODULE_FILE);
        report_module_->IniProc();
        // The module sets this flag once its screen exists; stopping here keeps the tests from
        // using a null screen pointer.
        ASSERT_TRUE(boIdCriadoRel);
        s = frmRelObjtVenda;
    }
    void TearDown() override {
        host::shell_services().show_report = nullptr;
        ScreenFixture::TearDown();
    }

    // The person's choices, then the confirm button.
    void generate(const std::string& store, const std::string& first, const std::string& last,
                  tk::RadioButton* kind) {
        // "*" chooses all stores; other texts go into the store field, the empty one included,
        // which is how the refusal for no store is reached.
        if (store == "*")
            act([&] { s->rdbLojaTodas->user_click(); });
        else {
            act([&] { s->rdbLojaUma->user_click(); });
            type(*s->medLoja, store);
        }
        // The month editors take a full date, and callers pass the first day of the month. The
        // kind is clicked last, just before confirming.
        type(*s->depMesInicial, first);
        type(*s->depMesFinal, last);
        act([&] { kind->user_click(); });
        act([&] { s->sbtConfirma->user_click(); });
    }

    std::size_t files_in_reports() const {
        // The error code makes a folder that does not exist count as zero files instead of
        // throwing, which matters when a test expects that nothing was written.
        std::error_code ec;
        std::size_t n = 0;
        for (auto it = fs::directory_iterator(reports_, ec); !ec && it != fs::directory_iterator();
             ++it)
            ++n;
        return n;
    }

    report::test::TempDir scratch_;
    MessagePerson person_;
    fs::path reports_;
    std::vector<host::ReportFile> shown_;
    // Not owned: the screen is released when it closes, so after a close use frmRelObjtVenda from
    // a new IniProc, not this pointer.
    TfrmRelObjtVenda* s = nullptr;
    host::LoadedModule* report_module_ = nullptr;
};

TEST_F(ReportScreen, OpensOnceWithTheShellsBranch) {
    EXPECT_EQ(s->caption(), "Relatório de Objetivos de Venda");
    EXPECT_EQ(s->lblCodTela->caption(), "VND06801");
    EXPECT_EQ(s->medFilial->text(), "0001");
    EXPECT_TRUE(s->medFilial->enabled());
    EXPECT_EQ(s->rdbDiario->caption(), "Diário");
    EXPECT_EQ(s->rdbProdutos->caption(), "Produtos");
    EXPECT_EQ(s->rdbResumo->caption(), "Resumo por loja");
    EXPECT_EQ(s->netObjVenda->OpenCount(), 1);
    // A second start while the screen is open must keep the same object and must not open the
    // server connection again.
    report_module_->IniProc();
    EXPECT_EQ(frmRelObjtVenda, s);
    EXPECT_EQ(s->netObjVenda->OpenCount(), 1);

    // Closed, it is released; the next IniProc makes a new one on the single branch.
    act([&] { s->close(); });
    EXPECT_FALSE(boIdCriadoRel);
    // Set before the module starts again, since the new screen decides on the branch lock from the
    // shell's configuration; the one opened in SetUp had an editable branch.
    host::shell_config().single_branch = true;
    report_module_->IniProc();
    ASSERT_TRUE(boIdCriadoRel);
    EXPECT_FALSE(frmRelObjtVenda->medFilial->enabled());
    EXPECT_FALSE(frmRelObjtVenda->btpFilial->enabled());
}

TEST_F(ReportScreen, EachKindWritesItsPdfAndTheShellShowsIt) {
    generate("12", "01/03/2026", "01/03/2026", s->rdbDiario);
    ASSERT_EQ(shown_.size(), 1u) << (person_.messages.empty() ? "" : person_.messages.back());
    EXPECT_EQ(shown_[0].page_count, 1);
    EXPECT_EQ(fs::path(shown_[0].path).parent_path(), reports_);
    EXPECT_EQ(pdf_pages(shown_[0].path), 1);
    std::string text = pdf_text(shown_[0].path);
    EXPECT_TRUE(same_line(text, "Loja: 12", "Loja Doze"));
    EXPECT_TRUE(same_line(text, "Total do mês", "10.225,50"));

    generate("12", "01/02/2026", "01/04/2026", s->rdbDiario);
    ASSERT_EQ(shown_.size(), 2u);
    // Only March has targets, yet the empty months on either side get their pages too.
    EXPECT_EQ(shown_[1].page_count, 3); // February, March and April

    generate("12", "01/03/2026", "01/03/2026", s->rdbProdutos);
    ASSERT_EQ(shown_.size(), 3u);
    text = pdf_text(shown_[2].path);
    EXPECT_TRUE(same_line(text, "Café Torrado", "42"));
    EXPECT_EQ(text.find("42,00"), std::string::npos); // a quantity of units

    generate("*", "01/03/2026", "01/03/2026", s->rdbResumo);
    ASSERT_EQ(shown_.size(), 4u);
    text = pdf_text(shown_[3].path);
    EXPECT_TRUE(same_line(text, "Loja Três", "99,90"));
    EXPECT_TRUE(same_line(text, "Loja Dez", "sem objetivo"));
    // 10.225,50 of store 12 plus 99,90 of store 3; store 10 adds nothing.
    EXPECT_TRUE(same_line(text, "Total da filial", "10.325,40"));
    // Sorted by code as numbers: 3, 10, 12.
    EXPECT_LT(text.find("Loja Três"), text.find("Loja Dez"));
    EXPECT_LT(text.find("Loja Dez"), text.find("Loja Doze"));

    // The same kind for a single store gives totals by weekday instead of by store: Mondays 2 and
    // 16 make 2.200,00.
    generate("12", "01/03/2026", "01/03/2026", s->rdbResumo);
    ASSERT_EQ(shown_.size(), 5u);
    text = pdf_text(shown_[4].path);
    EXPECT_TRUE(same_line(text, "segunda-feira", "2.200,00"));
    EXPECT_TRUE(same_line(text, "Total da loja", "10.225,50"));
    EXPECT_TRUE(person_.messages.empty()) << person_.messages.front();
    // One file for each of the five reports, so a later report does not overwrite an earlier one,
    // and no temporary file stays behind.
    EXPECT_EQ(files_in_reports(), 5u);
}

// Runs the refusals one after another on the same open screen, so a refused choice must also leave
// the screen ready for the next. The period case from January 2026 to January 2027 is 13 months,
// one over the limit; the last case is a valid period in which store 12 has no targets.
TEST_F(ReportScreen, ChoicesThatCannotMakeAReportAreRefusedAndNothingIsWritten) {
    const struct {
        const char* store;
        const char* first;
        const char* last;
        const char* message;
    } cases[] = {
        {"", "01/03/2026", "01/03/2026", "Loja deve ser informada."},
        {"99", "01/03/2026", "01/03/2026", "Loja não cadastrada."},
        {"12", "", "01/03/2026", "Mês inicial deve ser informado."},
        {"12", "01/03/2026", "", "Mês final deve ser informado."},
        {"12", "01/03/2026", "01/02/2026", "Mês final não pode ser anterior ao mês inicial."},
        {"12", "01/01/2026", "01/01/2027", "O período não pode passar de 12 meses."},
        {"12", "01/05/2026", "01/06/2026", "Não há objetivos de venda no período informado."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        person_.messages.clear();
        generate(c.store, c.first, c.last, s->rdbDiario);
        ASSERT_FALSE(person_.messages.empty());
        // Only the last message is compared, because leaving a field may already have shown one
        // before the confirm button is clicked.
        EXPECT_EQ(person_.messages.back(), c.message);
    }
    // Twelve months are allowed.
    person_.messages.clear();
    generate("12", "01/01/2026", "01/12/2026", s->rdbDiario);
    EXPECT_TRUE(person_.messages.empty()) << person_.messages.front();
    // Exactly one report so far also proves that none of the refused choices above reached the
    // shell.
    ASSERT_EQ(shown_.size(), 1u);
    // One month with targets is enough for the period to be accepted; the other eleven still get a
    // page each.
    EXPECT_EQ(shown_[0].page_count, 12);

    // A branch without stores.
    person_.messages.clear();
    type(*s->medFilial, "0002");
    generate("*", "01/03/2026", "01/03/2026", s->rdbResumo);
    ASSERT_FALSE(person_.messages.empty());
    EXPECT_EQ(person_.messages.back(), "A filial não tem lojas cadastradas.");
    EXPECT_EQ(shown_.size(), 1u);
    // The one file is the twelve-month report; neither the refusals nor the empty branch added
    // another.
    EXPECT_EQ(files_in_reports(), 1u);
}

TEST_F(ReportScreen, AFailedServerOrFolderShowsWhyAndLeavesNoFile) {
    // The folder is a plain file.
    std::ofstream(scratch_.path() / "not-a-folder") << "x";
    // A plain file cannot hold the report, so the write fails after the data was read; the message
    // must name the path for the person to find the cause.
    host::shell_config().report_folder = (scratch_.path() / "not-a-folder").string();
    generate("12", "01/03/2026", "01/03/2026", s->rdbDiario);
    ASSERT_FALSE(person_.messages.empty());
    EXPECT_NE(person_.messages.back().find("not-a-folder"), std::string::npos)
        << person_.messages.back();
    EXPECT_TRUE(shown_.empty());

    // The good folder is put back first, so that the stopped server is the only reason left for
    // the second failure.
    host::shell_config().report_folder = reports_.string();
    stop_server();
    person_.messages.clear();
    generate("*", "01/03/2026", "01/03/2026", s->rdbResumo);
    ASSERT_FALSE(person_.messages.empty());
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(files_in_reports(), 0u);
    // The wait display must be taken down on the failure path too, or the person would be left
    // with a screen that looks busy.
    EXPECT_FALSE(person_.wait_visible);
}

} // namespace
} // namespace objv::test

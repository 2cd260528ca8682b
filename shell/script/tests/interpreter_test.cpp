// The interpreter against the real module, an in-process server and a fresh demo database: what a
// script's failures look like, and that dialogs, names and refusals behave as the language says.
#include "objv/shell/script/interpreter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace objv::shell::script {
namespace {

namespace fs = std::filesystem;

// What one script run left behind: the interpreter's counts and the transcript cut into lines.
struct ScriptResult {
    Outcome outcome;
    std::vector<std::string> lines;
    // Compares whole lines, so a message with anything before or after it does not match.
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The whole transcript, streamed into failed assertions so that the log shows what the script
    // really printed.
    std::string text() const {
        std::string out;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    }
};

// Gives each test its own folder, and so its own database file. Calls of run() within one test
// would share that file, because only SetUp and TearDown clear the folder.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests running at the same time in separate
        // processes out of each other's folders.
        dir_ = fs::temp_directory_path() /
               ("objv-script-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run could carry the same
        // name; it is emptied before use.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a script from text to transcript with a new session. A line that does not parse throws
    // out of parse_script before any command runs, which fails the test instead of adding to the
    // failed count.
    ScriptResult run(const std::string& script) {
        SessionOptions options;
        options.config.database = "sqlite:" + (dir_ / "objvenda.db").string();
        options.module_path = {OBJV_MODULE_DIR};
        options.server_threads = 2;
        // Local to run(), so the session has ended before TearDown deletes the database under it.
        // Session, stream and transcript are declared ahead of the interpreter and therefore
        // outlive it.
        Session session(options);
        std::ostringstream out;
        Transcript transcript(out);
        ScriptResult r;
        {
            Interpreter interpreter(session, transcript);
            r.outcome = interpreter.run(parse_script(script));
        }
        // Read only after the inner scope has destroyed the interpreter, so the text is complete
        // as far as the interpreter is concerned.
        std::istringstream lines(out.str());
        // getline drops the newline, which is why expected lines are written without one.
        for (std::string l; std::getline(lines, l);)
            r.lines.push_back(l);
        return r;
    }

    fs::path dir_;
};

TEST_F(ScriptRun, FailedExpectSaysWhatItFoundAndTheSummaryCountsIt) {
    const auto r = run("config branch 0001 \"Filial São Paulo\"\n"
                       "open\n"
                       "expect focus medLoja\n"
                       "expect text medFilial 0001\n"
                       "expect text edtFilial \"Filial Campinas\"\n");
    EXPECT_EQ(r.outcome.passed, 1);
    EXPECT_EQ(r.outcome.failed, 2);
    EXPECT_TRUE(r.has("FAIL line 3: expected the focus on VND06800.medLoja, the focus is on "
                      "VND06800.medFilial"))
        << r.text();
    EXPECT_TRUE(r.has("FAIL line 5: expected text \"Filial Campinas\" in VND06800.edtFilial, "
                      "found \"Filial São Paulo\""))
        << r.text();
    EXPECT_EQ(r.lines.back(), "script: 1 passed, 2 failed");
}

TEST_F(ScriptRun, QuestionWithoutQueuedAnswerFailsAndDeletesNothing) {
    const auto r = run("config branch 0001 \"Filial São Paulo\"\n"
                       "open\n"
                       "type medLoja 12\n"
                       "date depData 01/03/2026\n"
                       "focus dbgPadrao\n"
                       "grid dbgPadrao delete\n"
                       "expect rows cdsObjtVenda 15\n"
                       "expect calls SetObjVenda 0\n");
    EXPECT_TRUE(r.has("message confirmation \"Confirma exclusão?\"")) << r.text();
    EXPECT_TRUE(r.has("FAIL line 6: the question \"Confirma exclusão?\" had no queued answer"))
        << r.text();
    EXPECT_EQ(r.outcome.passed, 2);
    EXPECT_EQ(r.outcome.failed, 1);
}

// The script has no expect line, yet failed is 2: a leftover answer counts as a failure by itself.
// Each is reported at the line that queued it (1 and 4), not at the end of the script.
TEST_F(ScriptRun, AnswersNoDialogTookFailAtTheLinesThatQueuedThem) {
    const auto r = run("answer yes\n"
                       "config branch 0001 \"Filial São Paulo\"\n"
                       "open\n"
                       "choose-keys 0001;0002\n");
    EXPECT_TRUE(r.has("FAIL line 1: answer yes was queued, but no dialog asked for it"))
        << r.text();
    EXPECT_TRUE(r.has("FAIL line 4: choose-keys 0001;0002 was queued, but no dialog asked for it"))
        << r.text();
    EXPECT_EQ(r.outcome.failed, 2);
}

TEST_F(ScriptRun, LookupTakesTheQueuedRowAndRefusesWhatItCannotTake) {
    const auto r = run("config branch 0001 \"Filial São Paulo\"\n"
                       "open\n"
                       "choose 4\n"
                       "click btpLoja\n"
                       "expect text medLoja 12\n"
                       "choose 99\n"
                       "click btpLoja\n"
                       "choose-keys 12\n"
                       "click btpLoja\n"
                       "click btpLoja\n"
                       "choose none\n"
                       "click btpLoja\n"
                       "expect text medLoja 12\n");
    EXPECT_TRUE(r.has("FAIL line 7: the lookup \"Loja\" offers 12 row(s), not row 99")) << r.text();
    EXPECT_TRUE(r.has("FAIL line 9: the lookup \"Loja\" takes one row, but line 8 queued "
                      "choose-keys 12"))
        << r.text();
    EXPECT_TRUE(r.has("FAIL line 10: the lookup \"Loja\" had no queued choice")) << r.text();
    EXPECT_EQ(r.outcome.passed, 2);
    EXPECT_EQ(r.outcome.failed, 3);
}

TEST_F(ScriptRun, MessageExpectsLookOnlyAtWhatCameSinceThePreviousOne) {
    const auto r = run("config branch 0001 \"Filial São Paulo\"\n"
                       "open\n"
                       "type medLoja 999\n"
                       "focus depData\n"
                       "expect message \"Loja não cadastrada.\"\n"
                       "expect message \"Loja não cadastrada.\"\n"
                       "expect no-message\n");
    EXPECT_TRUE(r.has("message error \"Loja não cadastrada.\"")) << r.text();
    EXPECT_TRUE(
        r.has("FAIL line 6: expected message \"Loja não cadastrada.\", no message was shown"))
        << r.text();
    EXPECT_EQ(r.outcome.passed, 2);
    EXPECT_EQ(r.outcome.failed, 1);
}

TEST_F(ScriptRun, ControlsThePersonCannotReachFailAndStayAsTheyWere) {
    const auto r = run("config branch 0002 \"Filial Campinas\"\n"
                       "config modufili yes\n"
                       "open\n"
                       "type medFilial 0001\n"
                       "click btpFilial\n"
                       "expect text medFilial 0002\n");
    EXPECT_TRUE(r.has("FAIL line 4: VND06800.medFilial is disabled")) << r.text();
    EXPECT_TRUE(r.has("FAIL line 5: VND06800.btpFilial is disabled")) << r.text();
    EXPECT_EQ(r.outcome.passed, 1);
}

TEST_F(ScriptRun, NameTwoOpenScreensShareMustCarryTheForm) {
    const auto r = run("config branch 0001 \"Filial São Paulo\"\n"
                       "open\n"
                       "click sbtAutomatico\n"
                       "click sbtFechar\n"
                       "click VND06802.sbtFechar\n"
                       "activate VND06802\n"
                       "click sbtFechar\n");
    EXPECT_TRUE(r.has("FAIL line 4: control sbtFechar is on VND06800 and VND06802: write "
                      "FORM.sbtFechar"))
        << r.text();
    // Once the transfer screen is closed the name is the sales-target screen's alone.
    EXPECT_TRUE(r.has("FAIL line 6: no screen VND06802 is open (open: VND06800)")) << r.text();
    EXPECT_EQ(r.outcome.failed, 2);
}

// The refusal shows up as an error message on the screen and is not a script failure, so failed is
// 0. Moving to depData and back enters the grid a second time, and the 15 rows show that the
// refusal did not outlast one call.
TEST_F(ScriptRun, FailNextRefusesOnlyTheNextCallOfThatMethod) {
    const auto r = run("config branch 0001 \"Filial São Paulo\"\n"
                       "fail-next getObjVenda \"Servidor ocupado.\"\n"
                       "open\n"
                       "type medLoja 12\n"
                       "date depData 01/03/2026\n"
                       "focus dbgPadrao\n"
                       "expect message \"Servidor ocupado.\"\n"
                       "focus depData\n"
                       "focus dbgPadrao\n"
                       "expect rows cdsObjtVenda 15\n");
    EXPECT_TRUE(r.has("message error \"Servidor ocupado.\"")) << r.text();
    EXPECT_EQ(r.outcome.failed, 0) << r.text();
    EXPECT_EQ(r.outcome.passed, 2);
}

// A module that cannot be found reaches the script as a message it can expect, whereas a failing
// sql command is a FAIL line.
TEST_F(ScriptRun, MissingModuleIsShownAsAnErrorNamingIt) {
    const auto r = run("open Vnd06899\n"
                       "expect message \"Módulo Vnd06899 não encontrado.\"\n"
                       "sql \"INSERT INTO NO_SUCH_TABLE VALUES (1)\"\n");
    EXPECT_EQ(r.outcome.passed, 1) << r.text();
    // Stops the test here when there are too few lines, since the next check indexes lines[1].
    ASSERT_GE(r.lines.size(), 2u);
    // rfind with position 0 tests for a prefix; what follows "sql: " is left unchecked.
    EXPECT_EQ(r.lines[1].rfind("FAIL line 3: sql: ", 0), 0u) << r.text();
}

} // namespace
} // namespace objv::shell::script

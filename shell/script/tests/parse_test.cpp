/*
 * Checks how script text becomes commands and how key names become toolkit keys, without a session
 * or a screen. parse_line is tried on single lines with a line number handed in, and parse_script
 * on whole texts where it has to count the lines itself. Refusals must arrive as ScriptError
 * carrying that number. parse_key reports a refusal differently, through an empty result.
 */
#include "objv/shell/script/keys.hpp"
#include "objv/shell/script/script.hpp"

#include <gtest/gtest.h>

namespace objv::shell::script {
namespace {

// A line with the verb and arguments it must give; args holds the words after quotes and escapes
// are resolved.
struct LineCase {
    const char* line;
    Verb verb;
    std::vector<std::string> args;
};

// For config and expect the second word selects the verb and is gone from args: `expect rows
// cdsObjtVenda 0` gives ExpectRows with two arguments. Grid, nav and dump keep theirs, so `grid
// dbgPadrao row 3` has three. An argument written as `""` must arrive as an empty string and not
// vanish.
TEST(ScriptParser, ReadsEachCommandWithItsArguments) {
    const LineCase cases[] = {
        {"config branch 0001 \"Matriz Centro\"", Verb::ConfigBranch, {"0001", "Matriz Centro"}},
        {"config branch \"\" \"\"", Verb::ConfigBranch, {"", ""}},
        {"config modufili yes", Verb::ConfigModufili, {"yes"}},
        {"sql \"DELETE FROM LOJA\"", Verb::Sql, {"DELETE FROM LOJA"}},
        {"open", Verb::Open, {}},
        {"focus dbgPadrao", Verb::Focus, {"dbgPadrao"}},
        {"type medLoja \"\"", Verb::Type, {"medLoja", ""}},
        {"key medFilial ctrl+t", Verb::Key, {"medFilial", "ctrl+t"}},
        {"click VND06802.sbtFechar", Verb::Click, {"VND06802.sbtFechar"}},
        {"date depData 01/03/2026", Verb::Date, {"depData", "01/03/2026"}},
        {"date depData \"\"", Verb::Date, {"depData", ""}},
        {"grid dbgPadrao row 3", Verb::Grid, {"dbgPadrao", "row", "3"}},
        {"grid dbgPadrao cell \"\"", Verb::Grid, {"dbgPadrao", "cell", ""}},
        {"grid dbgPadrao append", Verb::Grid, {"dbgPadrao", "append"}},
        {"nav dbnPadrao refresh", Verb::Nav, {"dbnPadrao", "refresh"}},
        {"answer no", Verb::Answer, {"no"}},
        {"choose none", Verb::Choose, {"none"}},
        {"choose 2", Verb::Choose, {"2"}},
        {"choose-keys 0001;0002", Verb::ChooseKeys, {"0001;0002"}},
        {"expect message \"Dia já cadastrado.\"", Verb::ExpectMessage, {"Dia já cadastrado."}},
        {"expect no-message", Verb::ExpectNoMessage, {}},
        {"expect readonly cdsObjtVenda.DIAVNDLOJ no",
         Verb::ExpectReadonly,
         {"cdsObjtVenda.DIAVNDLOJ", "no"}},
        {"expect state dtsPadrao insert", Verb::ExpectState, {"dtsPadrao", "insert"}},
        {"expect rows cdsObjtVenda 0", Verb::ExpectRows, {"cdsObjtVenda", "0"}},
        {"expect field cdsObjtVenda VRMETAVNDLOJ 1500.5",
         Verb::ExpectField,
         {"cdsObjtVenda", "VRMETAVNDLOJ", "1500.5"}},
        {"expect calls SetObjVenda 1", Verb::ExpectCalls, {"SetObjVenda", "1"}},
        {"dump focus", Verb::Dump, {"focus"}},
        {"activate TfrmObjtVenda", Verb::Activate, {"TfrmObjtVenda"}},
        {"close VND06800", Verb::Close, {"VND06800"}},
        {"fail-next SetObjVenda \"Registro alterado por outro usuário.\"",
         Verb::FailNext,
         {"SetObjVenda", "Registro alterado por outro usuário."}},
    };
    for (const auto& c : cases) {
        // Adds the script line to any failure below, since the assertions are shared by the whole
        // table.
        SCOPED_TRACE(c.line);
        // The 7 is arbitrary; it only has to come back unchanged in command->line.
        auto command = parse_line(c.line, 7);
        // The result is optional, so this must hold before it is dereferenced.
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->verb, c.verb);
        EXPECT_EQ(command->args, c.args);
        EXPECT_EQ(command->line, 7);
    }
}

TEST(ScriptParser, RefusesMisspeltOrIncompleteLinesNamingTheLine) {
    const char* bad[] = {
        "tpye medLoja 12",                // unknown command
        "expect txt edtLoja x",           // unknown expect
        "config colour blue",             // unknown setting
        "type medLoja",                   // missing text
        "focus a b",                      // too many words
        "answer maybe",                   // not yes or no
        "expect enabled medFilial true",  // not yes or no
        "choose 0",                       // rows count from 1
        "choose first",                   // not a number
        "grid dbgPadrao jump",            // unknown grid action
        "grid dbgPadrao row",             // row without a number
        "grid dbgPadrao post now",        // post takes no value
        "nav dbnPadrao forward",          // unknown navigator button
        "date depData 1/3/2026",          // not dd/mm/yyyy
        "expect state cdsObjtVenda open", // unknown state
        "expect rows cdsObjtVenda -1",    // not a count
        "key medLoja ctrl+",              // no key after the modifier
        "key medLoja hyper+t",            // unknown modifier
        "type medLoja \"12",              // unclosed quote
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        try {
            parse_line(line, 12);
            // Reached only when parse_line did not throw. ADD_FAILURE records this and lets the
            // loop try the remaining lines.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), 12);
            // A prefix test: the message must start with the line number, whatever text follows.
            EXPECT_EQ(std::string(e.what()).rfind("line 12: ", 0), 0u) << e.what();
        }
    }
}

TEST(ScriptParser, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    const auto commands = parse_script("# a comment\n"
                                       "\n"
                                       "open\r\n"
                                       "   # indented comment\n"
                                       "expect focus medFilial\n"
                                       "type medLoja \"# not a comment\"");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(commands[1].line, 5);
    EXPECT_TRUE(commands[1].is_expect());
    EXPECT_FALSE(commands[0].is_expect());
    EXPECT_EQ(commands[2].line, 6);
    EXPECT_EQ(commands[2].args[1], "# not a comment");
}

TEST(ScriptParser, ReportsTheFirstBadLineOfAScript) {
    try {
        parse_script("open\nexpect focus medFilial\nclick\n");
        FAIL() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line(), 3);
    }
}

// Covers the kinds of result parse_key gives: shortcut codes, single characters, named keys and
// refusals.
TEST(ScriptKeys, NamesAndShortcutsBecomeTheKeysTheToolkitKnows) {
    auto ctrl_t = parse_key("ctrl+t");
    ASSERT_TRUE(ctrl_t);
    EXPECT_EQ(ctrl_t->kind, Key::Kind::Shortcut);
    EXPECT_EQ(ctrl_t->shortcut, 16468); // the transfer menu entry's code
    // Letter case must not matter, and shift adds 0x2000 to the code: 16468 becomes 24660 for
    // shift+ctrl+t.
    EXPECT_EQ(parse_key("CTRL+T")->shortcut, 16468);
    EXPECT_EQ(parse_key("shift+ctrl+t")->shortcut, 16468 + 0x2000);

    // This letter takes two bytes in UTF-8 but is one character, so it must be accepted and
    // compared as a code point; a check on byte length would refuse it.
    auto a = parse_key("ã");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Key::Kind::Char);
    EXPECT_EQ(a->ch, U'ã');
    EXPECT_EQ(parse_key("space")->ch, U' ');
    EXPECT_EQ(parse_key("backspace")->kind, Key::Kind::Backspace);
    // Shift+tab has a kind of its own and is not a Shortcut.
    EXPECT_EQ(parse_key("shift+tab")->kind, Key::Kind::BackTab);
    // Two letters that name no key are refused, and so is ctrl with tab, although shift with tab
    // is accepted.
    EXPECT_FALSE(parse_key("ab"));
    EXPECT_FALSE(parse_key("ctrl+tab"));
}

} // namespace
} // namespace objv::shell::script

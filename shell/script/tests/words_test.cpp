/*
 * Checks the splitting of lines into words and the quoting that reverses it. One table fixes what
 * valid lines give, a second lists quoting that must throw, and the last test joins quote_text and
 * split_words in a round trip.
 */
#include "objv/shell/script/words.hpp"

#include <gtest/gtest.h>

namespace objv::shell::script {
namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

// Escapes are doubled here because C++ reads them first: `\\\\` in the source is `\\` in the line
// and one backslash in the word. Blanks inside quotes survive, an empty line gives no words, and #
// has no special meaning at this level.
TEST(ScriptWords, SplitsOnBlanksAndKeepsQuotedTextsWhole) {
    const SplitCase cases[] = {
        {"type medLoja 12", {"type", "medLoja", "12"}},
        {"  type\tmedLoja   12  ", {"type", "medLoja", "12"}},
        {"config branch 0001 \"Matriz Centro\"", {"config", "branch", "0001", "Matriz Centro"}},
        {"date depData \"\"", {"date", "depData", ""}},
        {"expect text edtLoja \"\"", {"expect", "text", "edtLoja", ""}},
        {"sql \"INSERT INTO LOJA VALUES ('0001', '12', 'Loja  Doze')\"",
         {"sql", "INSERT INTO LOJA VALUES ('0001', '12', 'Loja  Doze')"}},
        {"expect message \"Dia já cadastrado.\"", {"expect", "message", "Dia já cadastrado."}},
        {"x \"say \\\"hi\\\"\" \"a\\\\b\" \"1\\n2\\t3\"", {"x", "say \"hi\"", "a\\b", "1\n2\t3"}},
        {"expect text TfrmObjtVenda.medFilial 0001",
         {"expect", "text", "TfrmObjtVenda.medFilial", "0001"}},
        {"key medLoja \" \"", {"key", "medLoja", " "}},
        {"", {}},
        {"a#b # c", {"a#b", "#", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(split_words(c.line), c.words);
    }
}

// The first and last lines end in the same error, since a trailing backslash leaves the text
// unclosed. The others fail at the stray quote, at the text after the closing quote and at `\q`.
TEST(ScriptWords, RefusesBrokenQuoting) {
    const char* bad[] = {
        "expect message \"Dia já cadastrado.", // never closed
        "type medLoja ab\"c\"",                // a quote inside a word
        "type medLoja \"abc\"def",             // text glued to the closing quote
        "type medLoja \"a\\qb\"",              // unknown escape
        "type medLoja \"abc\\",                // escape at the end of the line
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_THROW(split_words(line), SyntaxError);
    }
}

TEST(ScriptWords, QuotedTextsReadBackAsTheSameWord) {
    const std::string texts[] = {
        "",           "Loja Doze",
        "say \"hi\"", "back\\slash",
        "two\nlines", "Não há produto cadastrado ou este Nível já está cadastrado"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // The leading w makes the count meaningful: exactly two words means that the quoted text
        // stayed whole, and that the empty one, written `w ""`, was not lost.
        auto words = split_words("w " + quote_text(text));
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[1], text);
    }
}

} // namespace
} // namespace objv::shell::script

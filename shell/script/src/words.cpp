/*
 * Cuts a script line into words and turns a text back into a quoted word. split_words walks the
 * line once with a single index and decides at each word's first character between plain and
 * quoted reading. Broken quoting leaves as a SyntaxError that knows no script line number.
 * quote_text writes the escapes that split_words undoes, so the two must change together.
 */
#include "objv/shell/script/words.hpp"

#include <charconv>

namespace objv::shell::script {

namespace {

// Counting '\r' as blank lets lines that end in CRLF split like the others.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i == line.size())
            return words;
        std::string word;
        // In a plain word a backslash is an ordinary character; escapes exist only between quotes.
        if (line[i] != '"') {
            while (i < line.size() && !is_blank(line[i])) {
                if (line[i] == '"')
                    throw SyntaxError("a double quote inside a word: " +
                                      std::string(line.substr(0, i + 1)));
                word += line[i++];
            }
            words.push_back(std::move(word));
            continue;
        }
        // Kept for the error message, which counts bytes from 1: in `w "ab` the quote is at index
        // 2, reported as column 3.
        const std::size_t opened = i++;
        bool closed = false;
        while (i < line.size()) {
            char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                word += c;
                continue;
            }
            // A backslash that ends the line leaves closed false, so it is reported as a missing
            // closing quote.
            if (i == line.size())
                break;
            switch (char e = line[i++]) {
            case '"':
            case '\\':
                word += e;
                break;
            case 'n':
                word += '\n';
                break;
            case 't':
                word += '\t';
                break;
            default:
                throw SyntaxError(std::string("unknown escape \\") + e + " in a quoted text");
            }
        }
        if (!closed)
            throw SyntaxError("the quoted text from column " + std::to_string(opened + 1) +
                              " has no closing double quote");
        if (i < line.size() && !is_blank(line[i]))
            throw SyntaxError("a closing double quote must end the word");
        // Pushed even when empty: `""` is how a script passes an empty argument.
        words.push_back(std::move(word));
    }
}

// from_chars leaves n alone on failure, so text without leading digits or out of int's range gives
// 0; "12x" gives 12.
int to_int(std::string_view word) {
    int n = 0;
    std::from_chars(word.data(), word.data() + word.size(), n);
    return n;
}

std::string quote_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace objv::shell::script

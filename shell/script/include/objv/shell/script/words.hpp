// The words of a script line, and the quoting the transcript writes texts back with.
//
// Words are separated by blanks. A word that starts with a double quote runs to the next unescaped
// double quote and may hold blanks; "" is the empty text. Inside quotes \" stands for a double
// quote, \\ for a backslash, \n for a line break and \t for a tab. A closing quote must end the
// word.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace objv::shell::script {

// A line that cannot be split; the text says why.
class SyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::string> split_words(std::string_view line);
// The whole number a word starts with; 0 when it starts with none.
int to_int(std::string_view word);

// The text in double quotes with the escapes above, so that split_words reads it back whole.
std::string quote_text(std::string_view text);

} // namespace objv::shell::script

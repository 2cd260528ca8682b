// A script: its commands, checked line by line before anything runs (docs/script-language.md).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace objv::shell::script {

enum class Verb {
    ConfigBranch,
    ConfigModufili,
    ConfigPicture,
    ConfigUser,
    Sql,
    Open,
    Focus,
    Type,
    Key,
    Click,
    Date,
    Grid,
    Matrix,
    Nav,
    Answer,
    Choose,
    ChooseKeys,
    ExpectMessage,
    ExpectNoMessage,
    ExpectFocus,
    ExpectText,
    ExpectEnabled,
    ExpectReadonly,
    ExpectState,
    ExpectRows,
    ExpectField,
    ExpectCalls,
    ExpectPages,
    Dump,
    Activate,
    Help,
    Close,
    FailNext,
    Export,
    Import,
    ImportSales,
    WriteFile,
};

struct Command {
    int line = 0;
    Verb verb = Verb::Open;
    // The words after the command's name ("config branch", "expect text", "grid" ...).
    std::vector<std::string> args;
    bool is_expect() const;
};

// A line that is no valid command; what() is "line N: ...".
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message);
    int line() const { return line_; }

private:
    int line_;
};

// The command of one line; none for a blank line or a comment (first non-blank character '#').
// Throws ScriptError for an unknown command, a wrong number of words or a malformed value.
std::optional<Command> parse_line(std::string_view line, int number);
// Every command of a script text, in order. Throws ScriptError for the first bad line.
std::vector<Command> parse_script(std::string_view text);

// How the command is written ("type CONTROL TEXT").
std::string_view usage(Verb verb);

// "yes"/"no" as a Boolean (validated by the parser).
bool yes(std::string_view word);

} // namespace objv::shell::script

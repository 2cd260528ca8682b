// Checking each line against the command table, so that a misspelt script fails before it runs.
#include "objv/shell/script/script.hpp"

#include "objv/shell/script/keys.hpp"
#include "objv/shell/script/matrix_keys.hpp"
#include "objv/shell/script/words.hpp"
#include "objv/toolkit/grid.hpp"

#include <array>
#include <charconv>

namespace objv::shell::script {

namespace {

// One row per command form. The bounds count the words after the name, and after sub where there
// is one. An empty sub means that the name alone picks the row.
struct Syntax {
    std::string_view name; // first word
    std::string_view sub;  // second word, for "config" and "expect"
    Verb verb;
    int min_args;
    int max_args;
    std::string_view usage;
};

// Interpreter indexes its arguments on the strength of these bounds, so lowering a minimum means
// checking the code that runs the verb. Rows that share a name need different subs, or the first
// would hide the others. The array's size is written out and must grow with each new row.
constexpr std::array<Syntax, 37> table = {{
    {"config", "branch", Verb::ConfigBranch, 1, 2, "config branch CODE \"NAME\""},
    {"config", "modufili", Verb::ConfigModufili, 1, 1, "config modufili yes|no"},
    {"config", "picture", Verb::ConfigPicture, 1, 1, "config picture MASK"},
    {"config", "user", Verb::ConfigUser, 1, 1, "config user NAME"},
    {"sql", "", Verb::Sql, 1, 1, "sql \"STATEMENT\""},
    {"open", "", Verb::Open, 0, 1, "open [MODULE]"},
    {"focus", "", Verb::Focus, 1, 1, "focus CONTROL"},
    {"type", "", Verb::Type, 2, 2, "type CONTROL TEXT"},
    {"key", "", Verb::Key, 2, 2, "key CONTROL CHAR"},
    {"click", "", Verb::Click, 1, 1, "click CONTROL"},
    {"date", "", Verb::Date, 2, 2, "date CONTROL dd/mm/yyyy|\"\""},
    {"grid", "", Verb::Grid, 2, 3,
     "grid GRID row N|col FIELD|cell TEXT|button|append|post|cancel|delete"},
    {"matrix", "", Verb::Matrix, 2, 6,
     "matrix MATRIX select R C [R2 C2]|key KEY|type TEXT|delete|paste FILE|adjust percent|total "
     "VALUE|undo|redo"},
    {"nav", "", Verb::Nav, 2, 2,
     "nav NAVIGATOR first|prior|next|last|insert|delete|edit|post|cancel|refresh"},
    {"answer", "", Verb::Answer, 1, 1, "answer yes|no"},
    {"choose", "", Verb::Choose, 1, 1, "choose N|none"},
    {"choose-keys", "", Verb::ChooseKeys, 1, 1, "choose-keys K1;K2"},
    {"expect", "message", Verb::ExpectMessage, 1, 1, "expect message TEXT"},
    {"expect", "no-message", Verb::ExpectNoMessage, 0, 0, "expect no-message"},
    {"expect", "focus", Verb::ExpectFocus, 1, 1, "expect focus CONTROL"},
    {"expect", "text", Verb::ExpectText, 2, 2, "expect text CONTROL TEXT"},
    {"expect", "enabled", Verb::ExpectEnabled, 2, 2, "expect enabled CONTROL yes|no"},
    {"expect", "readonly", Verb::ExpectReadonly, 2, 2, "expect readonly CONTROL|SET.FIELD yes|no"},
    {"expect", "state", Verb::ExpectState, 2, 2, "expect state SET inactive|browse|edit|insert"},
    {"expect", "rows", Verb::ExpectRows, 2, 2, "expect rows SET N"},
    {"expect", "field", Verb::ExpectField, 3, 3, "expect field SET FIELD TEXT"},
    {"expect", "calls", Verb::ExpectCalls, 2, 2, "expect calls METHOD N"},
    {"expect", "pages", Verb::ExpectPages, 1, 1, "expect pages N"},
    {"dump", "", Verb::Dump, 1, 1, "dump CONTROL|SET|focus"},
    {"activate", "", Verb::Activate, 1, 1, "activate FORM"},
    {"help", "", Verb::Help, 0, 0, "help"},
    {"close", "", Verb::Close, 1, 1, "close FORM"},
    {"fail-next", "", Verb::FailNext, 2, 2, "fail-next METHOD TEXT"},
    {"export", "", Verb::Export, 4, 6,
     "export FILE daily|products|both dd/mm/yyyy dd/mm/yyyy [BRANCHES [STORES]]"},
    {"import", "", Verb::Import, 1, 3, "import FILE [replace] [dry-run]"},
    {"import-sales", "", Verb::ImportSales, 1, 2, "import-sales FILE [dry-run]"},
    {"write", "", Verb::WriteFile, 2, 2, "write FILE TEXT"},
}};

// Reads a count of 0 or more and wants the whole word used: "12x", "-1", an empty word and a
// number too large for int all give nullopt. Zero passes, so callers that count from 1 test for
// that themselves.
std::optional<int> number(std::string_view word) {
    int n = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (word.empty() || ec != std::errc{} || end != word.data() + word.size() || n < 0)
        return std::nullopt;
    return n;
}

bool is_yes_no(std::string_view w) {
    return w == "yes" || w == "no";
}

// Checks the shape only: 31/02/2024 passes, since its digits and slashes are in place. An empty
// word is accepted as an empty date.
bool is_date(std::string_view w) {
    if (w.empty())
        return true;
    if (w.size() != 10 || w[2] != '/' || w[5] != '/')
        return false;
    // The positions of everything but the two slashes; the length test above keeps them within the
    // word.
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (w[i] < '0' || w[i] > '9')
            return false;
    return true;
}

// The values each command checks beyond its number of words; the text says what is wrong.
std::string check_values(const Syntax& s, const std::vector<std::string>& a) {
    // parse_line has checked the number of arguments by now, so each index below the row's minimum
    // exists. An empty result means that nothing is wrong.
    switch (s.verb) {
    case Verb::ConfigModufili:
    case Verb::Answer:
        return is_yes_no(a[0]) ? "" : "expected yes or no, not \"" + a[0] + "\"";
    case Verb::ExpectEnabled:
    case Verb::ExpectReadonly:
        return is_yes_no(a[1]) ? "" : "expected yes or no, not \"" + a[1] + "\"";
    case Verb::Key:
        // The parsed key is thrown away here; Interpreter::key parses the word again and relies on
        // this check when it does.
        return parse_key(a[1]) ? "" : "unknown key \"" + a[1] + "\"";
    case Verb::Date:
        return is_date(a[1]) ? "" : "expected a date dd/mm/yyyy or \"\", not \"" + a[1] + "\"";
    case Verb::Choose:
        return a[0] == "none" || (number(a[0]) && *number(a[0]) >= 1)
                   ? ""
                   : "expected a row number from 1 or none, not \"" + a[0] + "\"";
    case Verb::ExpectRows:
    case Verb::ExpectCalls:
        return number(a[1]) ? "" : "expected a count, not \"" + a[1] + "\"";
    case Verb::ExpectPages:
        return number(a[0]) ? "" : "expected a count, not \"" + a[0] + "\"";
    case Verb::ExpectState:
        return a[1] == "inactive" || a[1] == "browse" || a[1] == "edit" || a[1] == "insert"
                   ? ""
                   : "expected inactive, browse, edit or insert, not \"" + a[1] + "\"";
    case Verb::Nav:
        return tk::parse_nav_button(a[1]) ? "" : "unknown navigator button \"" + a[1] + "\"";
    case Verb::Matrix: {
        const std::string& action = a[1];
        // The table asks for at least two arguments, so this unsigned subtraction cannot wrap.
        const auto n = a.size() - 2; // the values after the action
        // The table's bounds would also let one or three values through, and half a cell makes no
        // sense, hence two or four only.
        if (action == "select")
            return n == 2 || n == 4 ? ""
                                    : "matrix select needs a row and a column (and a second pair)";
        // The count is tested first, so a[2] is read only when it exists.
        if (action == "key")
            return n == 1 && parse_matrix_key(a[2])
                       ? ""
                       : "matrix key needs a key such as up or ctrl+shift+end";
        if (action == "type" || action == "paste")
            return n == 1 ? "" : "matrix " + action + " needs one value";
        // Only the word percent or total is checked here; the value after it is read when the
        // command runs.
        if (action == "adjust")
            return n == 2 && (a[2] == "percent" || a[2] == "total")
                       ? ""
                       : "matrix adjust needs percent or total and a value";
        if (action == "delete" || action == "undo" || action == "redo")
            return n == 0 ? "" : "matrix " + action + " takes no value";
        return "unknown matrix action \"" + action + "\"";
    }
    case Verb::Grid: {
        const std::string& action = a[1];
        // The table allows two or three arguments for all grid actions; these two groups decide
        // which of the two numbers fits.
        const bool with_value = action == "row" || action == "col" || action == "cell";
        const bool bare = action == "button" || action == "append" || action == "post" ||
                          action == "cancel" || action == "delete";
        if (!with_value && !bare)
            return "unknown grid action \"" + action + "\"";
        if (with_value && a.size() != 3)
            return "grid " + action + " needs a value";
        if (bare && a.size() != 2)
            return "grid " + action + " takes no value";
        // a[2] exists here, because an action with a value has just been held to three arguments.
        if (action == "row" && !(number(a[2]) && *number(a[2]) >= 1))
            return "expected a row number from 1, not \"" + a[2] + "\"";
        return "";
    }
    // The other verbs are held only to their number of words. What they name is looked at when
    // they run, such as the kind and the dates of export in Interpreter::files.
    default:
        return "";
    }
}

} // namespace

// The verbs are listed by hand, so a new expect verb must be added here as well as to the table.
bool Command::is_expect() const {
    switch (verb) {
    case Verb::ExpectMessage:
    case Verb::ExpectNoMessage:
    case Verb::ExpectFocus:
    case Verb::ExpectText:
    case Verb::ExpectEnabled:
    case Verb::ExpectReadonly:
    case Verb::ExpectState:
    case Verb::ExpectRows:
    case Verb::ExpectField:
    case Verb::ExpectCalls:
    case Verb::ExpectPages:
        return true;
    default:
        return false;
    }
}

ScriptError::ScriptError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

// Turns one line into a Command, or gives nullopt for a blank line or a comment; a line that is
// wrong throws ScriptError. The "# options:" lines count as comments here, since main reads them
// separately.
std::optional<Command> parse_line(std::string_view line, int number_) {
    // The carriage return is among the blanks, so an empty line of a file with CRLF line ends is
    // still empty.
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#')
        return std::nullopt;
    std::vector<std::string> words;
    try {
        words = split_words(line);
    } catch (const SyntaxError& e) {
        throw ScriptError(number_, e.what());
    }
    const std::string& name = words[0];
    // Tells the two errors at the end apart: "expect colour" is an unknown expect, while "expct"
    // is an unknown command.
    bool name_known = false;
    for (const auto& s : table) {
        if (s.name != name)
            continue;
        name_known = true;
        std::size_t skip = 1;
        if (!s.sub.empty()) {
            // Another row may have the same name with the right second word, so the search goes
            // on.
            if (words.size() < 2 || words[1] != s.sub)
                continue;
            skip = 2;
        }
        // Drops the name, and the sub if there is one: config branch 01 Centro leaves 01 and
        // Centro.
        std::vector<std::string> args(words.begin() + static_cast<std::ptrdiff_t>(skip),
                                      words.end());
        // A wrong count throws at once, because no other row has this name and sub.
        if (static_cast<int>(args.size()) < s.min_args ||
            static_cast<int>(args.size()) > s.max_args)
            throw ScriptError(number_, "expected " + std::string(s.usage));
        // Comes after the count check, which check_values relies on for its indexes.
        if (auto problem = check_values(s, args); !problem.empty())
            throw ScriptError(number_, problem + " (" + std::string(s.usage) + ")");
        return Command{number_, s.verb, std::move(args)};
    }
    if (name_known)
        throw ScriptError(number_, "unknown " + name + " \"" +
                                       (words.size() > 1 ? words[1] : std::string()) + "\"");
    throw ScriptError(number_, "unknown command \"" + name + "\"");
}

// Parses the whole text before anything runs; the first wrong line throws out of here, and the
// commands read so far are dropped.
std::vector<Command> parse_script(std::string_view text) {
    std::vector<Command> commands;
    int n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // The last line may lack its line end.
        if (end == std::string_view::npos)
            end = text.size();
        // Blank lines and comments are counted too, so the numbers match those an editor shows.
        ++n;
        if (auto c = parse_line(text.substr(start, end - start), n))
            commands.push_back(std::move(*c));
        // After a last line without a line end this goes one past the size, which also ends the
        // loop.
        start = end + 1;
    }
    return commands;
}

// Each verb has one row, so the first match is the answer; a verb missing from the table gives an
// empty view.
std::string_view usage(Verb verb) {
    for (const auto& s : table)
        if (s.verb == verb)
            return s.usage;
    return {};
}

// Any word but "yes" counts as no, so words from a script must have passed is_yes_no first for a
// misspelling to be noticed.
bool yes(std::string_view word) {
    return word == "yes";
}

} // namespace objv::shell::script

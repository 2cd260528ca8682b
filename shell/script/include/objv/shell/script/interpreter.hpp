// Runs a script's commands against the open screens of a session, as the person would, and writes
// the transcript: messages, server calls, dumps and FAIL lines.
//
// While it lives, the interpreter is the process's person (host::set_person), shows unexpected
// errors as messages (tk::app().show_error) and watches every server call (host::call_hooks()).
// Each action runs through tk::app().dispatch; afterwards it checks that the action left no
// dialog unanswered, no wait animation shown and no busy cursor.
#pragma once

#include "objv/host/process_scope.hpp"
#include "objv/shell/script/script.hpp"
#include "objv/shell/script/script_person.hpp"
#include "objv/shell/script/transcript.hpp"
#include "objv/shell/session.hpp"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace objv::tk {
class Control;
}

namespace objv::shell::script {

struct Outcome {
    int passed = 0; // expects that held
    int failed = 0; // FAIL lines: expects that did not hold and lines that could not run
};

class Interpreter {
public:
    Interpreter(Session& session, Transcript& out);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs every command, then reports answers no dialog took and closes the open screens.
    // Prints the summary line "script: N passed, M failed".
    Outcome run(const std::vector<Command>& commands);

    // Where the files of "export" and "import" with a relative name are (by default the
    // current folder).
    void set_file_folder(std::filesystem::path folder) { file_folder_ = std::move(folder); }
    // Where the files a "matrix paste" names with a relative name are: the script's own folder,
    // so that a block to paste lies beside the script (by default the current folder).
    void set_script_folder(std::filesystem::path folder) { script_folder_ = std::move(folder); }

private:
    void execute(const Command& c);
    void expect(const Command& c);
    void dump(const Command& c);
    void grid(const Command& c);
    void matrix(const Command& c); // matrix_commands.cpp
    void click(const Command& c);
    void key(const Command& c);
    void files(const Command& c); // export and import (file_commands.cpp)

    // One action of the person; failures found on the way are printed under `line`.
    void act(int line, const std::function<void()>& action);
    // The person clicking into a control: its window comes forward, then the focus moves.
    // False when the control could not take it or a handler kept it elsewhere.
    bool person_focus(tk::Control& c);
    void fail(int line, const std::string& text);
    void close_all(int line);

    Session& session_;
    Transcript& out_;
    ScriptPerson person_;
    Outcome outcome_;
    std::map<std::string, int> calls_;
    std::map<std::string, std::deque<std::string>> refusals_;
    std::vector<std::string> action_failures_;
    std::filesystem::path file_folder_;
    std::filesystem::path script_folder_;
    std::optional<host::ReportFile> last_report_; // the last report a screen had shown
    // The person and the call hooks, installed while the script runs; declared last, so that
    // they are taken away before what they use.
    host::ProcessScope scope_;
};

} // namespace objv::shell::script

// objvenda-script: runs a script of a person's actions on the screens and prints the transcript.
// Exit code 0 when every expect held, 1 when a line failed, 2 when the script could not run.
// A script may carry its own options on "# options:" lines; the command line overrides them.
#include "objv/shell/command_line.hpp"
#include "objv/shell/script/interpreter.hpp"
#include "objv/shell/session.hpp"
#include "temp_folder.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

std::string read_script(const std::string& file) {
    std::ostringstream text;
    if (file == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the script " + file);
    text << in.rdbuf();
    return text.str();
}

// What the command line asks for.
struct Invocation {
    objv::shell::Settings settings;
    std::optional<std::filesystem::path> config_file;
    bool empty = false;
    std::string script_file;
};

// Parses the words after the program's name; a later occurrence of an option wins, so that the
// command line overrides a script's own options. Throws CLI::ParseError (help included).
Invocation parse_invocation(CLI::App& app, std::vector<std::string> words) {
    Invocation inv;
    objv::shell::add_settings_options(app, inv.settings, inv.config_file);
    app.add_flag("--empty", inv.empty, "a fresh database with the schema only (no demo data)");
    app.add_option("FILE", inv.script_file, "the script (- for standard input)")->required();
    for (auto* option : app.get_options())
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::reverse(words.begin(), words.end()); // CLI11 takes them last first
    app.parse(words);
    return inv;
}

// The words of the script's "# options:" lines, which say how it must run (e.g. --empty).
std::vector<std::string> script_options(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream lines(text);
    const std::string marker = "# options:";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(marker, 0) != 0)
            continue;
        std::istringstream rest(line.substr(marker.size()));
        for (std::string w; rest >> w;)
            words.push_back(w);
    }
    return words;
}

int run(const Invocation& inv, const std::string& text) {
    namespace sh = objv::shell;
    const auto commands = sh::script::parse_script(text);

    // Only what this command line names counts (and a file given with --config): the environment
    // and the person's own configuration file would make the same script print differently on
    // another machine.
    sh::Settings settings = inv.config_file
                                ? sh::merged(sh::read_config_file(*inv.config_file), inv.settings)
                                : inv.settings;
    sh::SessionOptions options;
    options.config = sh::to_shell_config(settings);
    if (options.config.server_port != 0 && options.config.database.empty())
        throw std::runtime_error("--server needs --db: the screens' lookups read the database "
                                 "that server uses");
    std::optional<sh::script::TempFolder> scratch;
    if (options.config.database.empty()) {
        scratch.emplace();
        options.config.database = "sqlite:" + (scratch->path() / "objvenda.db").string();
    }
    options.seed_for_new_database = inv.empty ? "" : "demo";
    options.logger = std::make_shared<spdlog::logger>(
        "objvenda-script", std::make_shared<spdlog::sinks::stderr_sink_mt>());

    sh::Session session(options);
    sh::script::Transcript transcript(std::cout);
    sh::script::Interpreter interpreter(session, transcript);
    // On a fresh database the script's files live beside it, and go with it.
    if (scratch)
        interpreter.set_file_folder(scratch->path());
    if (inv.script_file != "-")
        interpreter.set_script_folder(std::filesystem::absolute(inv.script_file).parent_path());
    const auto outcome = interpreter.run(commands);
    return outcome.failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string description =
        "Runs a script of a person's actions on the sales-target screens and prints the "
        "transcript (docs/script-language.md).";
    const std::vector<std::string> given(argv + 1, argv + argc);
    Invocation inv;
    std::string text;
    {
        CLI::App app{description, "objvenda-script"};
        try {
            inv = parse_invocation(app, given);
        } catch (const CLI::ParseError& e) {
            return app.exit(e);
        }
    }
    try {
        text = read_script(inv.script_file);
        if (auto own = script_options(text); !own.empty()) {
            own.insert(own.end(), given.begin(), given.end());
            CLI::App app{description, "objvenda-script"};
            try {
                inv = parse_invocation(app, own);
            } catch (const CLI::ParseError& e) {
                std::cerr << inv.script_file << ": # options: " << e.what() << '\n';
                return 2;
            }
        }
        return run(inv, text);
    } catch (const objv::shell::script::ScriptError& e) {
        std::cerr << inv.script_file << ": " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "objvenda-script: " << e.what() << '\n';
        return 2;
    }
}

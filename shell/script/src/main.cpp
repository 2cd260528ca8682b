// objvenda-script: runs a script of a person's actions on the screens and prints the transcript.
// Exit code 0 when every expect held, 1 when a line failed, 2 when the script could not run.
#include "objv/shell/command_line.hpp"
#include "objv/shell/script/interpreter.hpp"
#include "objv/shell/session.hpp"
#include "temp_folder.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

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

} // namespace

int main(int argc, char** argv) {
    namespace sh = objv::shell;
    CLI::App app{"Runs a script of a person's actions on the sales-target screens and prints the "
                 "transcript (docs/script-language.md)."};
    sh::Settings command_line;
    std::optional<std::filesystem::path> config_file;
    sh::add_settings_options(app, command_line, config_file);
    bool empty = false;
    app.add_flag("--empty", empty, "a fresh database with the schema only (no demo data)");
    std::string script_file;
    app.add_option("FILE", script_file, "the script (- for standard input)")->required();
    CLI11_PARSE(app, argc, argv);

    try {
        const auto commands = sh::script::parse_script(read_script(script_file));

        // Only what this command line names counts (and a file given with --config): the
        // environment and the person's own configuration file would make the same script print
        // differently on another machine.
        sh::Settings settings = config_file
                                    ? sh::merged(sh::read_config_file(*config_file), command_line)
                                    : command_line;
        sh::SessionOptions options;
        options.config = sh::to_shell_config(settings);
        if (options.config.server_port != 0 && options.config.database.empty())
            throw std::runtime_error("--server needs --db: the screens' lookups read the "
                                     "database that server uses");
        std::optional<sh::script::TempFolder> scratch;
        if (options.config.database.empty()) {
            scratch.emplace();
            options.config.database = "sqlite:" + (scratch->path() / "objvenda.db").string();
        }
        options.seed_for_new_database = empty ? "" : "demo";
        options.logger = std::make_shared<spdlog::logger>(
            "objvenda-script", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        options.logger->set_level(spdlog::level::warn);

        sh::Session session(options);
        sh::script::Transcript transcript(std::cout);
        sh::script::Interpreter interpreter(session, transcript);
        const auto outcome = interpreter.run(commands);
        return outcome.failed == 0 ? 0 : 1;
    } catch (const sh::script::ScriptError& e) {
        std::cerr << script_file << ": " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "objvenda-script: " << e.what() << '\n';
        return 2;
    }
}

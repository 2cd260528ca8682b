// The configuration file: "key = value" lines.
#include "objv/shell/settings.hpp"
#include "objv/wire/text.hpp"

#include <fstream>
#include <sstream>

namespace objv::shell {

namespace {

// A line may end in a carriage return (a file saved on Windows).
std::string_view trim(std::string_view s) {
    // Carriage returns are cut as well, so "branch = 0001\r" yields 0001, not a code with an
    // unseen last character.
    return wire::trim(s, " \t\r");
}

// A value in double quotes keeps its blanks (an edit mask may end in a blank).
std::string unquote(std::string_view value, const std::string& where) {
    // Only a leading quote starts the quoted form; the length test below refuses a value that is a
    // single quote character, where the same character would otherwise count as both ends.
    if (value.size() >= 1 && value.front() == '"') {
        if (value.size() < 2 || value.back() != '"')
            throw ConfigError(where + ": falta fechar as aspas");
        return std::string(value.substr(1, value.size() - 2));
    }
    return std::string(value);
}

} // namespace

Settings parse_config_text(std::string_view text, const std::string& origin) {
    Settings s;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = origin + ":" + std::to_string(number);
        auto eq = line.find('=');
        if (eq == std::string_view::npos)
            throw ConfigError(where + ": esperava CHAVE = VALOR");
        const std::string key(trim(line.substr(0, eq)));
        const std::string value = unquote(trim(line.substr(eq + 1)), where);
        try {
            if (key == "server") {
                parse_server_address(value); // refused here, with the line that holds it
                s.server = value;
            } else if (key == "db") {
                s.database = value;
            } else if (key == "dialect") {
                s.dialect = parse_dialect_setting(value, "dialect");
            } else if (key == "branch") {
                s.branch_code = value;
            } else if (key == "branch_name") {
                s.branch_name = value;
            } else if (key == "single_branch") {
                s.single_branch = parse_yes_no(value, "single_branch");
            } else if (key == "product_picture") {
                s.product_picture = value;
            } else if (key == "ca_file") {
                s.ca_file = value;
            } else if (key == "reports") {
                s.report_folder = value;
            } else {
                throw ConfigError("chave desconhecida \"" + key + "\"");
            }
        } catch (const ConfigError& e) {
            if (std::string_view(e.what()).starts_with(where))
                throw;
            throw ConfigError(where + ": " + e.what());
        }
    }
    return s;
}

Settings read_config_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ConfigError("Não foi possível ler o arquivo de configuração " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parse_config_text(text.str(), file.string());
}

} // namespace objv::shell

#include "storage/database_source.hpp"

#include "objv/server/database.hpp"
#include "storage/engine.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace objv::server {

namespace {

// Every byte but the unreserved ones as %XY, so that the password cannot end the URL's part.
std::string percent_encode(std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

bool has_password(const std::string& url) {
    return redact_database_url(url) != url;
}

} // namespace

std::string database_from_environment(const std::string& given) {
    if (!given.empty())
        return given;
    const char* env = std::getenv(database_variable);
    return env ? std::string(env) : std::string();
}

std::string password_on_command_line_warning(const std::string& given) {
    if (given.empty() || !has_password(given))
        return {};
    return "a senha do banco em --db aparece na lista de processos para todos os usuários desta "
           "máquina; passe a URL em OBJV_DB, a senha em --db-password-file ou, no PostgreSQL, "
           "no arquivo de senhas dele (~/.pgpass)";
}

std::string with_password_from_file(const std::string& url, const std::string& file) {
    std::ifstream in(file);
    std::string password;
    if (!in || !std::getline(in, password))
        throw std::runtime_error("Não foi possível ler a senha do banco em " + file);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (password.empty())
        throw std::runtime_error("O arquivo " + file + " não tem a senha do banco na 1ª linha");
    if (has_password(url))
        throw std::runtime_error("O banco já tem senha na URL; não use --db-password-file com ela");
    return engine_of_url(url).url_with_password(url, percent_encode(password));
}

} // namespace objv::server

#include "storage/database_source.hpp"

#include "objv/server/database.hpp"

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
    const DatabaseUrl parsed = parse_database_url(url);
    if (parsed.engine == EngineKind::PostgreSQL) {
        const char joint = url.find('?') == std::string::npos ? '?' : '&';
        return url + joint + "password=" + percent_encode(password);
    }
    // The user part ends at the authority's last "@", as the Firebird URL is read.
    const std::string::size_type scheme = url.find("://");
    const std::string::size_type path =
        scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    const std::string::size_type at =
        scheme == std::string::npos ? std::string::npos : url.rfind('@', path);
    if (at != std::string::npos && at < scheme + 3)
        throw std::runtime_error("--db-password-file: falta o usuário na URL do Firebird");
    if (parsed.engine != EngineKind::Firebird || at == std::string::npos)
        throw std::runtime_error("--db-password-file serve a URLs postgresql:// e "
                                 "firebird://USUARIO@SERVIDOR/CAMINHO");
    return url.substr(0, at) + ":" + percent_encode(password) + url.substr(at);
}

} // namespace objv::server

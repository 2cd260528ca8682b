#include "objv/server/database.hpp"

#include "storage/engine.hpp"
#include "storage/firebird/database.hpp"
#include "storage/url_text.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace objv::server {

namespace {

constexpr std::string_view sqlite_prefix = "sqlite:";

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

DatabaseUrl parse_database_url(const std::string& url) {
    if (starts_with(url, sqlite_prefix)) {
        std::string path = url.substr(sqlite_prefix.size());
        if (path.empty())
            throw std::invalid_argument(
                "Banco de dados: falta o caminho do arquivo em \"sqlite:\"");
        // SOCI reads "key=value" options when the text holds '='; a bare path must not.
        if (path.find('=') != std::string::npos)
            throw std::invalid_argument(
                "Banco de dados: o caminho do arquivo SQLite não pode conter \"=\"");
        return {EngineKind::SQLite, path};
    }
    if (starts_with(url, "postgresql://") || starts_with(url, "postgres://"))
        return {EngineKind::PostgreSQL, url};
    if (starts_with(url, "firebird:")) {
        parse_firebird_url(url); // only to refuse a malformed one here
        return {EngineKind::Firebird, url};
    }
    throw std::invalid_argument("Banco de dados desconhecido: use sqlite:CAMINHO, "
                                "postgresql://USUARIO@SERVIDOR:PORTA/BANCO ou "
                                "firebird://USUARIO:SENHA@SERVIDOR:PORTA/CAMINHO");
}

std::string default_database_url() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        throw std::runtime_error("Banco de dados: nem XDG_DATA_HOME nem HOME estão definidos");
    fs::path dir = base / "objvenda";
    fs::create_directories(dir);
    return std::string(sqlite_prefix) + (dir / "objvenda.db").string();
}

std::string redact_database_url(const std::string& url) {
    std::string out = url;
    // postgresql://user:secret@host -> postgresql://user:***@host
    if (auto scheme = out.find("://"); scheme != std::string::npos) {
        auto at = out.find('@', scheme + 3);
        auto colon = out.find(':', scheme + 3);
        if (at != std::string::npos && colon < at)
            out = out.substr(0, colon + 1) + "***" + out.substr(at);
    }
    // A password can also travel as a query parameter.
    if (auto pw = out.find("password="); pw != std::string::npos) {
        auto value = pw + 9;
        auto end = out.find('&', value);
        out.replace(value, end == std::string::npos ? std::string::npos : end - value, "***");
    }
    return out;
}

namespace {

void add_conninfo(std::string& out, std::string_view key, const std::string& value) {
    if (!out.empty())
        out += ' ';
    out += key;
    out += "='";
    for (char c : value) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    out += '\'';
}

} // namespace

std::string postgresql_conninfo(const std::string& url) {
    std::string_view rest(url);
    auto scheme = rest.find("://");
    if (scheme == std::string_view::npos)
        throw std::invalid_argument("Banco de dados: URL do PostgreSQL inválida");
    rest.remove_prefix(scheme + 3);

    std::string_view query;
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    std::string_view dbname;
    if (auto slash = rest.find('/'); slash != std::string_view::npos) {
        dbname = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
    }
    std::string_view user, password;
    if (auto at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view info = rest.substr(0, at);
        rest = rest.substr(at + 1);
        auto colon = info.find(':');
        user = info.substr(0, colon);
        if (colon != std::string_view::npos)
            password = info.substr(colon + 1);
    }
    std::string_view host = rest, port;
    // The port follows the last ':' that is not inside an IPv6 address in brackets.
    auto bracket = rest.rfind(']');
    auto colon = rest.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);

    std::string out;
    if (!host.empty())
        add_conninfo(out, "host", percent_decode(host));
    if (!port.empty())
        add_conninfo(out, "port", percent_decode(port));
    if (!user.empty())
        add_conninfo(out, "user", percent_decode(user));
    if (!password.empty())
        add_conninfo(out, "password", percent_decode(password));
    if (!dbname.empty())
        add_conninfo(out, "dbname", percent_decode(dbname));
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        auto eq = item.find('=');
        if (eq == std::string_view::npos || eq == 0)
            continue;
        std::string key = percent_decode(item.substr(0, eq));
        // Only plain option names reach the text: a key cannot smuggle a second option.
        if (key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos)
            throw std::invalid_argument("Banco de dados: opção inválida na URL do PostgreSQL");
        add_conninfo(out, key, percent_decode(item.substr(eq + 1)));
    }
    return out;
}

SqliteSync parse_sqlite_sync(std::string_view text) {
    if (text == "normal")
        return SqliteSync::Normal;
    if (text == "full")
        return SqliteSync::Full;
    throw std::invalid_argument("Sincronização do SQLite desconhecida: \"" + std::string(text) +
                                "\"; use normal ou full");
}

void open_session(soci::session& sql, const std::string& url, SqliteSync sync) {
    const DatabaseUrl u = parse_database_url(url);
    engine_of(u.engine).open_session(sql, u, sync);
}

std::unique_ptr<soci::session> open_session(const std::string& url, SqliteSync sync) {
    auto sql = std::make_unique<soci::session>();
    open_session(*sql, url, sync);
    return sql;
}

EngineKind session_engine(soci::session& sql) {
    const std::string name = sql.get_backend_name();
    for (const Engine* engine : engines())
        if (engine->soci_backend() == name)
            return engine->kind();
    throw std::invalid_argument("Banco de dados sem suporte no servidor de aplicação: " + name);
}

} // namespace objv::server

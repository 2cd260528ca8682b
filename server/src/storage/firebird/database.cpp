#include "storage/firebird/database.hpp"
#include "storage/url_text.hpp"

#include <ibase.h>
#include <soci/firebird/soci-firebird.h>

#include "objv/server/database.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace objv::server {

namespace {

// One value of SOCI's "key=value" text: quoted when it holds a space; SOCI's parser has no
// escape, so a value cannot hold both a space and a double quote.
std::string connect_value(const std::string& v) {
    const bool space =
        std::any_of(v.begin(), v.end(), [](char c) { return c == ' ' || c == '\t'; });
    if (!space && v.find('"') != 0 && !v.empty())
        return v;
    if (v.find('"') != std::string::npos)
        throw std::invalid_argument(
            "Banco de dados: usuário, senha ou caminho do Firebird com espaço e aspas");
    return '"' + v + '"';
}

std::string connect_string(const FirebirdTarget& t) {
    std::string out = "service=" + connect_value(t.service) + " charset=UTF8";
    if (!t.user.empty())
        out += " user=" + connect_value(t.user);
    if (!t.password.empty())
        out += " password=" + connect_value(t.password);
    return out;
}

// 'text' in SQL, quotes doubled.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

bool has_code(const std::vector<ISC_STATUS>& status, ISC_STATUS code) {
    return std::find(status.begin(), status.end(), code) != status.end();
}

// The database does not exist: the server (or the embedded engine) could not open the file.
bool missing_file(const soci::firebird_soci_error& e) {
    return has_code(e.status_, isc_io_error) && has_code(e.status_, isc_io_open_err);
}

void create_database(const FirebirdTarget& t) {
    std::string text = "CREATE DATABASE " + quoted(t.service);
    if (!t.user.empty())
        text += " USER " + quoted(t.user);
    if (!t.password.empty())
        text += " PASSWORD " + quoted(t.password);
    text += " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, text.c_str(), SQL_DIALECT_V6, nullptr)) {
        char buf[512];
        const ISC_STATUS* p = status;
        std::string msg;
        while (fb_interpret(buf, sizeof buf, &p) > 0)
            msg += (msg.empty() ? "" : "; ") + std::string(buf);
        // Another process may have created it in the meantime: the next attach decides.
        if (msg.find("exists") == std::string::npos)
            throw soci::soci_error("não foi possível criar o banco de dados Firebird: " + msg);
        return;
    }
    isc_detach_database(status, &db);
}

// SOCI keeps the session's transaction handle private and offers no way to start it with other
// parameters. Naming a private member in an explicit instantiation is allowed (no access check
// applies there), which hands out a pointer to it.
using TransactionMember = isc_tr_handle soci::firebird_session_backend::*;
TransactionMember transaction_member();
template <TransactionMember M> struct TransactionAccess {
    friend TransactionMember transaction_member() { return M; }
};
template struct TransactionAccess<&soci::firebird_session_backend::trhp_>;

} // namespace

void firebird_autocommit(soci::session& sql) {
    // Read committed, newest versions, waiting for rows being written, committed after each
    // statement.
    static constexpr char tpb[] = {isc_tpb_version3,    isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_wait,  isc_tpb_autocommit};
    sql.commit();
    // dynamic_cast cannot be used: the backend type has no exported typeinfo.
    auto& backend = *static_cast<soci::firebird_session_backend*>(sql.get_backend());
    ISC_STATUS_ARRAY status{};
    if (isc_start_transaction(status, &(backend.*transaction_member()), 1, &backend.dbhp_,
                              static_cast<short>(sizeof tpb), tpb)) {
        char buf[512];
        const ISC_STATUS* p = status;
        std::string msg = "Firebird";
        while (fb_interpret(buf, sizeof buf, &p) > 0)
            msg += ": " + std::string(buf);
        throw soci::soci_error(msg);
    }
}

FirebirdTarget parse_firebird_url(const std::string& url) {
    constexpr std::string_view scheme = "firebird:";
    if (url.compare(0, scheme.size(), scheme) != 0)
        throw std::invalid_argument("Banco de dados: URL do Firebird inválida");
    std::string_view rest = std::string_view(url).substr(scheme.size());
    FirebirdTarget t;
    bool embedded = true;
    if (rest.substr(0, 2) != "//") {
        t.service = percent_decode(rest);
    } else {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view info = authority.substr(0, at);
            authority.remove_prefix(at + 1);
            const auto colon = info.find(':');
            t.user = percent_decode(info.substr(0, colon));
            if (colon != std::string_view::npos)
                t.password = percent_decode(info.substr(colon + 1));
        }
        std::string_view host = authority, port;
        const auto bracket = authority.rfind(']');
        const auto colon = authority.rfind(':');
        if (colon != std::string_view::npos &&
            (bracket == std::string_view::npos || colon > bracket)) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (port.find_first_not_of("0123456789") != std::string_view::npos)
            throw std::invalid_argument("Banco de dados: porta inválida na URL do Firebird");
        const std::string file = percent_decode(path);
        embedded = host.empty();
        if (embedded)
            t.service = file;
        else
            t.service =
                std::string(host) + (port.empty() ? "" : "/" + std::string(port)) + ":" + file;
    }
    if (t.service.empty() || t.service.back() == ':')
        throw std::invalid_argument("Banco de dados: falta o caminho do banco na URL do Firebird");
    t.embedded = embedded;
    // The embedded engine needs a user name; any will do, it checks no password.
    if (t.user.empty() && embedded)
        t.user = "SYSDBA";
    return t;
}

// Firebird's embedded engine keeps its lock files in FIREBIRD_LOCK, by default a folder of the
// system's server that a person cannot write to. Every process of the person that opens a
// database file must share one folder, so that a second process finds the first one's lock
// instead of writing the same file beside it: one folder per person, unless set already.
void keep_firebird_locks_private(const std::string& url) {
    if (parse_database_url(url).engine != EngineKind::Firebird || !parse_firebird_url(url).embedded)
        return;
    if (const char* set = std::getenv("FIREBIRD_LOCK"); set && *set)
        return;
    namespace fs = std::filesystem;
    fs::path dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        dir = fs::path(runtime) / "objvenda-firebird";
    else
        dir = fs::temp_directory_path() / ("objvenda-firebird-" + std::to_string(::getuid()));
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
}

void open_firebird_session(soci::session& sql, const std::string& url) {
    const FirebirdTarget t = parse_firebird_url(url);
    const std::string text = connect_string(t);
    try {
        sql.open(soci::firebird, text);
    } catch (const soci::firebird_soci_error& e) {
        if (t.embedded && has_code(e.status_, isc_already_opened))
            throw soci::soci_error(
                "O banco Firebird " + t.service +
                " já está aberto por outro processo: um arquivo aberto sem servidor atende um "
                "processo por vez. Para abri-lo em vários processos (o servidor e um shell, ou "
                "vários servidores), use um servidor Firebird: "
                "firebird://USUARIO:SENHA@SERVIDOR:PORTA/CAMINHO.");
        if (!missing_file(e))
            throw;
        create_database(t);
        sql.open(soci::firebird, text);
    }
    firebird_autocommit(sql);
}

} // namespace objv::server

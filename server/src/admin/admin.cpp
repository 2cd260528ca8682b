/*
 * Runs administration tasks straight on the database named by `db`, for an operator on the command
 * line. Arguments that can be judged without the database, such as a role or a date, are parsed
 * first; the rest runs inside on_database, which opens the storage for that one call. Listings
 * come back as tab-separated lines ready to print, and errors leave as exceptions for the caller
 * to show.
 */
#include "objv/server/admin.hpp"

#include "methods/audit.hpp"
#include "storage/storage.hpp"
#include "methods/target_batches.hpp"
#include "access/users.hpp"

#include <fmt/format.h>

#include <pwd.h>
#include <unistd.h>

#include <stdexcept>

namespace objv::server::admin {

namespace {

// decltype(auto) hands on whatever `fn` returns, void included. The Storage ends with this call,
// so a result must own its data and not refer to the connection.
template <typename Fn> decltype(auto) on_database(const std::string& db, Fn&& fn) {
    Storage storage(db, 1);
    return storage.with_connection(std::forward<Fn>(fn));
}

wire::Date iso_date(const std::string& text) {
    auto d = wire::parse_iso_date(text);
    if (!d)
        throw std::runtime_error("Data inválida (esperado AAAA-MM-DD): " + text);
    return *d;
}

// A value of none of these four types prints as "-", so its column keeps its place in the line.
std::string text_of(const wire::Value& v) {
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    if (auto* d = std::get_if<wire::Date>(&v))
        return wire::format_iso_date(*d);
    if (auto* r = std::get_if<double>(&v))
        return fmt::format("{}", *r);
    if (auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    return "-";
}

} // namespace

void add_user(const std::string& db, const std::string& name, const std::string& role,
              const std::vector<std::string>& branches, const std::string& password) {
    const auto r = parse_role(role);
    if (!r)
        throw std::runtime_error("Perfil desconhecido: " + role +
                                 " (use leitura, planejador, aprovador, administrador ou integracao)");
    on_database(db, [&](Connection& c) { server::add_user(c, name, *r, branches, password); });
}

void set_password(const std::string& db, const std::string& name, const std::string& password) {
    on_database(db, [&](Connection& c) { server::set_password(c, name, password); });
}

void disable_user(const std::string& db, const std::string& name) {
    on_database(db, [&](Connection& c) { server::disable_user(c, name); });
}

std::vector<std::string> list_users(const std::string& db) {
    return on_database(db, [&](Connection& c) {
        std::vector<std::string> out;
        for (const UserRecord& u : server::list_users(c)) {
            std::string branches;
            for (const std::string& b : u.branches)
                branches += branches.empty() ? b : ";" + b;
            // An administrator shows "todas" whatever branches are stored for it; for others, 0001
            // and 0002 print as "0001;0002".
            out.push_back(fmt::format("{}\t{}\t{}\t{}", u.name, role_name(u.role),
                                      u.active ? "ativo" : "desativado",
                                      u.role == Role::Admin ? "todas" : branches));
        }
        return out;
    });
}

std::vector<std::string> audit_lines(const std::string& db, const std::string& branch,
                                     const std::string& store, const std::string& first,
                                     const std::string& last) {
    // Both dates are parsed before the database is opened, so a mistyped one fails at once.
    const wire::Date d1 = iso_date(first), d2 = iso_date(last);
    return on_database(db, [&](Connection& c) {
        std::vector<std::string> out;
        for (const wire::Row& r : read_audit(c, branch, store, d1, d2).rows) {
            std::string line;
            // Starts at 1 to leave out the first column of read_audit; the tab goes before every
            // printed column but the first.
            for (std::size_t i = 1; i < r.size(); ++i) {
                if (i > 1)
                    line += '\t';
                line += text_of(r[i]);
            }
            out.push_back(std::move(line));
        }
        return out;
    });
}

// Uses the real user id, not the effective one. An id without an account entry, as can happen in a
// container, is written as its number: 1000 gives "sistema:1000".
std::string operator_name() {
    const passwd* pw = getpwuid(getuid());
    return std::string("sistema:") + (pw ? pw->pw_name : std::to_string(getuid()));
}

long long undo_batch(const std::string& db, const std::string& batch,
                     const std::string& operator_name) {
    CallContext context;
    // `context` and the call below hold the address of `who`, so it must outlive both. A local is
    // enough because on_database runs the callable before it returns.
    Identity who{operator_name, Role::Admin, {}};
    context.who = &who;
    const AuditStamp stamp = audit_stamp(context, "objvenda-server undo");
    return on_database(db, [&](Connection& c) { return undo_any_batch(c, stamp, &who, batch); });
}

} // namespace objv::server::admin

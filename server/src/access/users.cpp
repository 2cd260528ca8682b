/*
 * Stores sign-in accounts in the database and reads them back with their branches. The functions
 * that write check and hash the password before they open a WriteTransaction. Checks against the
 * tables and the changes themselves then run inside it, and commit comes last, so a Refusal thrown
 * halfway never reaches it. Both readers go through read_users, which folds joined rows into one
 * record per user.
 */
#include "access/users.hpp"

#include "methods/args.hpp"
#include "methods/errors.hpp"
#include "access/passwords.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace objv::server {

namespace {

// The ranges are plain ASCII, so the locale has no say and an accented letter is refused. Each
// accepted character is one byte, which makes size() the length in characters. all_of is true for
// an empty string, hence the separate test.
bool valid_name(const std::string& name) {
    return !name.empty() && name.size() <= max_user_name &&
           std::all_of(name.begin(), name.end(), [](char ch) {
               return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
           });
}

// The limits apply to utf8_length, not to bytes: "ação1234" takes 10 bytes but has 8 characters,
// just enough.
void require_password(const std::string& password) {
    const std::size_t n = utf8_length(password);
    if (n < min_password || n > max_password)
        throw Refusal(
            fmt::format("A senha deve ter de {} a {} caracteres.", min_password, max_password));
}

// An UPDATE that matches no row is not an error in SQL; without this check a mistyped name would
// look like a success.
void require_user(Connection& c, const std::string& name) {
    if (c.fetch_count("SELECT COUNT(*) FROM USUARIO WHERE CDUSUARIO = :U",
                      Params().text("U", name)) == 0)
        throw Refusal(fmt::format("Usuário não cadastrado: {}.", name));
}

void end_sessions(Connection& c, const std::string& name) {
    c.execute("DELETE FROM SESSAOUSUARIO WHERE CDUSUARIO = :U", Params().text("U", name));
}

// `where` is pasted into the statement, so it must be fixed text that starts with a space; values
// belong in `p`. The LEFT JOIN keeps users without a branch, as one row with a null CDFILIAL.
std::vector<UserRecord> read_users(Connection& c, const std::string& where, const Params& p) {
    const wire::DataPacket rows = c.fetch_packet(
        "SELECT U.CDUSUARIO, U.CDPERFIL, U.IDATIVO, U.DSHASHSENHA, F.CDFILIAL FROM USUARIO U"
        " LEFT JOIN USUARIOFILIAL F ON F.CDUSUARIO = U.CDUSUARIO" +
            where + " ORDER BY U.CDUSUARIO, F.CDFILIAL",
        p,
        {{"CDUSUARIO", wire::FieldType::String, 30},
         {"CDPERFIL", wire::FieldType::String, 13},
         {"IDATIVO", wire::FieldType::String, 1},
         {"DSHASHSENHA", wire::FieldType::String, 128},
         {"CDFILIAL", wire::FieldType::String, 4}});
    std::vector<UserRecord> out;
    for (const wire::Row& r : rows.rows) {
        const auto& name = std::get<std::string>(r[0]);
        // ORDER BY keeps the rows of a user together, so comparing with the last record is enough.
        // Rows (ana, 0001), (ana, 0002), (bia, null) give ana two branches and bia none.
        if (out.empty() || out.back().name != name) {
            UserRecord u;
            u.name = name;
            // A stored profile that parse_role does not know becomes ReadOnly instead of stopping
            // the whole listing.
            u.role = parse_role(std::get<std::string>(r[1])).value_or(Role::ReadOnly);
            u.active = std::get<std::string>(r[2]) == "S";
            u.password_hash = std::get<std::string>(r[3]);
            out.push_back(std::move(u));
        }
        if (!wire::is_null(r[4]))
            out.back().branches.push_back(std::get<std::string>(r[4]));
    }
    return out;
}

} // namespace

void add_user(Connection& c, const std::string& name, Role role,
              const std::vector<std::string>& branches, const std::string& password) {
    if (!valid_name(name))
        throw Refusal("Nome de usuário inválido: use de 1 a 30 letras, dígitos, '.', '_' ou '-'.");
    require_password(password);
    const std::string hash = hash_password(password);
    WriteTransaction tx(c);
    if (c.fetch_count("SELECT COUNT(*) FROM USUARIO WHERE CDUSUARIO = :U",
                      Params().text("U", name)) > 0)
        throw Refusal(fmt::format("Usuário já cadastrado: {}.", name));
    // What role_name writes here is read back by parse_role in read_users; if the two stopped
    // matching, the user would come back as ReadOnly.
    c.execute("INSERT INTO USUARIO (CDUSUARIO, CDPERFIL, DSHASHSENHA, IDATIVO)"
              " VALUES (:U, :P, :H, 'S')",
              Params().text("U", name).text("P", std::string(role_name(role))).text("H", hash));
    for (const std::string& b : branches) {
        if (c.fetch_count("SELECT COUNT(*) FROM FILIAL WHERE CDFILIAL = :F",
                          Params().text("F", b)) == 0)
            throw Refusal(fmt::format("Filial não cadastrada: {}.", b));
        // A branch given twice is stored once: the second time the count is 1 and the insert is
        // skipped.
        if (c.fetch_count("SELECT COUNT(*) FROM USUARIOFILIAL WHERE CDUSUARIO = :U"
                          " AND CDFILIAL = :F",
                          Params().text("U", name).text("F", b)) == 0)
            c.execute("INSERT INTO USUARIOFILIAL (CDUSUARIO, CDFILIAL) VALUES (:U, :F)",
                      Params().text("U", name).text("F", b));
    }
    tx.commit();
}

// IDATIVO is left as it is, so a new password does not bring a disabled user back.
void set_password(Connection& c, const std::string& name, const std::string& password) {
    require_password(password);
    const std::string hash = hash_password(password);
    WriteTransaction tx(c);
    require_user(c, name);
    c.execute("UPDATE USUARIO SET DSHASHSENHA = :H WHERE CDUSUARIO = :U",
              Params().text("H", hash).text("U", name));
    end_sessions(c, name);
    tx.commit();
}

// The row and its branches stay, so the name remains taken for add_user and find_user still
// returns it; callers have to look at `active`.
void disable_user(Connection& c, const std::string& name) {
    WriteTransaction tx(c);
    require_user(c, name);
    c.execute("UPDATE USUARIO SET IDATIVO = 'N' WHERE CDUSUARIO = :U", Params().text("U", name));
    end_sessions(c, name);
    tx.commit();
}

std::optional<UserRecord> find_user(Connection& c, const std::string& name) {
    auto users = read_users(c, " WHERE U.CDUSUARIO = :U", Params().text("U", name));
    if (users.empty())
        return std::nullopt;
    return std::move(users.front());
}

std::vector<UserRecord> list_users(Connection& c) {
    return read_users(c, "", Params());
}

} // namespace objv::server

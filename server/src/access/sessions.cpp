/*
 * Keeps sessions as database rows found by the digest of their token. Opening one also sweeps out
 * expired rows; finding one checks the idle limit and the user's active flag, refreshes the last
 * use, and builds the Identity from the user's current role and branches, so changes to either
 * apply from the next call. Times are whole seconds from the injected clock, compared with values
 * that other servers may have written.
 */
#include "access/sessions.hpp"

#include "access/passwords.hpp"

namespace objv::server {

namespace {

// A session's last use is written at most this often: a call does not become a write.
constexpr long long touch_seconds = 60;

} // namespace

Sessions::Sessions(std::chrono::seconds idle, Clock clock)
    : idle_(idle), clock_(std::move(clock)) {}

long long Sessions::now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
}

std::string Sessions::open(Connection& c, const std::string& user) {
    std::string token = new_token();
    const long long t = now();
    // The sweep and the insert commit together, and the token is returned only once its row is
    // stored.
    WriteTransaction tx(c);
    // Sessions idle past their own limit go with each sign-in, so the table stays small.
    c.execute("DELETE FROM SESSAOUSUARIO WHERE NRULTACESSO + NRLIMITEOCIO < :T"
              " OR (NRLIMITEOCIO IS NULL AND NRULTACESSO < :T_ANTIGA)",
              Params().integer("T", t).integer("T_ANTIGA", t - longest_idle.count()));
    c.execute(
        "INSERT INTO SESSAOUSUARIO (CDSESSAO, CDUSUARIO, NRCRIACAO, NRULTACESSO, NRLIMITEOCIO)"
        " VALUES (:H, :U, :T1, :T2, :LIMITE)",
        Params()
            .text("H", token_digest(token))
            .text("U", user)
            .integer("T1", t)
            .integer("T2", t)
            .integer("LIMITE", idle_.count()));
    tx.commit();
    return token;
}

std::optional<Identity> Sessions::find(Connection& c, std::string_view token) {
    if (token.empty())
        return std::nullopt;
    const std::string digest = token_digest(token);
    // The join gives one row per branch, with the session and user columns repeated. The left join
    // keeps a user without branches, as a single row with a null CDFILIAL. The code below reads
    // columns by position, so the select list and the field list must change together.
    const wire::DataPacket rows =
        c.fetch_packet("SELECT S.NRULTACESSO, U.CDUSUARIO, U.CDPERFIL, U.IDATIVO, F.CDFILIAL,"
                       " S.NRLIMITEOCIO"
                       " FROM SESSAOUSUARIO S JOIN USUARIO U ON U.CDUSUARIO = S.CDUSUARIO"
                       " LEFT JOIN USUARIOFILIAL F ON F.CDUSUARIO = U.CDUSUARIO"
                       " WHERE S.CDSESSAO = :H ORDER BY F.CDFILIAL",
                       Params().text("H", digest),
                       {{"NRULTACESSO", wire::FieldType::Integer, 0},
                        {"CDUSUARIO", wire::FieldType::String, 30},
                        {"CDPERFIL", wire::FieldType::String, 13},
                        {"IDATIVO", wire::FieldType::String, 1},
                        {"CDFILIAL", wire::FieldType::String, 4},
                        {"NRLIMITEOCIO", wire::FieldType::Integer, 0}});
    if (rows.rows.empty())
        return std::nullopt;
    const wire::Row& first = rows.rows.front();
    const long long last = std::get<std::int64_t>(first[0]);
    const long long limit =
        wire::is_null(first[5]) ? idle_.count() : std::get<std::int64_t>(first[5]);
    const long long t = now();
    // Comes before the refresh, or an expired session would be revived by the call that finds it.
    // With a limit of 1800 and a last use at 1000, a call at 2800 still passes and one at 2801
    // does not, the same boundary as the sweep in open.
    if (t - last > limit || std::get<std::string>(first[3]) != "S") {
        close(c, token);
        return std::nullopt;
    }
    // The stored time can lag: after a write at 1000, a call at 1059 leaves it alone and one at
    // 1060 updates it. Idle time is measured from the stored value.
    if (t - last >= touch_seconds) {
        WriteTransaction tx(c);
        c.execute("UPDATE SESSAOUSUARIO SET NRULTACESSO = :T WHERE CDSESSAO = :H",
                  Params().integer("T", t).text("H", digest));
        tx.commit();
    }
    Identity who;
    who.user = std::get<std::string>(first[1]);
    // A role name that parse_role does not know becomes ReadOnly, so bad data takes rights away
    // and never adds them.
    who.role = parse_role(std::get<std::string>(first[2])).value_or(Role::ReadOnly);
    for (const wire::Row& r : rows.rows)
        if (!wire::is_null(r[4]))
            who.branches.push_back(std::get<std::string>(r[4]));
    return who;
}

// Deleting by digest matches no row for an unknown token, which is not an error. It opens its own
// transaction, and find calls it before starting one.
void Sessions::close(Connection& c, std::string_view token) {
    WriteTransaction tx(c);
    c.execute("DELETE FROM SESSAOUSUARIO WHERE CDSESSAO = :H",
              Params().text("H", token_digest(token)));
    tx.commit();
}

} // namespace objv::server

#include "firebird_statement.hpp"

#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

namespace objv::host::detail {

namespace {

// The most bytes one character takes in a character set, by its number; 0 when unknown.
int bytes_per_character(short charset) {
    switch (charset) {
    case 0: // NONE
    case 1: // OCTETS
    case 2: // ASCII
        return 1;
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    default:
        return 0;
    }
}

std::size_t utf8_characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

bool is_firebird(soci::session& session) {
    return session.get_backend_name() == "firebird";
}

void allow_null_inputs(soci::statement& st) {
    // The backend's type has no exported typeinfo: dynamic_cast cannot be used.
    auto* backend = static_cast<soci::firebird_statement_backend*>(st.get_backend());
    XSQLDA* inputs = backend->sqlda2p_;
    if (!inputs)
        return;
    for (short i = 0; i < inputs->sqld; ++i)
        inputs->sqlvar[i].sqltype |= 1;
}

std::optional<TooLong> first_too_long(soci::statement& st,
                                      const std::vector<std::optional<std::string>>& values) {
    auto* backend = static_cast<soci::firebird_statement_backend*>(st.get_backend());
    const XSQLDA* inputs = backend->sqlda2p_;
    if (!inputs)
        return std::nullopt;
    for (short i = 0; i < inputs->sqld && static_cast<std::size_t>(i) < values.size(); ++i) {
        const XSQLVAR& var = inputs->sqlvar[i];
        const int type = var.sqltype & ~1;
        const auto& value = values[static_cast<std::size_t>(i)];
        if (!value || (type != SQL_TEXT && type != SQL_VARYING))
            continue;
        // For texts the subtype is the character set.
        const int per_character = bytes_per_character(var.sqlsubtype);
        if (per_character == 0)
            continue;
        const int characters = var.sqllen / per_character;
        if (utf8_characters(*value) > static_cast<std::size_t>(characters))
            return TooLong{static_cast<std::size_t>(i), characters};
    }
    return std::nullopt;
}

} // namespace objv::host::detail

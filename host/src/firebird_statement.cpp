#include "firebird_statement.hpp"

#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

namespace objv::host::detail {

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

} // namespace objv::host::detail

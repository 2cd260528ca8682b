// Runs a statement that returns nothing, for test set-up. Through soci::statement rather than
// `session << text`, whose temporaries need type information the SOCI package does not export
// (a link error under the undefined-behaviour sanitizer).
#pragma once

#include <soci/soci.h>

#include <string>

namespace objv::host::testing {

inline void exec_sql(soci::session& sql, const std::string& text) {
    soci::statement st(sql);
    st.alloc();
    st.prepare(text);
    st.define_and_bind();
    st.execute(true);
}

} // namespace objv::host::testing

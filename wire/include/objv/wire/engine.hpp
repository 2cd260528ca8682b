// The databases the application server stores on. Apart from the dialects of the screens'
// lookup texts (dialect.hpp): a shell on an engine runs the texts of a dialect that suits it.
#pragma once

namespace objv::wire {

enum class EngineKind { SQLite, PostgreSQL, Firebird };

} // namespace objv::wire

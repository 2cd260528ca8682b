// The dialects of the host's query texts: each lookup carries a text for each dialect a shell may
// be configured with. The database engines themselves are EngineKind (engine.hpp).
#pragma once

namespace objv::wire {

enum class Dialect { SQLite, PostgreSQL, Oracle, MSSQL, InterBase };

} // namespace objv::wire

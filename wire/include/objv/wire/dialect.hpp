// The database dialects, one enum for the whole system: the application server stores on SQLite
// and PostgreSQL; the host's queries carry a text for each dialect a shell may be configured with.
#pragma once

namespace objv::wire {

enum class Dialect { SQLite, PostgreSQL, Oracle, MSSQL, InterBase };

} // namespace objv::wire

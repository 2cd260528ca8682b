// Where the command lines of objvenda-server take their database from without showing its
// password to everyone: the list of processes shows every argument to every local user.
//
// A password stays out of the arguments in any of these ways: the whole URL in the environment
// variable OBJV_DB (a process's environment is its user's only), the password alone in a file
// named by --db-password-file, or PostgreSQL's own PGPASSWORD and password file (~/.pgpass,
// PGPASSFILE), which libpq reads when the URL has no password. A password in --db still works,
// with a warning.
#pragma once

#include <string>

namespace objv::server {

inline constexpr const char* database_variable = "OBJV_DB";

// `given` (the --db of a command) when not empty, else the value of OBJV_DB (empty when unset).
std::string database_from_environment(const std::string& given);

// The warning for a --db value that carries a password; "" when it carries none.
std::string password_on_command_line_warning(const std::string& given);

// `url` with the password held by the first line of `file`: a postgresql:// URL takes it as its
// password parameter, a firebird:// URL after its user. Throws std::runtime_error, with a
// message for the operator, for a file that cannot be read or is empty, a URL that has a
// password already, or one of another kind.
std::string with_password_from_file(const std::string& url, const std::string& file);

} // namespace objv::server

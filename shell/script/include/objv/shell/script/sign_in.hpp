// "config user NAME": signing the script in to a server that requires it.
#pragma once

#include <string>

namespace objv::shell::script {

// Signs in as `user` with the password in OBJV_PASSWORD, or in the file named by
// OBJV_PASSWORD_FILE (its first line), and signs in again the same way when the session expires
// during the script. Throws Failure with the server's or the shell's text.
void sign_in_as(const std::string& user);

} // namespace objv::shell::script

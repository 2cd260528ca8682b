/*
 * Signs in to the server as a given user with a password taken from the environment, and leaves
 * behind a callback that can answer later sign-in requests without a person.
 */
#include "objv/shell/script/sign_in.hpp"

#include "objv/shell/script/failure.hpp"

#include "objv/host/sign_in.hpp"
#include "objv/wire/sign_in.hpp"

#include <cstdlib>
#include <fstream>

namespace objv::shell::script {

namespace {

// A non-empty OBJV_PASSWORD wins over the file, of which only the first line is read.
std::string password_from_environment() {
    if (const char* p = std::getenv("OBJV_PASSWORD"); p && *p)
        return p;
    const char* file = std::getenv("OBJV_PASSWORD_FILE");
    if (!file || !*file)
        throw Failure("config user: defina OBJV_PASSWORD ou OBJV_PASSWORD_FILE com a senha");
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        throw Failure(std::string("config user: não foi possível ler a senha de ") + file);
    // getline removes the line feed but leaves the carriage return of a Windows line ending, which
    // would become part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

void sign_in_as(const std::string& user) {
    host::Credentials credentials{user, password_from_environment()};
    auto& s = host::server_sign_in();
    if (const std::string refused = s.sign_in(credentials); !refused.empty())
        throw Failure("config user: " + refused);
    // Only an expired session is answered again: a refused password would be refused forever.
    s.ask = [credentials](const std::string& reason) -> std::optional<host::Credentials> {
        if (reason == wire::session_invalid_message)
            return credentials;
        return std::nullopt;
    };
}

} // namespace objv::shell::script

// Users of a server with sign-in, and their branches (USUARIO, USUARIOFILIAL).
#pragma once

#include "storage/connection.hpp"
#include "methods/identity.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace objv::server {

// The longest user name, and the shortest and longest password, in characters. Sign-in refuses
// anything longer at the door: no stored name or password can be.
inline constexpr std::size_t max_user_name = 30;
inline constexpr std::size_t min_password = 8;
inline constexpr std::size_t max_password = 256;

struct UserRecord {
    std::string name;
    Role role = Role::ReadOnly;
    bool active = true;
    std::vector<std::string> branches;
    std::string password_hash;
};

// Throws Refusal: a name already taken or not of 1 to 30 letters, digits, '.', '_' or '-'; an
// unknown branch; a password of fewer than min_password or more than max_password characters.
void add_user(Connection& c, const std::string& name, Role role,
              const std::vector<std::string>& branches, const std::string& password);
// A new password ends the user's sessions. Throws Refusal for an unknown user or a password
// that add_user refuses.
void set_password(Connection& c, const std::string& name, const std::string& password);
// The user can no longer sign in, and its sessions end. Throws Refusal for an unknown user.
void disable_user(Connection& c, const std::string& name);

std::optional<UserRecord> find_user(Connection& c, const std::string& name);
std::vector<UserRecord> list_users(Connection& c);

} // namespace objv::server

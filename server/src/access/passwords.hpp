// Password hashes (Argon2id) and session tokens, with libsodium.
//
// Each hash or verification takes about 64 MiB and 70 ms at the interactive limits, so at most
// a few run at once (the rest wait their turn): a burst of sign-ins cannot take the memory.
#pragma once

#include <string>
#include <string_view>

namespace objv::server {

// Throws std::runtime_error when libsodium cannot start. Idempotent.
void init_crypto();

// "$argon2id$..." for the password.
std::string hash_password(std::string_view password);
// Constant-time check of a password against a stored hash; false for a malformed hash.
bool verify_password(std::string_view password, const std::string& hash);
// Spends the time of a verification without a stored hash, so that an unknown user answers as
// slowly as a wrong password.
void verify_nothing(std::string_view password);

// 256 random bits, URL-safe base64 without padding.
std::string new_token();
// The hex BLAKE2b-256 digest of a token: the only form in which a token is stored.
std::string token_digest(std::string_view token);

} // namespace objv::server

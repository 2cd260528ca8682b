/*
 * Wraps libsodium for slow password hashes and for random session tokens with their digests.
 * Password work passes through a shared semaphore that bounds how many hashes run at once, while
 * token work is cheap and does not wait. Each public function starts the library itself, directly
 * or through another, so no call order is needed.
 */
#include "access/passwords.hpp"

#include <sodium.h>

#include <array>
#include <semaphore>
#include <stdexcept>

namespace objv::server {

namespace {

// Four at once: 256 MiB at most, and a sign-in burst still uses several cores.
std::counting_semaphore<4>& hash_slots() {
    static std::counting_semaphore<4> slots(4);
    return slots;
}

// Holds one slot for its scope, so the slot is given back when hashing throws; a copy would
// release it twice.
struct Slot {
    Slot() { hash_slots().acquire(); }
    ~Slot() { hash_slots().release(); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};

// Made once, on first use. It takes a slot of its own, so it must be called while the caller holds
// none: threads holding all four slots and each waiting for another would never finish.
const std::string& dummy_hash() {
    static const std::string h = hash_password("objvenda: nenhum usuário");
    return h;
}

} // namespace

void init_crypto() {
    // The result is kept, so a failed start is not retried and every later call throws again.
    static const int started = sodium_init();
    if (started < 0)
        throw std::runtime_error("Não foi possível iniciar a biblioteca de criptografia");
}

std::string hash_password(std::string_view password) {
    init_crypto();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    Slot slot;
    if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Memória insuficiente para calcular o hash da senha");
    // Each hash has its own random salt and carries its parameters, so two hashes of one password
    // differ and must be compared through verify_password.
    return std::string(out.data());
}

bool verify_password(std::string_view password, const std::string& hash) {
    init_crypto();
    Slot slot;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verify_nothing(std::string_view password) {
    verify_password(password, dummy_hash());
}

std::string new_token() {
    init_crypto();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // 32 bytes become 43 characters, plus the terminating null.
    std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)>
        text{};
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bytes.data(), bytes.size());
    return std::string(text.data());
}

std::string token_digest(std::string_view token) {
    init_crypto();
    std::array<unsigned char, 32> digest{};
    // No key is used, so every server computes the same digest and can find the session by it.
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return std::string(hex.data());
}

} // namespace objv::server

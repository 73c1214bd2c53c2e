/*
 * Hashes and checks passwords through libsodium, starting the library on each call, because either
 * function may be the first to use it.
 */
#include "server/password.h"

#include <sodium.h>

#include <stdexcept>

namespace orvex::server {

namespace {

void StartSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

}  // namespace

std::string HashPassword(const std::string& password, const HashCost& cost) {
    StartSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations,
                              static_cast<size_t>(cost.memoryBytes),
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    StartSodium();
    // A hash and its terminating zero must fit crypto_pwhash_STRBYTES, so longer text counts as a
    // mismatch before libsodium reads it.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace orvex::server

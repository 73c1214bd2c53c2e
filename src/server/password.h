#pragma once
// Password hashes: argon2id through libsodium. The hash text carries its own
// cost, so a server with a new cost still checks the old hashes.

#include <cstdint>
#include <string>

namespace orvex::server {

struct HashCost {
    uint64_t operations = 2;  // libsodium's interactive limits
    uint64_t memoryBytes = 64ull << 20;
};

// Throws std::runtime_error when libsodium cannot start or runs out of memory.
std::string HashPassword(const std::string& password, const HashCost& cost);
bool VerifyPassword(const std::string& hash, const std::string& password);

}  // namespace orvex::server

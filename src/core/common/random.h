#pragma once
// Randomness comes through this interface so that tests are deterministic.

#include <cstdint>

namespace orvex::core {

class Random {
public:
    virtual ~Random() = default;
    // A value in [0, 1), as the classic Rnd gives.
    virtual float Rnd() = 0;
};

// A small seeded generator (xorshift32); the program seeds it from the clock,
// tests from a constant.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(uint32_t seed = 0x2545F491u) : state_(seed ? seed : 1u) {}
    float Rnd() override {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t state_;
};

}  // namespace orvex::core

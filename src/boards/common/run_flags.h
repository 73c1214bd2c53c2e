#pragma once
// The two run flags of a board's loop, always set and cleared together.

#include <cstdint>

namespace orvex::boards {

struct RunFlags {
    int32_t Loop = 0;
    int32_t Companion = 0;

    bool Running() const { return Loop != 0; }
    void Start() { Loop = Companion = 1; }
    void Stop() { Loop = Companion = 0; }
};

}  // namespace orvex::boards

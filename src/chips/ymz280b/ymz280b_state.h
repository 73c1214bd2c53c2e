#pragma once
// The YMZ280B's register file beside its channels. The channels' own
// registers (pitch, addresses, key, level, pan, mode, loop) live in the
// sample channels' play state and the decoders' signal and step with the
// sample tables. The visit walks the chip's fields: cells 0-7 are the
// channels' Tune (each stored after its channel's decoder values in the
// saved block), cells 8-12 the block's closing fields in order.

#include <array>
#include <cstdint>

#include "core/common/state_visit.h"

namespace orvex::chips {

struct YMZ280BSound {
    std::array<int32_t, 8> Tune{};
    int32_t Status = 0;
    int32_t IRQMask = 0;
    int32_t CurrentReg = 0;
    int32_t Address = 0;
    int32_t KeyOnEnable = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        core::VisitEach(v, 0, "Tune", Tune);
        v(8, "Status", Status);
        v(9, "IRQMask", IRQMask);
        v(10, "CurrentReg", CurrentReg);
        v(11, "Address", Address);
        v(12, "KeyOnEnable", KeyOnEnable);
    }
};

inline constexpr int32_t kYMZ280BCellCount = 13;
static_assert(core::CheckedCells<YMZ280BSound>() == kYMZ280BCellCount);

}  // namespace orvex::chips

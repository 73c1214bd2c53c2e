#pragma once
// The sound side's saved fields that no model of this program keeps: the
// decoder slots beyond the one decoder each chip has, the OKI's last
// differences, and bank starts beyond the loaded sound ROMs' banks.

#include <array>
#include <cstdint>

namespace orvex::savestate {

struct DecoderSlots {
    std::array<int16_t, 2> OKILastDifference{};
    // Slot 0 of each is the decoder's own; entries 1-3 are carried.
    std::array<int16_t, 4> OKISignal{};
    std::array<int16_t, 4> OKIStepIndex{};
    std::array<int16_t, 4> OKIStepSize{};
    std::array<int32_t, 4> OKIBankStarts{};
    std::array<int32_t, 4> NECOutput{};
    std::array<int32_t, 4> NECSample{};
    std::array<int32_t, 4> NECState{};
};

}  // namespace orvex::savestate

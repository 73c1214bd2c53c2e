#include "chips/descrambler/rom_descrambler.h"

#include <algorithm>
#include <vector>

#include "core/common/status_log.h"

namespace orvex::chips {

bool DescrambleROM(std::span<uint8_t> romSpace, int64_t lastIndex, core::MessageLog& log) {
    constexpr int64_t kBank = 0x10000;
    if (lastIndex < 0 || lastIndex >= static_cast<int64_t>(romSpace.size()) ||
        romSpace.size() < static_cast<size_t>(kBank)) {
        return false;
    }
    const auto length = static_cast<size_t>(lastIndex + 1);
    std::vector<uint8_t> work(length, 0);
    for (size_t i = 0; i < length; ++i) {
        const size_t target = PermuteAddress(static_cast<uint32_t>(i));
        if (target < length) work[target] = PermuteData(romSpace[i]);
    }
    if (lastIndex < kBank - 1) {
        std::fill_n(romSpace.begin(), kBank, uint8_t{0});
        std::copy(work.begin(), work.end(),
                  romSpace.begin() + (kBank - static_cast<int64_t>(length)));
    } else {
        std::copy(work.begin(), work.end(), romSpace.begin());
    }
    log.OutMSG(core::StatusLine(core::LogLevel::Success, "ROM Descrambled"), 0);
    return true;
}

}  // namespace orvex::chips

#include "chips/descrambler/rom_descrambler.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/common/status_log.h"

namespace orvex::chips {

namespace {

template <typename T, typename F>
constexpr std::array<T, 256> ByteTable(F f) {
    std::array<T, 256> table{};
    for (uint32_t v = 0; v < 256; ++v) table[v] = static_cast<T>(f(v));
    return table;
}

}  // namespace

bool DescrambleROM(std::span<uint8_t> romSpace, int64_t lastIndex, core::MessageLog& log) {
    constexpr int64_t kBank = 0x10000;
    if (lastIndex < 0 || lastIndex >= static_cast<int64_t>(romSpace.size()) ||
        romSpace.size() < static_cast<size_t>(kBank)) {
        return false;
    }
    const auto length = static_cast<size_t>(lastIndex + 1);
    std::vector<uint8_t> work(length, 0);
    // The exchange works line by line, so a position's target is the low
    // byte's and the high byte's targets joined: three small tables in place
    // of 24 bit tests for each of up to 512 KB.
    static constexpr std::array<uint32_t, 256> kLow =
        ByteTable<uint32_t>([](uint32_t v) { return PermuteAddress(v); });
    static constexpr std::array<uint32_t, 256> kHigh =
        ByteTable<uint32_t>([](uint32_t v) { return PermuteAddress(v << 8); });
    static constexpr std::array<uint8_t, 256> kData =
        ByteTable<uint8_t>([](uint32_t v) { return PermuteData(static_cast<uint8_t>(v)); });
    const uint8_t* raw = romSpace.data();
    uint8_t* out = work.data();
    for (size_t i = 0; i < length; ++i) {
        const size_t target = (i & ~size_t{0xFFFF}) | kLow[i & 0xFF] | kHigh[(i >> 8) & 0xFF];
        if (target < length) out[target] = kData[raw[i]];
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

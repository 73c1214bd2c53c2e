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
    constexpr size_t kBank = 0x10000;
    if (lastIndex < 0 || lastIndex >= static_cast<int64_t>(romSpace.size()) ||
        romSpace.size() < kBank) {
        return false;
    }
    const auto length = static_cast<size_t>(lastIndex + 1);
    // The exchange works line by line, so a position's target is the low
    // byte's and the high byte's targets joined: three small tables in place
    // of 24 bit tests for each of up to 512 KB.
    static constexpr std::array<uint32_t, 256> kLow =
        ByteTable<uint32_t>([](uint32_t v) { return PermuteAddress(v); });
    static constexpr std::array<uint32_t, 256> kHigh =
        ByteTable<uint32_t>([](uint32_t v) { return PermuteAddress(v << 8); });
    static constexpr std::array<uint8_t, 256> kData =
        ByteTable<uint8_t>([](uint32_t v) { return PermuteData(static_cast<uint8_t>(v)); });
    static_assert(kData[0] == 0);
    // An address never leaves its 64 KB bank, so the banks go through one
    // bank's scratch in turn. A bank the image fills only in part is
    // exchanged whole with zeros after the image's end: a zero exchanges to
    // zero, so positions from beyond the end add nothing, and only targets
    // inside the image are kept.
    std::vector<uint8_t> out(kBank);
    std::vector<uint8_t> padded;
    for (size_t base = 0; base < length; base += kBank) {
        const size_t n = std::min(length - base, kBank);
        const uint8_t* raw = romSpace.data() + base;
        if (n < kBank) {
            padded.assign(kBank, 0);
            std::copy_n(raw, n, padded.begin());
            raw = padded.data();
        }
        // Every position of the bank is written (the address lines are only
        // exchanged). Eight positions a step: the step's own test is then paid once for
        // eight, which is most of the cost where every branch is counted
        // (the fuzz builds).
        uint8_t* o = out.data();
        const uint8_t* data = kData.data();
        for (size_t line = 0; line < 256; ++line) {
            const uint32_t row = kHigh[line];
            const uint8_t* in = raw + line * 256;
            for (size_t k = 0; k < 256; k += 8) {
                const uint32_t* l = kLow.data() + k;
                const uint8_t* d = in + k;
                o[row | l[0]] = data[d[0]];
                o[row | l[1]] = data[d[1]];
                o[row | l[2]] = data[d[2]];
                o[row | l[3]] = data[d[3]];
                o[row | l[4]] = data[d[4]];
                o[row | l[5]] = data[d[5]];
                o[row | l[6]] = data[d[6]];
                o[row | l[7]] = data[d[7]];
            }
        }
        if (length < kBank) {
            std::fill_n(romSpace.begin(), kBank, uint8_t{0});
            std::copy_n(out.begin(), n, romSpace.begin() + static_cast<ptrdiff_t>(kBank - length));
        } else {
            std::copy_n(out.begin(), n, romSpace.begin() + static_cast<ptrdiff_t>(base));
        }
    }
    log.OutMSG(core::StatusLine(core::LogLevel::Success, "ROM Descrambled"), 0);
    return true;
}

}  // namespace orvex::chips

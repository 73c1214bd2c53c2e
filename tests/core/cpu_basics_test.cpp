// The flag helpers both processor families build their condition bytes on.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/common/cpu_basics.h"

namespace orvex::core {
namespace {

TEST(SplitFlags, EachCellTakesItsOwnBitFromTheTopDown) {
    std::array<int32_t, 8> c{};
    for (int32_t cc : {0x00, 0xFF, 0xA5, 0x5A, 0x80, 0x01}) {
        SplitFlags(cc, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(c[i], cc & (0x80 >> i)) << cc << " cell " << i;
    }
    // Six cells cover bits 5-0; bits 7 and 6 fall away.
    int32_t h = 0, i = 0, n = 0, z = 0, v = 0, carry = 0;
    SplitFlags(0xFF, h, i, n, z, v, carry);
    EXPECT_EQ(h + i + n + z + v + carry, 0x3F);
    EXPECT_EQ(h, ConditionFlag::H);
    EXPECT_EQ(carry, ConditionFlag::C);
}

}  // namespace
}  // namespace orvex::core

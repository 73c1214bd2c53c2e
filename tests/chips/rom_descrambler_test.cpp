/*
 * Checks the exchange of address and data lines that descrambles a ROM image, first bit by bit and
 * then on whole images. The image tests fill the ROM space with a known pattern, call
 * DescrambleROM with the index of the image's last byte, and read the result from the same buffer.
 * The final test builds its model from the permutation functions, so it relies on the tables
 * checked first.
 */
#include "chips/descrambler/rom_descrambler.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/common/memory_images.h"
#include "core/common/status_log.h"

namespace orvex::chips {
namespace {

TEST(Descrambler, PermutationTables) {
    struct Case {
        uint32_t in, out;
    };
    const Case addresses[] = {
        {0x0001, 0x0800}, {0x0002, 0x1000}, {0x0004, 0x0001}, {0x0008, 0x0004},
        {0x0010, 0x0008}, {0x0020, 0x0020}, {0x0040, 0x0080}, {0x0080, 0x0200},
        {0x0100, 0x0100}, {0x0200, 0x0040}, {0x0400, 0x0002}, {0x0800, 0x0010},
        {0x1000, 0x0400}, {0xE000, 0xE000}, {0xFFFF, 0xFFFF}, {0x30001, 0x30800},
    };
    for (const Case& c : addresses) EXPECT_EQ(PermuteAddress(c.in), c.out) << std::hex << c.in;
    const Case data[] = {{0x01, 0x02}, {0x02, 0x08}, {0x04, 0x20}, {0x08, 0x40}, {0x10, 0x10},
                         {0x20, 0x04}, {0x40, 0x01}, {0x80, 0x80}, {0xFF, 0xFF}, {0x00, 0x00}};
    for (const Case& c : data) {
        EXPECT_EQ(PermuteData(static_cast<uint8_t>(c.in)), c.out) << std::hex << c.in;
    }
}

struct DescrambleTest : ::testing::Test {
    core::TechType tech = core::TechType::Scorpion1;
    core::MessageLog log{tech};
    // The 0xEE filler makes a byte the call should not touch recognisable afterwards.
    std::vector<uint8_t> rom = std::vector<uint8_t>(core::kROMSpaceSize, 0xEE);
};

TEST_F(DescrambleTest, SmallImageEndsAtTopOfBank) {
    for (size_t i = 0; i < 0x8000; ++i) rom[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(DescrambleROM(rom, 0x7FFF, log));
    EXPECT_EQ(rom[0x0000], 0);
    EXPECT_EQ(rom[0x7FFF], 0);
    EXPECT_EQ(rom[0x8000], PermuteData(0));
    for (uint32_t raw : {1u, 0x123u, 0x7FFFu}) {
        // For raw address 1 the byte is 7, whose bits 0, 1 and 2 go to bits 1, 3 and 5, so 0x2A is
        // expected at 0x8800.
        const uint8_t expected = PermuteData(static_cast<uint8_t>(raw * 7));
        EXPECT_EQ(rom[0x8000 + PermuteAddress(raw)], expected);
    }
    EXPECT_EQ(log.OutPutList().back(), "SUCCESS: \tROM Descrambled");
}

TEST_F(DescrambleTest, LargeImageInPlaceBankByBank) {
    // Adding the bank number keeps the banks apart: offset 1 holds 13 in bank 0 but 14 in bank 1,
    // so a mixed-up bank fails.
    auto raw = [](size_t i) { return static_cast<uint8_t>(i * 13 + (i >> 16)); };
    for (size_t i = 0; i < 0x20000; ++i) rom[i] = raw(i);
    ASSERT_TRUE(DescrambleROM(rom, 0x1FFFF, log));
    EXPECT_EQ(rom[0x10800], PermuteData(raw(0x10001)));
    EXPECT_EQ(rom[0x00800], PermuteData(raw(0x00001)));
    EXPECT_EQ(rom[0x1FFFF], PermuteData(raw(0x1FFFF)));
    EXPECT_EQ(rom[0x20000], 0xEE);
}

TEST_F(DescrambleTest, TinyImageDropsPositionsOutsideAndBadLengthsFail) {
    rom[0x0002] = 0x01;  // address bit 1 maps to bit 12, outside a 4 KB image
    // Address bit 2 and data bit 6 both map to bit 0, so this byte ends as 0x01 at offset 1.
    rom[0x0004] = 0x40;
    ASSERT_TRUE(DescrambleROM(rom, 0x0FFF, log));
    EXPECT_EQ(rom[0xF000 + 0x0001], 0x01);
    // The argument is a last index, so the buffer's size is already one too far.
    EXPECT_FALSE(DescrambleROM(rom, static_cast<int64_t>(rom.size()), log));
    EXPECT_FALSE(DescrambleROM(rom, -1, log));
}

// Every length, whole banks or not, against the exchange done the plain
// way: each position's byte, data lines exchanged, to its exchanged address
// when that lies inside the image; the rest of the image zero, and an image
// under a bank at the bank's top.
TEST_F(DescrambleTest, MatchesThePlainExchangeForEveryShapeOfImage) {
    for (const size_t length : {size_t{0x1000}, size_t{0x8001}, size_t{0x10000}, size_t{0x18000},
                                size_t{0x2FFFF}, core::kROMSpaceSize}) {
        for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
        // Starting from a copy of the input means bytes beyond the image must come back unchanged.
        std::vector<uint8_t> expected = rom;
        std::vector<uint8_t> plain(length, 0);
        for (size_t i = 0; i < length; ++i)
            if (const size_t target = PermuteAddress(static_cast<uint32_t>(i)); target < length)
                plain[target] = PermuteData(rom[i]);
        const size_t at = length < 0x10000 ? 0x10000 - length : 0;
        if (length < 0x10000) std::fill_n(expected.begin(), 0x10000, uint8_t{0});
        std::copy(plain.begin(), plain.end(), expected.begin() + static_cast<ptrdiff_t>(at));
        ASSERT_TRUE(DescrambleROM(rom, static_cast<int64_t>(length) - 1, log));
        EXPECT_EQ(rom, expected) << std::hex << length;
    }
}

}  // namespace
}  // namespace orvex::chips

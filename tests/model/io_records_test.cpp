/*
 * Checks the tables that keep one element per input or output number and profile, numbered as
 * number times 16 plus profile, together with the strobe and bit set-up of the switches and the
 * MPU4 frame length in cycles.
 */
#include "machine/io_records.h"

#include <gtest/gtest.h>

#include <memory>

#include "boards/mpu4/mpu4_options.h"

namespace orvex::machine {
namespace {

TEST(SwitchMatrix, ElementsAreSwitchTimesSixteenPlusProfile) {
    auto matrix = std::make_unique<SwitchMatrix>();
    // 3 * 16 + 5 is 53, and 63 * 16 + 15 is 1023.
    EXPECT_EQ(SwitchMatrix::Element(3, 5), 53);
    EXPECT_EQ(SwitchMatrix::Element(63, 15), 1023);
    matrix->At(3, 5).State = 1;
    EXPECT_EQ(matrix->Elements[53].State, 1);
    for (int32_t p = 0; p < kProfileCount; ++p) {
        if (p != 5) {
            EXPECT_EQ(matrix->At(3, p).State, 0) << p;
        }
    }
    EXPECT_EQ(matrix->Find(3, 5), &matrix->Elements[53]);
    // Number and profile are checked apart: {0, 16} would compute to element 16, which belongs to
    // switch 1.
    for (auto [s, p] : {std::pair{64, 0}, {-1, 0}, {0, 16}, {0, -1}})
        EXPECT_EQ(matrix->Find(s, p), nullptr) << s << "," << p;
}

TEST(SwitchMatrix, StrobesAndBitsAreSetForOneProfile) {
    auto matrix = std::make_unique<SwitchMatrix>();
    matrix->SetStrobesAndBits(2);
    EXPECT_EQ(matrix->At(0, 2).Strobe, 0);
    // 23 is 2 * 8 + 7, hence strobe 2 and bit 7.
    EXPECT_EQ(matrix->At(23, 2).Strobe, 2);
    EXPECT_EQ(matrix->At(23, 2).Bit, 7);
    EXPECT_EQ(matrix->At(kFirstDipSwitch + 15, 2).Strobe, 7);
    EXPECT_EQ(matrix->At(23, 3).Strobe, 0);  // other profiles untouched
    matrix->SetStrobesAndBits(16);           // out of range: nothing happens
}

TEST(MeterTables, ShareTheElementNumbering) {
    auto meters = std::make_unique<MeterTable>();
    auto coins = std::make_unique<SolenoidTable>();
    meters->At(15, 1).MeterValue = 9;
    coins->At(8, 0).CoinsPaid = 4;
    EXPECT_EQ(meters->Elements[241].MeterValue, 9);
    EXPECT_EQ(coins->Elements[128].CoinsPaid, 4);
    EXPECT_EQ(meters->Find(16, 0), nullptr);
}

TEST(MPU4Options, CyclesPerFrameFollowTheFrameRate) {
    // 1720000 cycles are divided by the rate and cut to a whole number: 24 gives 71666. A rate of
    // 0 counts as 60, and -5 and 2000000 both end at the floor of 100.
    struct Case {
        int32_t fps;
        int32_t cycles;
    };
    // A slow rate runs the clock over the rate, however long; a frame is
    // never shorter than 100 cycles.
    for (const Case c : {Case{0, 28666}, Case{60, 28666}, Case{24, 71666}, Case{50, 34400},
                         Case{7, 245714}, Case{1, 1720000}, Case{-5, 100}, Case{2000000, 100}})
        EXPECT_EQ(mpu4::MPU4CyclesPerFrame(c.fps), c.cycles) << c.fps;
}

}  // namespace
}  // namespace orvex::machine

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/ay8910/ay8910_state.h"
#include "chips/okim6376/oki_state.h"
#include "chips/upd7759/nec_state.h"
#include "chips/ym2413/ym2413_state.h"
#include "chips/ymz280b/ymz280b_state.h"

namespace orvex::chips {
namespace {

// The block heads interleave values kept outside the chips; their visits
// must still give consecutive cells with each name where the block has it.
TEST(SoundChipState, BlockHeadsInterleaveTheOutsideValues) {
    OKISound oki;
    int32_t alternate = 1, bankCount = 2;
    std::vector<std::string> names;
    int32_t next = 0;
    VisitOKIBlockHead(oki, alternate, bankCount, [&](int32_t cell, std::string_view name, auto&) {
        EXPECT_EQ(cell, next++);
        names.emplace_back(name);
    });
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names[0], "OKIAlternateBankswitch");
    EXPECT_EQ(names[19], "NARTimer");
    EXPECT_EQ(names[20], "OKIBankCount");
    EXPECT_EQ(names[33], "MainVol");

    NECSound nec;
    int32_t serial = 0, upper = 32767, lower = -32768;
    names.clear();
    next = 0;
    VisitNECBlockHead(nec, serial, upper, lower, [&](int32_t cell, std::string_view name, auto&) {
        EXPECT_EQ(cell, next++);
        names.emplace_back(name);
    });
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names[10], "NECSpare3");
    EXPECT_EQ(names[11], "SoundAlternate");
    EXPECT_EQ(names[14], "ST");
    EXPECT_EQ(names[16], "NECSpare2");
    names.clear();
    VisitNECSerial(nec, [&](int32_t, std::string_view name, auto&) { names.emplace_back(name); });
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.front(), "SerialResetBit");
    EXPECT_EQ(names.back(), "SerialByte");

    // The PSG block's 135 four-byte fields make its 540 bytes.
    EXPECT_EQ(kAY8910CellCount * 4, 540);
}

}  // namespace
}  // namespace orvex::chips

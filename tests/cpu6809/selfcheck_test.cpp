// Our self-checking program on every instance's bus: it runs from its reset
// vector to its pass marker, and the steps without the decoder's checks that
// a board's quiet runs take go through it in the very same states.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "board_buses.h"
#include "cpu6809/reset.h"

namespace orvex::cpu6809::test {
namespace {

constexpr uint16_t kResult = 0x07F0;

std::vector<uint8_t> SelfCheckImage() {
    std::ifstream in(ORVEX_BINARY_DIR "/tests/roms/selfcheck6809.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One instance on its board's map, at the self-check program's reset.
template <class Traits>
struct SelfCheckMachine {
    std::unique_ptr<core::MemoryImages> images = std::make_unique<core::MemoryImages>();
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log{tech};
    debugger::DebuggerSettings debug;
    BoardBus bus;
    M6809<BoardBus, Traits> cpu{bus, {log, debug}};

    SelfCheckMachine(const std::vector<uint8_t>& image, BoardMap map) : bus(*images, map) {
        std::copy(image.begin(), image.end(), images->ROMSpace.begin() + 0xC000);
        Build6809ROMSpace16(*images);
        if constexpr (Traits::kRepeatRuns) {
            ResetCPU(cpu, bus.bank, 0, 0, 64, *images, log);
        } else {
            cpu.ResetRegisters(images->ROMSpace16[Vector::Reset]);
        }
    }
    bool Done() const {
        return images->RAMSpace[kResult] != 0 || images->RAMSpace[kResult + 1] != 0;
    }
    std::vector<int32_t> Registers() {
        std::vector<int32_t> cells;
        cpu.regs.Visit([&cells](int, const char*, int32_t& v) { cells.push_back(v); });
        return cells;
    }
};

template <class Traits>
void RunSelfCheck(BoardMap map) {
    const std::vector<uint8_t> image = SelfCheckImage();
    ASSERT_EQ(image.size(), 0x4000u);
    SelfCheckMachine<Traits> checked(image, map);
    SelfCheckMachine<Traits> unchecked(image, map);
    ASSERT_FALSE(checked.cpu.DecoderChecksWanted());
    int steps = 0;
    for (; steps < 100000 && !checked.Done(); ++steps) {
        checked.cpu.Execute6809();
        unchecked.cpu.template Execute6809<false>();
        ASSERT_EQ(checked.Registers(), unchecked.Registers()) << "after step " << steps;
    }
    EXPECT_EQ(checked.images->RAMSpace[kResult + 1], 0) << "failed check number";
    EXPECT_EQ(checked.images->RAMSpace[kResult], 0xA5);
    EXPECT_TRUE(checked.images->RAMSpace == unchecked.images->RAMSpace);
    // Only the MPU4's reset line; no undefined opcode or postbyte was met.
    EXPECT_EQ(checked.log.OutPutList().size(), Traits::kRepeatRuns ? 1u : 0u)
        << checked.log.LastLine();
    EXPECT_EQ(checked.bus.ioReads, 0);
}

TEST(SelfCheck, Mpu4) {
    RunSelfCheck<Mpu4Traits>(kMpu4Map);
}
TEST(SelfCheck, Scorpion2) {
    RunSelfCheck<Scorp2Traits>(kScorp2Map);
}
TEST(SelfCheck, Scorpion1) {
    RunSelfCheck<Scorp1Traits>(kScorp1Map);
}
TEST(SelfCheck, M1) {
    RunSelfCheck<M1Traits>(kM1Map);
}
TEST(SelfCheck, System85) {
    RunSelfCheck<Sys85Traits>(kSys85Map);
}
TEST(SelfCheck, DotMatrix) {
    RunSelfCheck<DotMatrixTraits>(kDotMatrixMap);
}

}  // namespace
}  // namespace orvex::cpu6809::test

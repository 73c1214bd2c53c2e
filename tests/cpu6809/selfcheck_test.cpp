// Our self-checking program on every instance's bus: it runs from its reset
// vector to its pass marker.

#include <gtest/gtest.h>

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

template <class Traits>
void RunSelfCheck(BoardMap map) {
    const std::vector<uint8_t> image = SelfCheckImage();
    ASSERT_EQ(image.size(), 0x4000u);
    auto images = std::make_unique<core::MemoryImages>();
    std::copy(image.begin(), image.end(), images->ROMSpace.begin() + 0xC000);
    Build6809ROMSpace16(*images);
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log(tech);
    debugger::DebuggerSettings debug;
    BoardBus bus(*images, map);
    M6809<BoardBus, Traits> cpu(bus, {log, debug});
    if constexpr (Traits::kRepeatRuns) {
        ResetCPU(cpu, bus.bank, 0, 0, 64, *images, log);
    } else {
        cpu.ResetRegisters(images->ROMSpace16[Vector::Reset]);
    }
    for (int step = 0; step < 100000; ++step) {
        cpu.Execute6809();
        if (images->RAMSpace[kResult] != 0 || images->RAMSpace[kResult + 1] != 0) break;
    }
    EXPECT_EQ(images->RAMSpace[kResult + 1], 0) << "failed check number";
    EXPECT_EQ(images->RAMSpace[kResult], 0xA5);
    // Only the MPU4's reset line; no undefined opcode or postbyte was met.
    EXPECT_EQ(log.OutPutList().size(), Traits::kRepeatRuns ? 1u : 0u) << log.LastLine();
    EXPECT_EQ(bus.ioReads, 0);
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

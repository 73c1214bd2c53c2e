// The MPU3 address decoder: RAM and ROM windows, the PIA and PTM blocks,
// the wiring the reads refresh, Peek and the debugger's names.

#include <gtest/gtest.h>

#include <functional>

#include "boards/common/data_port_line.h"
#include "boards/mpu3/mpu3_memory_map.h"
#include "mpu3/mpu3_fixture.h"

namespace orvex::mpu3::test {
namespace {

class MemoryMap : public Mpu3Fixture {};

TEST_F(MemoryMap, RamRomAndUnusedRanges) {
    Program({});
    Mem().ROMSpace[0x8800] = 0x11;
    Mem().ROMSpace[0xC123] = 0x22;
    Mem().ROMSpace[0xFFFF] = 0x33;
    Board().MPU3Write8(0x0010, 0x44);
    struct Row {
        uint16_t address;
        int value;
    };
    const Row rows[] = {{0x0010, 0x44}, {0x8010, 0x44}, {0x0800, 0x11},
                        {0xC123, 0x22}, {0xB000, 0x00}, {0xBFFF, 0x00}};
    for (const Row& row : rows) {
        EXPECT_EQ(Board().MPU3Read8(row.address), row.value) << std::hex << row.address;
        EXPECT_EQ(Board().Peek(row.address), row.value) << std::hex << row.address;
    }
    // Writes to ROM change nothing and say nothing.
    const size_t lines = emu->Log.OutPutList().size();
    Board().MPU3Write8(0xC123, 0x99);
    Board().MPU3Write8(0x0800, 0x99);
    EXPECT_EQ(Mem().ROMSpace[0xC123], 0x22);
    EXPECT_EQ(Mem().ROMSpace[0x8800], 0x11);
    EXPECT_EQ(emu->Log.OutPutList().size(), lines);
    // A word read at FFFF takes its low byte from RAM 0000.
    Board().MPU3Write8(0x0000, 0x55);
    EXPECT_EQ(Board().MPU3Read16(0xFFFF), 0x3355);
}

TEST_F(MemoryMap, PiaAndPtmRegistersRepeatThroughTheirBlocks) {
    Program({});
    Pia(2).CRB = 0x04;
    Pia(2).DDRB = 0xFF;
    Pia(2).ORB = 0xA5;
    EXPECT_EQ(Board().MPU3Read8(0x9802), 1) << "9802 reads 1 whatever port B holds";
    EXPECT_EQ(Board().MPU3Read8(0x9806), 0xA5) << "the same register through the repeat";
    Board().PTM().PTMs[0].Status = 0x01;
    EXPECT_EQ(Board().MPU3Read8(0x8804), 0x01);
    EXPECT_EQ(Board().MPU3Read8(0x8801), 0x00);
    EXPECT_EQ(Board().MPU3Read8(0x8824), 0x01) << "the PTM repeats every 32 bytes";
}

TEST_F(MemoryMap, Pia1ReadsTheSwitchColumnOfTheStrobe) {
    Program({});
    Pia(1).CRA = 0x04;
    emu->Strobe.CurrentStrobe = 3;
    Switch(3 * 8 + 0).State = 1;  // bits 0 and 1 are not switch inputs
    Switch(3 * 8 + 1).State = 1;
    Switch(3 * 8 + 2).State = 1;
    Switch(3 * 8 + 7).State = 1;
    EXPECT_EQ(Board().ReadSwitchColumn(3), 0x84);
    // Any register of PIA 1 refreshes port A's input.
    Board().MPU3Read8(0x9001);
    EXPECT_EQ(Pia(1).IRA, 0x84);
    EXPECT_EQ(Board().MPU3Read8(0x9000), 0x84);
}

TEST_F(MemoryMap, PeekLeavesInterruptFlagsAndStatusUnread) {
    Program({});
    Pia(2).CRA = 0x05;
    Board().PIA().SetCA1(2, 1);
    Board().PIA().SetCA1(2, 0);
    ASSERT_EQ(Pia(2).CRA & 0x80, 0x80);
    Board().Peek(0x9800);
    EXPECT_EQ(Pia(2).CRA & 0x80, 0x80);
    Board().MPU3Read8(0x9800);
    EXPECT_EQ(Pia(2).CRA & 0x80, 0);
}

TEST_F(MemoryMap, WritesReachTheirWiring) {
    Program({});
    // PIA 1 CA2: the LS138 input and strobe bit 0; PIA 3 port A: the reel coils.
    Board().MPU3Write8(0x9001, 0x3C);
    EXPECT_EQ(Pia(1).CA2Out, 1);
    Board().MPU3Write8(0xA001, 0x04);
    Board().MPU3Write8(0xA000, 0x09);
    EXPECT_EQ(Board().ReelStates()[0].ReelPrevPhase, 1);
    EXPECT_EQ(Board().ReelStates()[1].ReelPrevPhase, 2);
    // A PTM write reaches the tone's timer copy too.
    Board().MPU3Write8(0x8808, 0x12);
    Board().MPU3Write8(0x880C, 0x34);
    EXPECT_EQ(Board().PTM().PTMs[0].Latch[0], 0x1234);
    EXPECT_EQ(Board().Tone().MPU3Snd.Latch[0], 0x1234);
}

// The payout solenoids on PIA 1 port B set every lamp's fade time: the
// payout's while the last enabled solenoid is held, else the FadeTime
// option's. The lamps are written only when that outcome changes, so the
// steps below also hold the board to lamp records loaded from outside and
// to an option changed by the configuration window.
TEST_F(MemoryMap, PayoutSolenoidsSetEveryLampsFadeTime) {
    Program({});
    constexpr int32_t kPayoutFade = 35000;
    constexpr int32_t kOption = 175000;
    mpu3sys83::MPU3Options& options = MPU3KitOf(*emu).Options;
    options.FadeTime = kOption;
    emu->Solenoids.At(0, emu->CurrentProfile).CoinEnabled = 255;
    emu->Solenoids.At(2, emu->CurrentProfile).CoinEnabled = 255;
    Board().MPU3Write8(0x9003, 0x00);
    Board().MPU3Write8(0x9002, 0xFF);  // port B all outputs
    Board().MPU3Write8(0x9003, 0x04);
    const auto setLamps = [&](int32_t fade) {
        for (render::LampRecord& lamp : emu->Layout.Lamps) lamp.LampFadeTime = fade;
    };
    struct Step {
        const char* what;
        std::function<void()> before;
        int32_t port;
        int32_t fade;
    };
    const Step steps[] = {
        {"solenoid 2 held", {}, 0x04, kPayoutFade},
        {"held again", {}, 0x04, kPayoutFade},
        {"only solenoid 0 held: the last enabled one decides", {}, 0x01, kOption},
        {"a disabled solenoid held changes nothing", {}, 0x03, kOption},
        {"lamp records loaded from outside",
         [&] {
             setLamps(1234);
             Board().PostLoad();
         },
         0x01, kOption},
        {"held, then the window changes the option and the lamps",
         [&] {
             Board().MPU3Write8(0x9002, 0x04);
             options.FadeTime = 50000;
             setLamps(50000);
         },
         0x04, kPayoutFade},
        {"released under the new option", {}, 0x00, 50000},
    };
    for (const Step& step : steps) {
        if (step.before) step.before();
        Board().MPU3Write8(0x9002, step.port);
        for (const render::LampRecord& lamp : emu->Layout.Lamps)
            ASSERT_EQ(lamp.LampFadeTime, step.fade) << step.what;
    }
}

TEST_F(MemoryMap, DebuggerNamesComeFromTheDeviceTable) {
    Program({});
    struct Row {
        int address;
        const char* read;
        const char* write;
    };
    const Row rows[] = {{0x0123, "RAM\t", "RAM\t"},
                        {0x8123, "RAM\t", "RAM\t"},
                        {0xC000, "ROM\t", "ROM!\t"},
                        {0x0800, "ROM\t", "ROM!\t"},
                        {0x8804, "PTM1 Status Reg", "PTM1 CReg 2"},
                        {0x8800, "PTM1 Unknown", "PTM1 CReg 3"},
                        {0x880C, "PTM1 Latch1 LSB", "PTM1 Latch1 LSB"},
                        {0x9001, "PIA1 CTR A", "PIA1 CTR A"},
                        {0xA802, "PIA4 DDR B", "PIA4 DDR B"},
                        {0xB123, "", ""}};
    for (const Row& row : rows) {
        EXPECT_EQ(Board().MPU3ReadMemLookup(row.address), row.read) << std::hex << row.address;
        EXPECT_EQ(Board().MPU3WriteMemLookup(row.address), row.write) << std::hex << row.address;
    }
}

TEST(DataPort, ReplyTable) {
    struct Row {
        int byte;
        bool error;
        bool coin;
        int reply;
    };
    const Row rows[] = {{112, false, false, 6},  {118, false, false, 6},  {120, true, false, 6},
                        {127, false, false, 6},  {24, false, false, 88},  {208, false, false, 88},
                        {246, false, false, 88}, {248, true, false, 88},  {255, false, false, 88},
                        {119, false, true, 6},   {119, false, false, 88}, {247, false, true, 6},
                        {247, false, false, 88}, {65, false, false, 6},   {65, true, false, 21},
                        {200, true, true, 21}};
    for (const Row& row : rows)
        EXPECT_EQ(boards::DataPortReply(row.byte, row.error, row.coin), row.reply) << row.byte;
}

}  // namespace
}  // namespace orvex::mpu3::test

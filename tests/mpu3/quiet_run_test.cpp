// The MPU3's quiet runs held to full passes slice by slice: the countdown
// loops and the branch to itself counted turns at a time, and the speed
// window's clock read inside a run, on our demo game, our test program and
// two small loop programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "emulator/mpu3sys83_kit.h"
#include "mpu3/mpu3_fixture.h"
#include "savestate/machine_stream.h"

namespace orvex::mpu3::test {
namespace {

struct Rig : Mpu3Fixture {
    void TestBody() override {}
    using Mpu3Fixture::Board;
    using Mpu3Fixture::clock;
    using Mpu3Fixture::Demo;
    using Mpu3Fixture::emu;
    using Mpu3Fixture::Mpu3Setup;
    using Mpu3Fixture::Program;
    using Mpu3Fixture::TestProgram;
};

// The PTM's timer 1 interrupting every 300 cycles, then the program's main
// loop from C018; the handler at C080 clears the interrupt, counts it at
// 0010 and returns.
std::vector<uint8_t> WithTimerInterrupts(const std::vector<uint8_t>& main) {
    std::vector<uint8_t> code = {
        0x8E, 0x07, 0xFF,  // LDS #$07FF
        0x86, 0x01,        // LDAA #1
        0xB7, 0x88, 0x04,  // STAA $8804   register 0 writes control 1
        0x86, 0x01,        // LDAA #$01
        0xB7, 0x88, 0x08,  // STAA $8808
        0x86, 0x2B,        // LDAA #$2B
        0xB7, 0x88, 0x0C,  // STAA $880C   latch 299
        0x86, 0x42,        // LDAA #$42
        0xB7, 0x88, 0x00,  // STAA $8800   interrupt on, internal clock
        0x0E,              // CLI
    };
    code.insert(code.end(), main.begin(), main.end());
    code.resize(0x80, 0x01);
    const std::vector<uint8_t> handler = {
        0xB6, 0x88, 0x04,  // LDAA $8804
        0xB6, 0x88, 0x08,  // LDAA $8808
        0x7C, 0x00, 0x10,  // INC $0010
        0x3B,              // RTI
    };
    code.insert(code.end(), handler.begin(), handler.end());
    return code;
}

// Both boards run slice by slice, the clock moving 7 ms after each so that
// speed windows close inside quiet runs; after every slice the quick board
// is the full one, state for state.
void ExpectSameSlices(const std::function<void(Rig&)>& load, int slices) {
    Rig full;
    Rig quick;
    full.Board().SetEager(true);
    for (Rig* rig : {&full, &quick}) {
        load(*rig);
        ASSERT_TRUE(rig->Board().Start());
    }
    for (int slice = 0; slice < slices; ++slice) {
        for (Rig* rig : {&full, &quick}) {
            rig->Board().RunSlice();
            rig->clock.Advance(std::chrono::milliseconds(7));
        }
        ASSERT_TRUE(quick.Board().Running()) << "slice " << slice;
        ASSERT_EQ(quick.Board().CPU().regs.TotalCycles, full.Board().CPU().regs.TotalCycles)
            << "slice " << slice;
        ASSERT_EQ(quick.emu->Run.CyclesPerFrame, full.emu->Run.CyclesPerFrame) << "slice " << slice;
        ASSERT_TRUE(orvex::test::MachineStream(*quick.emu) == orvex::test::MachineStream(*full.emu))
            << "slice " << slice;
        const machine::LampStrobe& x = quick.emu->Strobe;
        const machine::LampStrobe& y = full.emu->Strobe;
        ASSERT_EQ(x.StrobeOnTime, y.StrobeOnTime) << "slice " << slice;
        ASSERT_EQ(x.StrobeCycles, y.StrobeCycles) << "slice " << slice;
        for (size_t i = 0; i < 64; ++i) {
            ASSERT_EQ(quick.emu->Layout.Lamps[i].LampOnTime, full.emu->Layout.Lamps[i].LampOnTime)
                << "lamp " << i << " slice " << slice;
            ASSERT_EQ(quick.emu->Layout.Lamps[i].LampOffTime, full.emu->Layout.Lamps[i].LampOffTime)
                << "lamp " << i << " slice " << slice;
        }
    }
}

TEST(Mpu3QuietRuns, CountdownLoopsMatchFullPasses) {
    {
        SCOPED_TRACE("demo game");
        ExpectSameSlices([](Rig& rig) { rig.Demo(); }, 40);
    }
    {
        // The game reads the coins (PIA 4's port B) inside runs; the coin's
        // pulse ends at a deadline.
        SCOPED_TRACE("demo game, a coin in");
        ExpectSameSlices(
            [](Rig& rig) {
                rig.Demo();
                ASSERT_TRUE(rig.Board().InsertCoin(1));
            },
            40);
    }
    {
        SCOPED_TRACE("test program");
        ExpectSameSlices([](Rig& rig) { rig.TestProgram(); }, 40);
    }
    {
        // A loop of 256 turns, one through 80 (the overflow flag), one of
        // X's 768 and one of a single turn, interrupted where the timer
        // falls.
        SCOPED_TRACE("countdown loops");
        const std::vector<uint8_t> loops = WithTimerInterrupts({
            0x4F,              // C018 CLRA
            0x4A, 0x26, 0xFD,  //      DECA; BNE
            0xC6, 0x81,        //      LDAB #$81
            0x5A, 0x26, 0xFD,  //      DECB; BNE
            0xCE, 0x03, 0x00,  //      LDX #$0300
            0x09, 0x26, 0xFD,  //      DEX; BNE
            0x86, 0x01,        //      LDAA #1
            0x4A, 0x26, 0xFD,  //      DECA; BNE
            0x20, 0xEA,        //      BRA C018
        });
        ExpectSameSlices([&](Rig& rig) { rig.Program(loops, 0xC080); }, 40);
    }
    SCOPED_TRACE("branch to itself");
    const std::vector<uint8_t> idle = WithTimerInterrupts({0x20, 0xFE});
    ExpectSameSlices([&](Rig& rig) { rig.Program(idle, 0xC080); }, 40);
}

// A PIA interrupt (PIA 2's CA1, which oscillator 2 drives) whose handler
// clears it by reading port A and then counts down before its RTI: the read
// drops the interrupt condition inside a run, which must end there.
TEST(Mpu3QuietRuns, AReadThatClearsAPiaInterruptEndsARun) {
    std::vector<uint8_t> code = {
        0x8E, 0x07, 0xFF,        // C000 LDS #$07FF
        0x86, 0x00, 0xB7, 0x98,  //      LDAA #0; STAA $9801   the direction register
        0x01, 0x86, 0x00, 0xB7,  //      LDAA #0; STAA $9800   port A all inputs
        0x98, 0x00, 0x86, 0x07,  //      LDAA #7; STAA $9801   CA1 rising edges interrupt
        0xB7, 0x98, 0x01,        //
        0x0E,                    //      CLI
        0x86, 0x40,              // C013 LDAA #$40
        0x4A, 0x26, 0xFD,        //      DECA; BNE
        0x7C, 0x00, 0x11,        //      INC $0011
        0x20, 0xF6,              //      BRA C013
    };
    code.resize(0x80, 0x01);
    const std::vector<uint8_t> handler = {
        0xB6, 0x98, 0x00,  // C080 LDAA $9800   clears the flag
        0xC6, 0x20,        //      LDAB #$20
        0x5A, 0x26, 0xFD,  //      DECB; BNE
        0x7C, 0x00, 0x10,  //      INC $0010
        0x3B,              //      RTI
    };
    code.insert(code.end(), handler.begin(), handler.end());
    ExpectSameSlices([&](Rig& rig) { rig.Program(code, 0xC080); }, 40);
    Rig rig;
    rig.Program(code, 0xC080);
    ASSERT_TRUE(rig.Board().Start());
    for (int slice = 0; slice < 10; ++slice) rig.Board().RunSlice();
    EXPECT_GT(rig.emu->Memory().RAMSpace[0x10], 5) << "the handler ran";
}

// An instruction longer than a tone sample (SWI's 12 cycles) and a WAI end
// a run after them: a run that took the one would hand the tone its cycles
// as if each pass had been short, and one that went on past the other would
// step a processor that waits.
TEST(Mpu3QuietRuns, LongInstructionsAndWaitsEndARun) {
    std::vector<uint8_t> code = WithTimerInterrupts({
        0x86, 0x05,  // C018 LDAA #5
        0x4A,        //      DECA
        0x26, 0xFD,  //      BNE
        0x3F,        //      SWI
        0x3E,        //      WAI       the timer's interrupt ends it
        0x20, 0xF7,  //      BRA C018
    });
    code.resize(0x4000, 0x01);
    code[0xA0] = 0x3B;  // C0A0 RTI: the SWI handler
    code[0x3FFA] = 0xC0;
    code[0x3FFB] = 0xA0;
    ExpectSameSlices([&](Rig& rig) { rig.Program(code, 0xC080); }, 40);
}

// A program that waits in WAI between interrupts, as machine programs do:
// the waits are run up to the next event that can end them, and every slice
// must match full passes, interrupt for interrupt. The masked wait (SEI,
// then WAI) never ends, while the timer's and the oscillators' interrupt
// conditions stand and the speed windows close around it.
TEST(Mpu3QuietRuns, WaitsMatchFullPasses) {
    const std::vector<uint8_t> waits = WithTimerInterrupts({
        0x3E,              // C018 WAI
        0x7C, 0x00, 0x11,  //      INC $0011
        0x20, 0xFA,        //      BRA C018
    });
    {
        SCOPED_TRACE("waits between timer interrupts");
        ExpectSameSlices([&](Rig& rig) { rig.Program(waits, 0xC080); }, 40);
    }
    Rig rig;
    rig.Program(waits, 0xC080);
    ASSERT_TRUE(rig.Board().Start());
    for (int slice = 0; slice < 10; ++slice) rig.Board().RunSlice();
    EXPECT_GT(rig.Board().IrqEntries(), 10) << "each interrupt ended a wait";
    SCOPED_TRACE("a wait the mask holds");
    const std::vector<uint8_t> masked = WithTimerInterrupts({0x0F, 0x3E, 0x20, 0xFE});
    ExpectSameSlices([&](Rig& rig) { rig.Program(masked, 0xC080); }, 40);
}

}  // namespace
}  // namespace orvex::mpu3::test

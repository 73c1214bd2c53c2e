// The debugger's breaks and watches on both Scorpion boards, whose quiet
// runs step the processor without the decoder's checks while none is set.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "emulator/scorpion_kit.h"
#include "savestate/machine_stream.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

struct Rig : ScorpionRig {
    explicit Rig(core::TechType tech) { emu->CurrentTech = tech; }
};

// A count-down loop and a write, all branches relative. The breaks that
// stop at an instruction stop at the BRA, 10 bytes in.
const std::vector<uint8_t> kLoop = {
    0x8E, 0x00, 0x40,  // LDX #$40
    0x30, 0x1F,        // LEAX -1,X
    0x26, 0xFC,        // BNE -4
    0x7C, 0x03, 0x00,  // INC $0300
    0x20, 0xF4,        // BRA -12
};
constexpr int32_t kBranch = 10;

using SetBreak = void (*)(debugger::DebuggerState&, int32_t totalCycles, int32_t loopAt);

// Loads the board's test program and places the loop over it, starts the
// board in the loop with the interrupts masked (as the reset leaves them),
// runs some frames, sets the debugger's case and runs until the board stops.
template <class Board>
void RunToBreak(Rig& rig, Board& board, const char* program, bool eager, int32_t at, bool inRom,
                SetBreak set) {
    rig.emu->SetHaltHooks([&board](core::TechType) { board.Stop(); }, [] {});
    board.SetEager(eager);
    board.SetRomFolder(RomFolder());
    board.SetProgramRomNames({program, "", "", ""});
    ASSERT_TRUE(board.LoadROMs());
    board.Reset();
    uint8_t* image = inRom ? rig.Mem().ROMSpace.data() : rig.Mem().RAMSpace.data();
    std::copy(kLoop.begin(), kLoop.end(), image + at);
    board.CPU().regs.pc = at;
    board.CPU().regs.S = 0x07F0;
    ASSERT_TRUE(board.Start());
    // The reels settle first: no quiet run is planned before.
    while (rig.frames.frames < 10 && board.Running()) board.RunSlice();
    ASSERT_TRUE(board.Running()) << "no break set yet";
    set(rig.emu->Debug.MainDebugState, board.CPU().regs.TotalCycles, at);
    for (int32_t slice = 0; slice < 40 && board.Running(); ++slice) board.RunSlice();
    EXPECT_FALSE(board.Running());
}

const cpu6809::M6809Registers& Regs(Rig& rig, core::TechType tech) {
    if (tech == core::TechType::Scorpion1) return Scorp1KitOf(*rig.emu).Board().CPU().regs;
    return Scorp2KitOf(*rig.emu).Board().CPU().regs;
}

// A break or watch set while the board runs is read at the next slice, and
// its quiet runs stop at the instruction, and with the state, where full
// passes stop.
TEST(ScorpQuietRuns, BreaksAndWatchesSetWhileRunningStopWhereFullPassesStop) {
    struct Case {
        const char* name;
        SetBreak set;
        const char* box;  // in the halting line
        bool atBranch;    // stops at the loop's BRA
    };
    const Case cases[] = {
        {"PC break",
         [](debugger::DebuggerState& d, int32_t, int32_t at) {
             d.BreakPCEnabled = 1;
             d.BreakPCAddress = at + kBranch;
         },
         ".pc = ", true},
        {"opcode break",
         [](debugger::DebuggerState& d, int32_t, int32_t) {
             d.BreakOpcodeEnabled = 1;
             d.BreakOpcodeValue = 0x7C;
         },
         "OpCode = 7C", true},
        {"cycle break",
         [](debugger::DebuggerState& d, int32_t totalCycles, int32_t) {
             d.BreakCyclesEnabled = 1;
             d.BreakCyclesValue = totalCycles + 5001;
         },
         "Total Cycles >= ", false},
        {"write watch",
         [](debugger::DebuggerState& d, int32_t, int32_t) {
             d.WriteWatches[0].Enabled = 1;
             d.WriteWatches[0].Address = 0x0300;
         },
         "Was Written", true},
    };
    struct Placement {
        core::TechType tech;
        int32_t at;
        bool inRom;  // quiet runs fetch opcodes in the fixed ROM themselves
    };
    const Placement placements[] = {
        {core::TechType::Scorpion1, 0x0200, false},
        {core::TechType::Scorpion1, 0xF000, true},
        {core::TechType::Scorpion2, 0x0200, false},
        {core::TechType::Scorpion2, 0xF000, true},
    };
    for (const Placement& p : placements) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (p.tech == core::TechType::Scorpion1 ? ", Scorpion 1" : ", Scorpion 2") +
                         (p.inRom ? " in ROM" : " in RAM"));
            Rig quick(p.tech);
            Rig full(p.tech);
            for (Rig* rig : {&quick, &full}) {
                const bool eager = rig == &full;
                if (p.tech == core::TechType::Scorpion1) {
                    RunToBreak(*rig, Scorp1KitOf(*rig->emu).Board(), "scorp1_test.bin", eager, p.at,
                               p.inRom, c.set);
                } else {
                    RunToBreak(*rig, Scorp2KitOf(*rig->emu).Board(), "scorp2_test.bin", eager, p.at,
                               p.inRom, c.set);
                }
                EXPECT_NE(rig->emu->Log.OutputBox().find(c.box), std::string::npos)
                    << rig->emu->Log.OutputBox();
            }
            EXPECT_EQ(quick.emu->Log.OutputBox(), full.emu->Log.OutputBox());
            EXPECT_TRUE(orvex::test::MachineStream(*quick.emu) ==
                        orvex::test::MachineStream(*full.emu));
            const cpu6809::M6809Registers& a = Regs(quick, p.tech);
            const cpu6809::M6809Registers& b = Regs(full, p.tech);
            EXPECT_EQ(a.TotalCycles, b.TotalCycles);
            EXPECT_EQ(a.pc, b.pc);
            if (c.atBranch) {
                EXPECT_EQ(a.pc, p.at + kBranch);
            }
        }
    }
}

}  // namespace
}  // namespace orvex::scorpion::test

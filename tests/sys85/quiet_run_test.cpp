// The System 85's quiet runs held to the eager board, which clocks every part
// every pass: our test program and demo game frame for frame, and small
// programs for the edges (an interrupt asked for inside a run, runs that end
// exactly on a deadline, halts and watches).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/temp_folder.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "savestate/machine_stream.h"
#include "sys85/sys85_fixture.h"

namespace orvex::sys85::test {
namespace {

using orvex::test::MachineStream;

std::filesystem::path DemoFolder() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "demo";
}

// A wall clock that moves at every reading, by turns fast and slow: the
// automatic speed shrinks the frame at windows that close anywhere in it,
// inside quiet runs too, and grows it again.
class TickingClock final : public platform::Clock {
  public:
    TimePoint Now() const override {
        using std::chrono::microseconds;
        now_ += (readings_++ / 400) % 4 == 0 ? microseconds(60) : microseconds(700);
        return now_;
    }

  private:
    mutable TimePoint now_{};
    mutable int64_t readings_ = 0;
};

// The Emulator's own System 85 board with a program loaded as a layout load
// would: `plain` loads the image as read, not descrambled.
struct Rig {
    Rig(const std::filesystem::path& folder, const std::string& rom, bool eager,
        bool plain = false) {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock});
        emu->CurrentTech = core::TechType::System85;
        emu->SetHaltHooks([this](core::TechType) { Board().Stop(); }, [] {});
        m1sys85::SYS85Config& options = SYS85KitOf(*emu).Options;
        options.FPSDefault = 50;
        options.FadeTime = 115000;
        options.GlowTime = 1000;
        options.MinDimLevel = 63;
        options.CoinDelay = 130000;
        // Reels that bounce when they stop, as a layout sets them: the even
        // ones in swings shorter than a quiet run.
        for (size_t r = 0; r < emu->Layout.Reels.size(); ++r) {
            render::ReelRecord& reel = emu->Layout.Reels[r];
            reel.ReelBounceEnable = 1;
            reel.ReelBounceSpeed = r % 2 == 0 ? 100 : 2800;
            reel.ReelBounceMax = 4;
            reel.ReelBounceMin = 1;
            reel.ReelBounceMaxOffset = 1;
        }
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
        emulator::BoardSetup& setup = *boards->Find(core::TechType::System85);
        setup.ReloadConfigWindow();
        options.AvoidDescramble = plain ? 1 : 0;
        setup.LoadROMs({folder, {rom, "", "", ""}});
        setup.Reset();
        Board().SetEager(eager);
        // Every meter, and payout 2, which the test program drives.
        for (int32_t m = 0; m < 8; ++m) {
            machine::MeterRecord& meter = emu->Meters.At(m, emu->CurrentProfile);
            meter.MeterEnable = 255;
            meter.MeterSelect = 1;
        }
        machine::CoinRecord& payout = emu->Solenoids.At(2, emu->CurrentProfile);
        payout.CoinEnabled = 255;
        payout.CoinSelect = 4;
    }
    SYS85Board& Board() { return SYS85KitOf(*emu).Board(); }
    machine::SwitchRecord& Switch(int32_t s) { return emu->Switches.At(s, emu->CurrentProfile); }

    platform::RecordingMessageBoxes boxes;
    TickingClock clock;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<emulator::EmulatorBoards> boards;
};

// A plain 32 KB image holding `code` at $8000 in `folder`; every interrupt
// vector points at an RTI at $F000.
std::string WriteProgram(const std::filesystem::path& folder, const std::vector<uint8_t>& code) {
    std::vector<uint8_t> image(0x8000, 0x12);
    std::copy(code.begin(), code.end(), image.begin());
    image[0x7000] = 0x3B;
    for (size_t v = 0x7FF2; v < 0x7FFE; v += 2) {
        image[v] = 0xF0;
        image[v + 1] = 0x00;
    }
    image[0x7FFE] = 0x80;
    image[0x7FFF] = 0x00;
    std::ofstream out(folder / "prog.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    return "prog.bin";
}

// Reels 1 and 2 stepped after 40,000, 20,000 and 8,000 cycles (faster),
// then 20,000, 40,000 and 60,000 (slower, to a stop that starts a
// bounce), then left for 160,000, past the reels' stop.
std::vector<uint8_t> ReelsProgram() {
    static constexpr uint8_t kLoop[] = {
        0x10, 0xCE, 0x1F, 0x00,  // 8000 LDS #$1F00
        0xCE, 0x80, 0x40,        // 8004 LDU #DELAYS
        0x10, 0xAE, 0xC1,        // 8007 LDY ,U++
        0x26, 0x05,              // 800A BNE $8011
        0xCE, 0x80, 0x40,        // 800C LDU #DELAYS
        0x20, 0xF6,              // 800F BRA $8007
        0xF6, 0x01, 0x00,        // 8011 LDB $0100
        0x5C,                    // 8014 INCB
        0xC4, 0x07,              // 8015 ANDB #7
        0xF7, 0x01, 0x00,        // 8017 STB $0100
        0x8E, 0x80, 0x30,        // 801A LDX #COILS
        0xA6, 0x85,              // 801D LDA B,X
        0xB7, 0x22, 0x00,        // 801F STA $2200
        0x31, 0x3F,              // 8022 LEAY -1,Y: 8 cycles a count
        0x26, 0xFC,              // 8024 BNE $8022
        0x20, 0xDF,              // 8026 BRA $8007
    };
    static constexpr uint8_t kCoils[] = {0x11, 0x55, 0x44, 0x66, 0x22, 0xAA, 0x88, 0x99};
    static constexpr uint8_t kDelays[] = {0x13, 0x88, 0x09, 0xC4, 0x03, 0xE8, 0x09, 0xC4,
                                          0x13, 0x88, 0x1D, 0x4C, 0x4E, 0x20, 0x00, 0x00};
    std::vector<uint8_t> code(0x50, 0x12);
    std::copy(std::begin(kLoop), std::end(kLoop), code.begin());
    std::copy(std::begin(kCoils), std::end(kCoils), code.begin() + 0x30);    // 8030 COILS
    std::copy(std::begin(kDelays), std::end(kDelays), code.begin() + 0x40);  // 8040 DELAYS
    return code;
}

// Everything the two boards show: the processor's total, the whole state
// stream (the lamps' times, the reels and the meters in it), the interrupts
// taken, the display, every lamp's level and the meters' counts.
void ExpectSame(Rig& lazy, Rig& eager, const std::string& where) {
    SCOPED_TRACE(where);
    SYS85Board& a = lazy.Board();
    SYS85Board& b = eager.Board();
    ASSERT_EQ(a.CPU().regs.TotalCycles, b.CPU().regs.TotalCycles);
    ASSERT_EQ(a.CPU().regs.pc, b.CPU().regs.pc);
    ASSERT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu));
    ASSERT_EQ(a.IRQEntries(), b.IRQEntries());
    ASSERT_EQ(a.FIRQEntries(), b.FIRQEntries());
    ASSERT_EQ(a.NMIEntries(), b.NMIEntries());
    ASSERT_EQ(a.DisplayText(), b.DisplayText());
    ASSERT_EQ(lazy.emu->Run.CyclesPerFrame, eager.emu->Run.CyclesPerFrame);
    for (size_t i = 0; i < lazy.emu->Layout.Lamps.size(); ++i) {
        const auto& x = lazy.emu->Layout.Lamps[i];
        const auto& y = eager.emu->Layout.Lamps[i];
        ASSERT_EQ(std::tie(x.LampOnTime, x.LampOffTime, x.LampLevel, x.LampBrightness),
                  std::tie(y.LampOnTime, y.LampOffTime, y.LampLevel, y.LampBrightness))
            << "lamp " << i;
    }
    for (int32_t m = 0; m < 16; ++m) {
        ASSERT_EQ(lazy.emu->Meters.At(m, 0).MeterValue, eager.emu->Meters.At(m, 0).MeterValue)
            << "meter " << m;
    }
    for (size_t r = 0; r < 6; ++r) {
        ASSERT_EQ(a.ReelStates()[r].ReelPosition, b.ReelStates()[r].ReelPosition) << "reel " << r;
    }
}

// Our test program (the timer's IRQ, lamp columns, switch rows, reels
// stepped every loop, the meter's FIRQ) and our demo game, with a coin and
// START, frame for frame, on the ticking clock.
class SYS85Quiet : public ::testing::TestWithParam<bool> {};

TEST_P(SYS85Quiet, QuietRunsMatchTheEagerBoardEveryFrame) {
    const bool demo = GetParam();
    const std::filesystem::path folder = demo ? DemoFolder() : RomFolder();
    const std::string rom = demo ? "orvex_sys85_demo.bin" : "sys85_test.bin";
    Rig eager(folder, rom, true);
    Rig lazy(folder, rom, false);
    for (Rig* rig : {&eager, &lazy}) ASSERT_TRUE(rig->Board().Start());
    const int32_t firstFrameLength = lazy.emu->Run.CyclesPerFrame;
    bool frameMoved = false;
    std::string beforeCoin, beforeStart;
    for (int frame = 0; frame < 200; ++frame) {
        for (Rig* rig : {&eager, &lazy}) {
            if (frame == 20) {
                ASSERT_TRUE(rig->Board().InsertCoin(8));
            }
            rig->Switch(8).State = frame >= 60 && frame < 70 ? 1 : 0;
            rig->Switch(13).State = frame >= 90 && frame < 95 ? 1 : 0;
            ASSERT_EQ(rig->Board().RunSlice(), boards::SliceEnd::EventPump);
        }
        ExpectSame(lazy, eager, "frame " + std::to_string(frame));
        frameMoved = frameMoved || lazy.emu->Run.CyclesPerFrame != firstFrameLength;
        if (frame == 19) beforeCoin = lazy.Board().DisplayText();
        if (frame == 59) beforeStart = lazy.Board().DisplayText();
    }
    EXPECT_TRUE(frameMoved) << "the speed window moved the frame's end";
    EXPECT_GT(lazy.Board().IRQEntries(), 500);
    if (demo) {
        EXPECT_NE(beforeStart, beforeCoin) << "the coin gave a credit";
        EXPECT_NE(lazy.Board().DisplayText(), beforeStart) << "START played";
    } else {
        EXPECT_EQ(lazy.Board().FIRQEntries(), 1) << "the meter's one nonzero write";
        EXPECT_EQ(lazy.emu->Meters.At(0, 0).MeterValue, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, SYS85Quiet, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Demo" : "Test"; });

// Halts both boards where the processor's total first reaches `at` (the
// debugger's cycle break, which falls anywhere in a run) and compares them.
void StopBothAt(Rig& lazy, Rig& eager, int32_t at) {
    for (Rig* rig : {&eager, &lazy}) {
        debugger::DebuggerSettings& debug = rig->emu->Debug;
        debug.DebugDisabled[0] = 0;
        debug.MainDebugState.BreakCyclesEnabled = 1;
        debug.MainDebugState.BreakCyclesValue = at;
        if (!rig->Board().Running()) {
            ASSERT_TRUE(rig->Board().Start());
        }
        for (int slice = 0; slice < 10000 && rig->Board().Running(); ++slice)
            rig->Board().RunSlice();
        ASSERT_FALSE(rig->Board().Running());
    }
    ExpectSame(lazy, eager, "stopped at " + std::to_string(at));
}

// Small programs for the edges: slice for slice, then stopped anywhere. The
// timer and the lamp strobe, in step from the reset, are set apart as a
// loaded state may leave them. Every vector points at an RTI; the reset
// leaves I and F set.
TEST(SYS85QuietEdges, SmallProgramsMatchTheEagerBoard) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        int64_t (SYS85Board::*entries)() const;
        bool taken;
    };
    const std::vector<uint8_t> meterLoop = {
        0x10, 0xCE, 0x1F, 0x00,  // 8000 LDS #$1F00
        0x1C, 0xFF,              // 8004 ANDCC #$FF: patched below
        0x7C, 0x01, 0x00,        // 8006 INC $0100
        0xB6, 0x01, 0x00,        // 8009 LDA $0100
        0xB7, 0x26, 0x00,        // 800C STA $2600: the meters follow the count, and a
                                 //      nonzero write asks for the FIRQ
        0xB7, 0x34, 0x04,        // 800F STA $3404: reel 5 takes the high nibble
        0xB7, 0x2A, 0x00,        // 8012 STA $2A00: the strobed lamp column's byte
        0x8E, 0x00, 0x20,        // 8015 LDX #$20
        0x30, 0x1F,              // 8018 LEAX -1,X
        0x26, 0xFC,              // 801A BNE $8018
        0x20, 0xE8,              // 801C BRA $8006
    };
    std::vector<uint8_t> firq = meterLoop;
    firq[5] = 0xAF;  // I and F clear
    std::vector<uint8_t> firqMasked = meterLoop;
    firqMasked[5] = 0xEF;  // I clear, F set: each request is dropped
    const std::vector<uint8_t> reels = ReelsProgram();
    const Case cases[] = {
        // The FIRQ asked for inside a run is taken in its instruction's pass.
        {"FIRQ", firq, &SYS85Board::FIRQEntries, true},
        {"FIRQ masked", firqMasked, &SYS85Board::FIRQEntries, false},
        {"reels", reels, &SYS85Board::IRQEntries, false},
        // NOP and BRA take 2 and 3 cycles: the deadlines fall exactly at an
        // instruction's end.
        {"deadlines met exactly, IRQ masked", {0x12, 0x20, 0xFD}, &SYS85Board::IRQEntries, false},
        {"deadlines met exactly",
         {0x10, 0xCE, 0x1F, 0x00, 0x1C, 0xEF, 0x12, 0x20, 0xFD},
         &SYS85Board::IRQEntries,
         true},
        // SYNC and CWAI end a run and wait in eager passes for the IRQ.
        {"SYNC",
         {0x10, 0xCE, 0x1F, 0x00, 0x1C, 0xEF, 0x13, 0x7C, 0x01, 0x00, 0x20, 0xF9},
         &SYS85Board::IRQEntries,
         true},
        {"CWAI",
         {0x10, 0xCE, 0x1F, 0x00, 0x3C, 0xEF, 0x7C, 0x01, 0x00, 0x20, 0xF9},
         &SYS85Board::IRQEntries,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvex::test::TempFolder folder;
        const std::string rom = WriteProgram(folder.Path(), c.code);
        Rig eager(folder.Path(), rom, true, true);
        Rig lazy(folder.Path(), rom, false, true);
        for (Rig* rig : {&eager, &lazy}) {
            rig->Board().Interrupts().IRQTimer = 437;
            ASSERT_TRUE(rig->Board().Start());
        }
        for (int slice = 0; slice < 40; ++slice) {
            for (Rig* rig : {&eager, &lazy}) rig->Board().RunSlice();
            ExpectSame(lazy, eager, "slice " + std::to_string(slice));
        }
        for (int32_t at = lazy.Board().CPU().regs.TotalCycles + 7919; at < 1200000; at += 7919)
            StopBothAt(lazy, eager, at);
        if (c.taken) {
            EXPECT_GT((lazy.Board().*c.entries)(), 100);
        } else {
            EXPECT_EQ((lazy.Board().*c.entries)(), 0);
        }
    }
}

// A halt from inside an instruction stops the board at the instruction
// where the eager board stops, not at the end of the quiet run it fell in:
// a cycle break set before the start, PC and opcode breaks and a write
// watch set between slices while the board runs.
TEST(SYS85QuietEdges, HaltsStopWhereTheEagerBoardStops) {
    const std::vector<uint8_t> code = {
        0x8E, 0x00, 0x40,  // 8000 LDX #$40
        0x30, 0x1F,        // 8003 LEAX -1,X
        0x26, 0xFC,        // 8005 BNE $8003
        0x7C, 0x01, 0x00,  // 8007 INC $0100
        0x20, 0xF4,        // 800A BRA $8000
    };
    struct Case {
        const char* name;
        bool beforeStart;
        void (*set)(debugger::DebuggerState&);
        int32_t pc;  // where the board stops, 0 for anywhere
    };
    const Case cases[] = {
        {"cycle break", true,
         [](debugger::DebuggerState& d) {
             d.BreakCyclesEnabled = 1;
             d.BreakCyclesValue = 123457;
         },
         0},
        {"PC break", false,
         [](debugger::DebuggerState& d) {
             d.BreakPCEnabled = 1;
             d.BreakPCAddress = 0x800A;
         },
         0x800A},
        {"opcode break", false,
         [](debugger::DebuggerState& d) {
             d.BreakOpcodeEnabled = 1;
             d.BreakOpcodeValue = 0x7C;
         },
         0x800A},
        {"write watch", false,
         [](debugger::DebuggerState& d) {
             debugger::MemoryWatch& w = d.WriteWatches[0];
             w.Enabled = 1;
             w.Address = w.EndAddress = 0x0100;
         },
         0x800A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvex::test::TempFolder folder;
        const std::string rom = WriteProgram(folder.Path(), code);
        Rig eager(folder.Path(), rom, true, true);
        Rig lazy(folder.Path(), rom, false, true);
        for (Rig* rig : {&eager, &lazy}) {
            rig->emu->Debug.DebugDisabled[0] = 0;
            if (c.beforeStart) c.set(rig->emu->Debug.MainDebugState);
            ASSERT_TRUE(rig->Board().Start());
            rig->Board().RunSlice();
            if (!c.beforeStart) c.set(rig->emu->Debug.MainDebugState);
            for (int slice = 0; slice < 100 && rig->Board().Running(); ++slice)
                rig->Board().RunSlice();
            ASSERT_FALSE(rig->Board().Running());
        }
        if (c.pc != 0) {
            EXPECT_EQ(lazy.Board().CPU().regs.pc, c.pc);
        }
        ExpectSame(lazy, eager, "stopped");
    }
}

// A reel write inside a quiet run can bring a reel's deadline near: the one
// that starts a bounce (reel 1's swings take 100 cycles) bounds the rest of
// its run. Found on an eager board halted at every reel write, then both
// boards stopped a few hundred cycles after it, before their run would end.
TEST(SYS85QuietEdges, AReelWriteBoundsTheRestOfItsRun) {
    orvex::test::TempFolder folder;
    const std::string rom = WriteProgram(folder.Path(), ReelsProgram());
    int32_t writeAt = 0;
    {
        Rig probe(folder.Path(), rom, true, true);
        probe.emu->Debug.DebugDisabled[0] = 0;
        debugger::MemoryWatch& w = probe.emu->Debug.MainDebugState.WriteWatches[0];
        w.Enabled = 1;
        w.Address = w.EndAddress = 0x2200;
        for (int write = 0; write < 20 && writeAt == 0; ++write) {
            ASSERT_TRUE(probe.Board().Start());
            for (int slice = 0; slice < 1000 && probe.Board().Running(); ++slice)
                probe.Board().RunSlice();
            if (probe.Board().ReelStates()[0].ReelBounceTrigger != 0)
                writeAt = probe.Board().CPU().regs.TotalCycles;
        }
    }
    ASSERT_GT(writeAt, 0) << "a write started a bounce";
    for (const int32_t after : {250, 450, 650, 850}) {
        Rig eager(folder.Path(), rom, true, true);
        Rig lazy(folder.Path(), rom, false, true);
        StopBothAt(lazy, eager, writeAt + after);
        EXPECT_NE(lazy.Board().ReelStates()[0].ReelBouncing, 0) << after;
    }
}

}  // namespace
}  // namespace orvex::sys85::test

// The main loop defers the per-instruction work of instructions in which
// nothing can happen, and the lamp banks, the PTM and the reels take the
// steps owed to them in one go. Register checks force the full pass on every
// instruction and every step as it comes, and change nothing for a sane
// program, so a board with them on must end up in exactly the state of one
// without.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "emulator/mpu4_sound.h"
#include "mpu4_fixture.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/mixer.h"
#include "sound/sound_system.h"
#include "sound/windows/sound_tool.h"

namespace orvex::mpu4::test {
namespace {

// Advances the wall clock per frame and notes what each frame shows of the
// lamps, the reels and the PTM, which must be up to date mid-slice too.
class ClockedFrames final : public boards::FrameSink {
  public:
    explicit ClockedFrames(platform::FakeClock& clock) : clock_(clock) {}
    void Render() override {
        clock_.Advance(std::chrono::milliseconds(7));
        if (emu == nullptr) return;
        for (const render::LampRecord& lamp : emu->Layout.Lamps)
            seen.insert(seen.end(), {lamp.LampOnTime, lamp.LampOffTime});
        MPU4Board& board = MPU4KitOf(*emu).Board();
        for (const chips::ReelDriveState& reel : board.ReelStates())
            seen.push_back(reel.ReelSinceStep);
        seen.push_back(board.PTM().PTMs[0].Counter[0]);
    }

    emulator::Emulator* emu = nullptr;
    std::vector<int64_t> seen;

  private:
    platform::FakeClock& clock_;
};

struct Scenario {
    const char* name;
    bool bounce = false;
    int32_t coinAtSlice = -1;  // coin kind 2 inserted before this slice
    int32_t reelMode = 0;
    int32_t lampExtender = 0;
    bool muxDrive = false;
    bool debugging = false;  // interrupt texts built, as with "Disable Debug" unticked
    const char* folder = ORVEX_BINARY_DIR "/tests/roms/mpu4";
    const char* program = "mpu4_demo.bin";
    // The demo game's start button (switch 40) held for three slices from
    // this one, with credit put in its RAM.
    int32_t startAtSlice = -1;
    // A sound ROM from the demo folder: the sample chip it holds is fitted,
    // over a mixer whose recording advances with each slice.
    const char* soundRom = nullptr;
    // The NEC fitted, without sound ROMs.
    bool nec = false;
    // The AY-3-8910 add-on fitted and heard.
    bool ay = false;
};

// The sound side of a machine with a sample chip fitted.
struct SoundSide {
    explicit SoundSide(core::ErrorList& errors)
        : sound(mixer, settings,
                {ORVEX_BINARY_DIR "/demo", ORVEX_BINARY_DIR "/demo", ORVEX_BINARY_DIR "/demo"},
                errors) {
        mixer.Init(-1, 48000, 0);
    }

    platform::audio::Mixer mixer{platform::audio::Output::Manual};
    platform::audio::CaptureDevice capture{mixer};
    sound::SoundSettings settings;
    sound::SoundSystem sound;
    emulator::MPU4SoundBoard chips{sound};
};

// One machine running the demo program; everything it owns is its own.
struct Machine {
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    core::SeededRandom random{777};
    ClockedFrames frames{clock};
    // Made before the machine's boards start and outliving them.
    std::unique_ptr<SoundSide> side;
    std::unique_ptr<emulator::Emulator> emu = std::make_unique<emulator::Emulator>(boxes);

    Machine(const Scenario& s, bool fullPasses) {
        if (s.soundRom != nullptr || s.nec || s.ay) side = std::make_unique<SoundSide>(emu->Errors);
        emu->InstallBoardServices({.clock = &clock,
                                   .random = &random,
                                   .frames = &frames,
                                   .boardSound = side ? &side->chips : nullptr});
        if (s.soundRom != nullptr) {
            side->sound.Roms.SoundROMNames = {s.soundRom, "", "", ""};
            sound::SoundTool(side->sound, boxes).MenuLoadSound_Click();
        }
        if (s.nec) side->sound.Roms.SoundSystemType = 2;
        if (s.ay) MPU4KitOf(*emu).Sound.SoundSynthType = 1;
        frames.emu = emu.get();
        MPU4KitOf(*emu).Options.FPSDefault = 50;
        MPU4KitOf(*emu).Options.ReelExtender[0] = s.reelMode;
        MPU4KitOf(*emu).Options.LampExtender = s.lampExtender;
        MPU4KitOf(*emu).Options.MuxDrive = s.muxDrive ? 1 : 0;
        emu->Debug.DebugDisabled[0] = s.debugging ? 0 : 1;
        MPU4Board& board = MPU4KitOf(*emu).Board();
        board.SetRomFolder(s.folder);
        board.SetProgramRomNames({s.program, "", "", ""});
        loaded = board.LoadROMs();
        board.Reset();
        board.DebugState().CoreErrors = fullPasses ? 1 : 0;
        for (chips::ReelDriveState& r : board.ReelStates()) {
            r.ReelOptoS = 2;
            r.ReelOptoE = 9;
            if (!s.bounce) continue;
            r.ReelBounceEnable = 1;
            r.ReelBounceMax = 4;
            r.ReelBounceMin = 1;
            r.ReelBounceMaxOffset = 2;
        }
    }

    // Everything the loop's deferred work can touch, as one list of numbers.
    std::vector<int64_t> Digest() {
        MPU4Board& b = MPU4KitOf(*emu).Board();
        std::vector<int64_t> d;
        auto add = [&d](auto... v) { (d.push_back(static_cast<int64_t>(v)), ...); };
        const auto& r = b.CPU().regs;
        add(r.pc, r.TotalCycles, r.A, r.B, r.X, r.S, r.I, emu->Run.IrqSource,
            emu->Run.CyclesPerFrame, emu->Run.CoinPulseLeft);
        for (size_t i = 0; i < 0x800; ++i) add(emu->Memory().RAMSpace[i]);
        const MPU4LoopCounters& l = b.Loop();
        add(l.FrameCycles, l.SynthCycles, l.Hz50Cycles, l.InstrCounter, l.SpeedCycles, l.FrameCount,
            l.CycleMark, l.EventPumpCounter);
        for (const render::LampRecord& lamp : emu->Layout.Lamps)
            add(lamp.LampOnTime, lamp.LampOffTime, lamp.LampLastOnTime, lamp.LampOnTimeHeld,
                lamp.LampLit, lamp.LampLevel);
        const machine::LampStrobe& st = emu->Strobe;
        for (size_t i = 0; i < 4; ++i) add(st.StrobeCycles[i]);
        for (size_t i = 0; i < 8; ++i) add(st.StrobeOnTime[i], st.StrobeLit[i]);
        add(st.CurrentStrobe, st.PreviousStrobe, st.LastStrobeChange);
        for (const chips::ReelDriveState& reel : b.ReelStates())
            add(reel.ReelPosition, reel.ReelSinceStep, reel.ReelStepInterval, reel.ReelStopped,
                reel.ReelSpeedCount, reel.ReelPrevSpeedCount, reel.ReelBouncing,
                reel.ReelBounceTimer, reel.ReelBounceOffset, reel.ReelBounceIndex,
                reel.ReelRestOffset, reel.ReelBounceTrigger);
        for (const chips::PIAState& p : b.PIA().PIAs)
            add(p.CRA, p.CRB, p.IRA, p.IRB, p.ORA, p.ORB, p.CA1Last, p.CB1Last, p.CA2Out, p.CB2Out,
                p.IRQA, p.IRQB);
        const chips::PTMState& t = b.PTM().PTMs[0];
        for (size_t i = 0; i < 3; ++i) add(t.Counter[i], t.HighCount[i]);
        add(t.Status, t.Prescaler);
        add(b.Coins().CoinLockout, b.Coins().CoinBusy);
        add(emu->Log.OutPutList().size());
        if (side) {
            emulator::MPU4SoundBoard& chips = side->chips;
            chips.OKI().State.Visit([&](int32_t, std::string_view, int32_t v) { add(v); });
            chips.NEC().State.Visit([&](int32_t, std::string_view, auto v) { add(v); });
            const sound::InlineSound& in = side->sound.Channels.Inline;
            for (size_t c = 0; c < 2; ++c)
                add(in.Playing[c], in.Stopped[c], in.PositionL[c], in.EndOfSample[c],
                    side->sound.Channels.CurrentSample[c]);
            const std::vector<int16_t>& heard = side->capture.Frames();
            add(heard.size());
            d.insert(d.end(), heard.begin(), heard.end());
        }
        return d;
    }

    // The recording advances by the emulated time of the slice just run.
    void Hear(int64_t cycles) {
        if (side) side->capture.Advance(static_cast<size_t>(cycles * 48000 / 1720000));
    }

    bool loaded = false;
};

// Runs both machines slice by slice, comparing their digests after each.
void ExpectSameRuns(Machine& quick, Machine& full, const Scenario& s, int32_t slices) {
    ASSERT_TRUE(MPU4KitOf(*quick.emu).Board().Start());
    ASSERT_TRUE(MPU4KitOf(*full.emu).Board().Start());
    for (int32_t slice = 0; slice < slices; ++slice) {
        if (slice == s.coinAtSlice) {
            MPU4KitOf(*quick.emu).Board().InsertCoin(2);
            MPU4KitOf(*full.emu).Board().InsertCoin(2);
        }
        if (s.startAtSlice >= 0 && (slice == s.startAtSlice || slice == s.startAtSlice + 3)) {
            for (Machine* m : {&quick, &full}) {
                m->emu->Switches.At(40, m->emu->CurrentProfile).State = slice == s.startAtSlice;
                if (slice == s.startAtSlice) m->emu->Memory().RAMSpace[0x0100] = 5;
            }
        }
        for (Machine* m : {&quick, &full}) {
            MPU4Board& board = MPU4KitOf(*m->emu).Board();
            const int64_t before = board.CPU().regs.TotalCycles;
            board.RunSlice();
            m->Hear(board.CPU().regs.TotalCycles - before);
        }
        const std::vector<int64_t> a = quick.Digest();
        const std::vector<int64_t> b = full.Digest();
        ASSERT_EQ(a.size(), b.size());
        const auto at = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
        ASSERT_EQ(at, static_cast<ptrdiff_t>(a.size()))
            << "digest entry " << at << " differs after slice " << slice << ": " << a[at]
            << " against " << b[at];
    }
    EXPECT_GT(MPU4KitOf(*quick.emu).Board().CPU().regs.TotalCycles, 1000000);
    EXPECT_TRUE(quick.frames.seen == full.frames.seen) << "a frame saw owed steps";
}

TEST(QuietRuns, DeferredWorkMatchesFullPasses) {
    const Scenario scenarios[] = {
        {"plain"},
        {"bouncing reels", true},
        {"coin", false, 3},
        {"six reels, lamp extender", true, 5, 2, 1},
        {"five reels", false, -1, 1, 2},
        {"lamps stepped on strobe changes", false, -1, 0, 0, true},
        {"debugging on", true, 3, 0, 0, false, true},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Machine quick(s, false);
        Machine full(s, true);
        if (!quick.loaded || !full.loaded) GTEST_SKIP() << "mpu4_demo.bin not built";
        ExpectSameRuns(quick, full, s, 40);
    }
}

// Programs in RAM at 0200, started with interrupts masked. A read of port A
// in handshake mode drops CA2, a strobe line, without touching any flag or
// anything its pass would set: the strobe change must still be taken at the
// end of that instruction. Once the 50 Hz edge has set the CA1 flag of the
// PIA at 0B00, enabling its interrupt moves no output line but raises the
// interrupt the demo's handler counts. A long stretch with no device access runs into the
// bound of the slow tick, every thousand instructions.
TEST(QuietRuns, RamPrograms) {
    struct Program {
        const char* name;
        std::vector<uint8_t> code;
    };
    const Program programs[] = {
        {"port read that moves a strobe line",
         {
             0x86, 0x3C, 0xB7, 0x0F, 0x01,  // LDA #$3C; STA $0F01  (CA2 high)
             0x86, 0x24, 0xB7, 0x0F, 0x01,  // LDA #$24; STA $0F01  (handshake, CA2 held)
             0xC6, 0x14, 0x5A, 0x26, 0xFD,  // LDB #20; DECB; BNE
             0xB6, 0x0F, 0x00,              // LDA $0F00            (CA2 drops)
             0xC6, 0x14, 0x5A, 0x26, 0xFD,  // LDB #20; DECB; BNE
             0x20, 0xE7,                    // BRA 0200
         }},
        {"control writes that switch an interrupt output",
         {
             0x1C, 0xEF,                    // ANDCC #$EF          (interrupts on)
             0x86, 0x05, 0xB7, 0x0B, 0x01,  // LDA #$05; STA $0B01  (CA1 interrupt on)
             0xC6, 0x14, 0x5A, 0x26, 0xFD,  // LDB #20; DECB; BNE
             0x86, 0x04, 0xB7, 0x0B, 0x01,  // LDA #$04; STA $0B01  (off)
             0xC6, 0x14, 0x5A, 0x26, 0xFD,  // LDB #20; DECB; BNE
             0x20, 0xE8,                    // BRA 0200
         }},
        {"no device access",
         {
             0x8E, 0x00, 0x00,  // LDX #0
             0x30, 0x1F,        // LEAX -1,X
             0x26, 0xFC,        // BNE
             0x20, 0xF7,        // BRA 0200
         }},
    };
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const Scenario s{program.name};
        Machine quick(s, false);
        Machine full(s, true);
        if (!quick.loaded || !full.loaded) GTEST_SKIP() << "mpu4_demo.bin not built";
        for (Machine* m : {&quick, &full}) {
            std::copy(program.code.begin(), program.code.end(), &m->emu->Memory().RAMSpace[0x200]);
            MPU4KitOf(*m->emu).Board().CPU().regs.pc = 0x0200;
            MPU4KitOf(*m->emu).Board().CPU().regs.S = 0x07F0;
        }
        ExpectSameRuns(quick, full, s, 40);
    }
}

// Countdown loops (DECA or DECB, then BNE back to it) and a BRA to itself
// in the ROM window are counted turns at a time inside a quiet run. The demo game's lamp strobe
// waits in one between its port writes; the short program below runs a loop
// from 0 (256 turns), one through 80 (the overflow flag) and one of a single
// turn.
TEST(QuietRuns, CountdownLoops) {
    {
        // It ends in a BRA to itself.
        SCOPED_TRACE("AY tone");
        Scenario s{"AY tone"};
        s.debugging = true;
        s.program = "mpu4_ay_tone.bin";
        Machine quick(s, false);
        Machine full(s, true);
        if (!quick.loaded || !full.loaded) GTEST_SKIP() << "mpu4_ay_tone.bin not built";
        ExpectSameRuns(quick, full, s, 40);
    }
    {
        SCOPED_TRACE("demo game");
        // Register checks force the full passes only while debugging is on.
        Scenario s{"demo game", false, 3};
        s.debugging = true;
        s.folder = ORVEX_BINARY_DIR "/demo";
        s.program = "orvex_demo.bin";
        Machine quick(s, false);
        Machine full(s, true);
        if (!quick.loaded || !full.loaded) GTEST_SKIP() << "orvex_demo.bin not built";
        ExpectSameRuns(quick, full, s, 40);
    }
    SCOPED_TRACE("loops in ROM");
    const std::vector<uint8_t> code = {
        0x4F,              // 1000 CLRA
        0x4A, 0x26, 0xFD,  //      DECA; BNE
        0xC6, 0x81,        //      LDB #$81
        0x5A, 0x26, 0xFD,  //      DECB; BNE
        0x86, 0x01,        //      LDA #1
        0x4A, 0x26, 0xFD,  //      DECA; BNE
        0x20, 0xF0,        //      BRA 1000
    };
    Scenario s{"loops in ROM"};
    s.debugging = true;
    Machine quick(s, false);
    Machine full(s, true);
    if (!quick.loaded || !full.loaded) GTEST_SKIP() << "mpu4_demo.bin not built";
    for (Machine* m : {&quick, &full}) {
        MPU4Board& board = MPU4KitOf(*m->emu).Board();
        std::copy(code.begin(), code.end(),
                  &m->emu->Memory().ROMSpace[static_cast<size_t>(board.Bank().BankBase + 0x1000)]);
        board.CPU().regs.pc = 0x1000;
    }
    ExpectSameRuns(quick, full, s, 40);
}

// The debugger's breaks and watches stop a machine in its quiet runs where
// they stop it in full passes. The board reads them at the start of each
// slice, so one set while the program runs holds from the next slice on.
TEST(QuietRuns, BreaksAndWatchesStopWhereFullPassesStop) {
    const std::vector<uint8_t> code = {
        0x8E, 0x00, 0x40,  // 0200 LDX #$40
        0x30, 0x1F,        // 0203 LEAX -1,X
        0x26, 0xFC,        // 0205 BNE 0203
        0x7C, 0x03, 0x00,  // 0207 INC $0300
        0x20, 0xF4,        // 020A BRA 0200
    };
    struct Case {
        const char* name;
        void (*set)(debugger::DebuggerState&, int32_t totalCycles);
        const char* box;
        int32_t stopPc;  // -1: anywhere
    };
    const Case cases[] = {
        {"PC break",
         [](debugger::DebuggerState& d, int32_t) {
             d.BreakPCEnabled = 1;
             d.BreakPCAddress = 0x020A;
         },
         "MPU4CPU.pc = 020A", 0x020A},
        {"opcode break",
         [](debugger::DebuggerState& d, int32_t) {
             d.BreakOpcodeEnabled = 1;
             d.BreakOpcodeValue = 0x7C;
         },
         "OpCode = 7C", 0x020A},
        {"cycle break",
         [](debugger::DebuggerState& d, int32_t totalCycles) {
             d.BreakCyclesEnabled = 1;
             d.BreakCyclesValue = totalCycles + 5001;
         },
         "Total Cycles >= ", -1},
        {"write watch",
         [](debugger::DebuggerState& d, int32_t) {
             d.WriteWatches[0].Enabled = 1;
             d.WriteWatches[0].Address = 0x0300;
         },
         "Was Written", 0x020A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s{c.name};
        s.debugging = true;
        Machine quick(s, false);
        Machine full(s, true);
        if (!quick.loaded || !full.loaded) GTEST_SKIP() << "mpu4_demo.bin not built";
        for (Machine* m : {&quick, &full}) {
            std::copy(code.begin(), code.end(), &m->emu->Memory().RAMSpace[0x200]);
            MPU4Board& board = MPU4KitOf(*m->emu).Board();
            board.CPU().regs.pc = 0x0200;
            board.CPU().regs.S = 0x07F0;
            ASSERT_TRUE(board.Start());
            board.RunSlice();
            c.set(m->emu->Debug.MainDebugState, board.CPU().regs.TotalCycles);
            for (int32_t slice = 0; slice < 40 && MPU4KitOf(*m->emu).Running.Running(); ++slice)
                board.RunSlice();
            EXPECT_FALSE(MPU4KitOf(*m->emu).Running.Running());
            EXPECT_NE(m->emu->Log.OutputBox().find(c.box), std::string::npos)
                << m->emu->Log.OutputBox();
        }
        EXPECT_EQ(quick.Digest(), full.Digest());
        if (c.stopPc >= 0) {
            EXPECT_EQ(MPU4KitOf(*quick.emu).Board().CPU().regs.pc, c.stopPc);
        }
    }
}

// With a sample chip fitted the chip is clocked with a run's cycles when the
// run is flushed, and a run ends before one of its lines rises. The OKI test
// program starts a sample and polls BUSY until it has played; the demo
// game rings its bell as the start button spins the reels; a program in RAM
// resets the NEC over and over and polls its ready line until the chip has
// come out of the reset.
TEST(QuietRuns, SampleChipFitted) {
    Scenario sample{"OKI sample polled"};
    sample.debugging = true;
    sample.program = "mpu4_oki_sample.bin";
    sample.soundRom = "orvex_demo_oki.bin";
    Scenario demo{"demo game", false, 3};
    demo.debugging = true;
    demo.folder = ORVEX_BINARY_DIR "/demo";
    demo.program = "orvex_demo.bin";
    demo.soundRom = "orvex_demo_oki.bin";
    demo.startAtSlice = 8;
    // The sound tick falls inside quiet runs: the add-on's stream and the
    // sample channels are topped up there as the full pass would.
    Scenario both = demo;
    both.name = "demo game, AY fitted too";
    both.ay = true;
    for (const Scenario& s : {sample, demo, both}) {
        SCOPED_TRACE(s.name);
        Machine quick(s, false);
        Machine full(s, true);
        if (!quick.loaded || !full.loaded) GTEST_SKIP() << s.program << " not built";
        ASSERT_EQ(quick.side->sound.Roms.SoundSystemType, 1);
        ExpectSameRuns(quick, full, s, 40);
        EXPECT_NE(quick.side->chips.OKI().State.Latch1, 0) << "no sample was started";
    }
    {
        SCOPED_TRACE("AY tone heard");
        Scenario s{"AY tone heard"};
        s.debugging = true;
        s.program = "mpu4_ay_tone.bin";
        s.ay = true;
        Machine quick(s, false);
        Machine full(s, true);
        if (!quick.loaded || !full.loaded) GTEST_SKIP() << "mpu4_ay_tone.bin not built";
        ExpectSameRuns(quick, full, s, 40);
        const std::vector<int16_t>& heard = quick.side->capture.Frames();
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; }));
    }
    SCOPED_TRACE("NEC polled");
    Scenario s{"NEC polled"};
    s.debugging = true;
    s.nec = true;
    Machine quick(s, false);
    Machine full(s, true);
    if (!quick.loaded || !full.loaded) GTEST_SKIP() << "mpu4_demo.bin not built";
    const std::vector<uint8_t> code = {
        0x86, 0x08, 0xB7, 0x08, 0x81,  // LDA #$08; STA $0881  (reset high)
        0x7F, 0x08, 0x81,              // CLR $0881            (reset falls)
        0x12, 0x12, 0x12, 0x12, 0x12,  // NOP x5               (busy meanwhile)
        0xB6, 0x08, 0x80,              // LDA $0880
        0x85, 0x08, 0x27, 0xF9,        // BITA #$08; BEQ      (until ready)
        0x7C, 0x01, 0x00,              // INC $0100
        0xC6, 0x14, 0x5A, 0x26, 0xFD,  // LDB #20; DECB; BNE
        0x20, 0xE2,                    // BRA 0200
    };
    for (Machine* m : {&quick, &full}) {
        std::copy(code.begin(), code.end(), &m->emu->Memory().RAMSpace[0x200]);
        MPU4KitOf(*m->emu).Board().CPU().regs.pc = 0x0200;
        MPU4KitOf(*m->emu).Board().CPU().regs.S = 0x07F0;
    }
    ExpectSameRuns(quick, full, s, 40);
    EXPECT_NE(quick.emu->Memory().RAMSpace[0x100], 0) << "the chip never came out of reset";
}

}  // namespace
}  // namespace orvex::mpu4::test

// The M1 board: our test program on the board, the run loop's interrupts,
// the watchdog, the speed ladder, the ROM image and the board's state.

#include <gtest/gtest.h>
#include <array>
#include <chrono>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "emulator/m1sys85_sound.h"
#include "m1/m1_fixture.h"
#include "platform/audio/mixer.h"
#include "savestate/machine_stream.h"
#include "sound/sound_system.h"

namespace orvex::m1::test {
namespace {

using orvex::test::MachineStream;
namespace audio = platform::audio;

class M1BoardTest : public M1Fixture {};

// A fixture outside a test, for the tests that run several boards side by
// side.
struct M1Rig : M1Fixture {
    void TestBody() override {}
    using M1Fixture::Board;
    using M1Fixture::emu;
    using M1Fixture::frames;
    using M1Fixture::Mem;
    using M1Fixture::Program;
    using M1Fixture::sound;
    using M1Fixture::Switch;
    using M1Fixture::TestProgram;
};

// `rig` stops at a halt, as the application's hooks stop a board, and runs
// `code` from its start.
bool StartStoppingAtHalts(M1Rig& rig, const std::vector<uint8_t>& code) {
    rig.emu->SetHaltHooks([&rig](core::TechType) { rig.Board().Stop(); }, [] {});
    rig.Program(code);
    return rig.Board().Start();
}

// A wall clock that moves at every reading: in short bursts by 20 ms, so
// that every reading closes the speed window and the automatic speed
// lengthens the frame, and between them by 50 us, so that a window spans
// more than its real cycles and the frame is shortened. The windows so
// close at every kind of pass a quiet run holds (a sample tick, a strobe, a
// FIRQ entry) and move the frame's end inside runs. Standing, it never
// moves.
class TickingClock final : public platform::Clock {
  public:
    explicit TickingClock(bool moving = true) : moving_(moving) {}
    TimePoint Now() const override {
        using std::chrono::microseconds;
        using std::chrono::milliseconds;
        if (moving_)
            now_ += readings_ % 2000 < 150 ? microseconds(milliseconds(20)) : microseconds(50);
        ++readings_;
        return now_;
    }
    int64_t Readings() const { return readings_; }

  private:
    bool moving_;
    mutable TimePoint now_{};
    mutable int64_t readings_ = 0;
};

// A rig whose board reads the ticking clock.
struct TickingRig : M1Rig {
    TickingRig() { Rebuild(&ticking); }
    TickingClock ticking;
};

constexpr int32_t kNmiCount = 0x0100;
constexpr int32_t kIrqCount = 0x0102;
constexpr int32_t kFirqCount = 0x0104;
constexpr int32_t kBankA = 0x0110;
constexpr int32_t kSwitchRows = 0x0120;

// One emulated second of the program: both banks seen, the flip timer's NMI
// every 20,000 cycles, the DUART's IRQ every 10,000, the sample chip's FIRQ,
// lamps through both 8279s, the display, the switch scan, one meter pulse
// counted and one 50p payout.
TEST_F(M1BoardTest, TheTestProgramDrivesTheWholeBoard) {
    Switch(29).State = 1;  // column 3, bit 5: sensor row 1
    sound.soundSystemType = 1;
    sound.okiNAR = 1;
    online.gameRunning = true;
    machine::MeterRecord& meter = emu->Meters.At(0, 0);
    meter.MeterEnable = 255;
    meter.MeterSelect = 1;  // cash in
    machine::CoinRecord& payout = emu->Solenoids.At(2, 0);
    payout.CoinEnabled = 255;
    payout.CoinSelect = 4;  // 50p
    TestProgram();
    RunCycles(kM1CyclesPerSecond);

    const auto& ram = Mem().RAMSpace;
    EXPECT_EQ(ram[kBankA], 0xB0);
    EXPECT_EQ(ram[kBankA + 1], 0xB1);
    const int32_t total = Board().CPU().regs.TotalCycles;
    EXPECT_NEAR(RamWord(kNmiCount), total / 20000, 1);
    EXPECT_EQ(Board().NMIEntries(), RamWord(kNmiCount));
    EXPECT_NEAR(RamWord(kIrqCount), total / 10000, 2);
    EXPECT_GT(RamWord(kFirqCount), 100);
    EXPECT_EQ(ram[kSwitchRows + 1], 0xDF);
    EXPECT_EQ(ram[kSwitchRows + 0], 0xFF);
    EXPECT_EQ(ram[kSwitchRows + 7], 0xFF) << "no coin";

    const auto& lamps = emu->Layout.Lamps;
    for (int32_t c = 0; c < 16; ++c) {
        EXPECT_GT(lamps[static_cast<size_t>(8 * c + (c & 7))].LampLevel, 0) << "column " << c;
        EXPECT_LE(lamps[static_cast<size_t>(8 * c + ((c + 1) & 7))].LampLevel, 0) << c;
    }
    EXPECT_GT(lamps[128].LampLevel, 0);
    EXPECT_GT(lamps[131].LampLevel, 0);
    EXPECT_LE(lamps[132].LampLevel, 0);
    EXPECT_GE(lamps[0].LampBrightness, config.MinDimLevel);
    EXPECT_GT(sound.ayUpdates, 0);
    EXPECT_EQ(sound.psgQueueTarget, 64000) << "the M1 keeps a second of PSG output queued";

    EXPECT_NE(Board().AlphaText().find("M1 TEST"), std::string::npos) << Board().AlphaText();
    EXPECT_NE(Board().ReelStates()[0].ReelPosition, 0);
    EXPECT_EQ(emu->Meters.At(0, 0).MeterValue, 1);
    EXPECT_EQ(online.coinIn, 10);
    EXPECT_EQ(stats.pulses[0], 1);
    EXPECT_EQ(payout.CoinsPaid, 1);
    EXPECT_EQ(online.coinOut, 50);
    EXPECT_EQ(payout.CoinActive, 0) << "released by the 30th NMI";
    EXPECT_EQ(lamps[0].LampFadeTime, config.FadeTime);
    EXPECT_EQ(Board().WatchdogResets(), 0);
}

// The board's quiet runs give, frame for frame, what clocking every part
// every pass gives: the same state, interrupts and lamps, with the sample
// chip's ticks and a coin among them. Without the sample chip's FIRQ the
// runs are long and carry the switch-row reads, lamp-column and latch
// writes and reel steps inside them; without a sample chip at all they
// carry its tick count round too. The sample chip's tick falls inside the
// runs, the NEC's asking for the FIRQ. The parameter: the sound system and
// the OKI's ready line.
struct M1LazyCase {
    int32_t soundType;
    int32_t okiNAR;
};
class M1Lazy : public ::testing::TestWithParam<M1LazyCase> {};

// The test program started on an eager board and a lazy one, with the
// case's sound fitted.
template <class Rig>
void StartEagerAndLazy(Rig& eager, Rig& lazy, const M1LazyCase& c) {
    eager.Board().SetEager(true);
    for (Rig* rig : {&eager, &lazy}) {
        rig->Switch(29).State = 1;
        rig->sound.soundSystemType = c.soundType;
        rig->sound.okiNAR = c.okiNAR;
        // The NEC's sample has ended: every sample tick asks for the FIRQ.
        if (c.soundType == 2) rig->sound.necCurrent = 1;
        rig->TestProgram();
        ASSERT_TRUE(rig->Board().Start());
    }
}

TEST_P(M1Lazy, QuietRunsMatchTheEagerBoard) {
    using Rig = M1Rig;
    Rig eager;
    Rig lazy;
    ASSERT_NO_FATAL_FAILURE(StartEagerAndLazy(eager, lazy, GetParam()));
    for (int frame = 0; frame < 60; ++frame) {
        for (Rig* rig : {&eager, &lazy}) {
            if (frame == 10) {
                ASSERT_TRUE(rig->Board().InsertCoin(8));
            }
            // Switches the program scans: changed between slices, and the
            // test switch released by the board inside one.
            if (frame == 20) rig->Switch(29).State = 0;
            if (frame == 25) {
                rig->Switch(8).State = 1;
                rig->Board().HoldTestSwitch(8, 3);
            }
        }
        for (Rig* rig : {&eager, &lazy}) {
            const int64_t until = rig->frames.frames + 1;
            while (rig->frames.frames < until && rig->Board().Running()) rig->Board().RunSlice();
        }
        ASSERT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles)
            << "frame " << frame;
        if (frame == 19 || frame == 22) {
            ASSERT_EQ(lazy.Mem().RAMSpace[kSwitchRows + 1], frame == 19 ? 0xDF : 0xFF)
                << "switch 29 as the program scanned it, frame " << frame;
        }
        ASSERT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu)) << "frame " << frame;
        ASSERT_EQ(lazy.Board().NMIEntries(), eager.Board().NMIEntries()) << "frame " << frame;
        ASSERT_EQ(lazy.Board().IRQEntries(), eager.Board().IRQEntries()) << "frame " << frame;
        ASSERT_EQ(lazy.Board().FIRQEntries(), eager.Board().FIRQEntries()) << "frame " << frame;
        for (size_t i = 0; i < lazy.emu->Layout.Lamps.size(); ++i) {
            const auto& a = lazy.emu->Layout.Lamps[i];
            const auto& b = eager.emu->Layout.Lamps[i];
            ASSERT_EQ(a.LampOnTime, b.LampOnTime) << "lamp " << i << " frame " << frame;
            ASSERT_EQ(a.LampOffTime, b.LampOffTime) << "lamp " << i;
            ASSERT_EQ(a.LampLevel, b.LampLevel) << "lamp " << i;
        }
        // The saved state above settled the reels.
        for (size_t i = 0; i < 6; ++i) {
            const auto& a = lazy.Board().ReelStates()[i];
            const auto& b = eager.Board().ReelStates()[i];
            ASSERT_EQ(std::tie(a.ReelPosition, a.ReelSinceStep, a.ReelStepInterval,
                               a.ReelSpeedCount, a.ReelStopped, a.ReelBounceTimer),
                      std::tie(b.ReelPosition, b.ReelSinceStep, b.ReelStepInterval,
                               b.ReelSpeedCount, b.ReelStopped, b.ReelBounceTimer))
                << "reel " << i << " frame " << frame;
        }
    }
    if (GetParam().okiNAR != 0 || GetParam().soundType == 2) {
        EXPECT_GT(lazy.Board().FIRQEntries(), 0) << "the sample chip's FIRQ was among the passes";
    }
    EXPECT_GT(lazy.Board().IRQEntries(), 0);
    EXPECT_GT(lazy.Board().NMIEntries(), 0);
}

// Under the ticking clock the speed window closes inside the quiet runs,
// at a sample tick, a strobe or a FIRQ entry among other passes, and the
// frame grows or shrinks there: the lazy board reads the clock at the eager
// board's passes (as many readings, so the same times) and follows it,
// slice for slice.
TEST_P(M1Lazy, WindowsClosingInsideQuietRunsMatchTheEagerBoard) {
    TickingRig eager;
    TickingRig lazy;
    ASSERT_NO_FATAL_FAILURE(StartEagerAndLazy(eager, lazy, GetParam()));
    int shrunk = 0, grown = 0;
    int32_t frame = eager.emu->Run.CyclesPerFrame;
    for (int slice = 0; slice < 150; ++slice) {
        eager.Board().RunSlice();
        lazy.Board().RunSlice();
        ASSERT_EQ(lazy.ticking.Readings(), eager.ticking.Readings()) << "slice " << slice;
        ASSERT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles)
            << "slice " << slice;
        ASSERT_EQ(lazy.emu->Run.CyclesPerFrame, eager.emu->Run.CyclesPerFrame) << "slice " << slice;
        ASSERT_EQ(lazy.Board().Loop().SpeedMeterMHz, eager.Board().Loop().SpeedMeterMHz)
            << "slice " << slice;
        ASSERT_EQ(lazy.Board().FIRQEntries(), eager.Board().FIRQEntries()) << "slice " << slice;
        ASSERT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu)) << "slice " << slice;
        const int32_t now = eager.emu->Run.CyclesPerFrame;
        shrunk += now < frame ? 1 : 0;
        grown += now > frame ? 1 : 0;
        frame = now;
    }
    EXPECT_GT(shrunk, 0);
    EXPECT_GT(grown, 0);
    EXPECT_GT(lazy.ticking.Readings(), 10000);
}

INSTANTIATE_TEST_SUITE_P(Sound, M1Lazy,
                         ::testing::Values(M1LazyCase{1, 1}, M1LazyCase{1, 0}, M1LazyCase{2, 0},
                                           M1LazyCase{0, 0}),
                         [](const auto& info) -> std::string {
                             if (info.param.soundType == 0) return "NoSampleChip";
                             if (info.param.soundType == 2) return "Nec";
                             return info.param.okiNAR != 0 ? "OkiReady" : "Oki";
                         });

// The same with the sound chips a user hears, OKI fitted: the chip's ready
// line stands high while it is idle, so the test program's poll of 2412
// asks for the FIRQ every pass of its main loop, which the quiet runs take
// inside them; the demo game leaves the FIRQ masked, standing, all along,
// and its START plays on the OKI. The runs go on through both.
struct SoundingRig {
    SoundingRig(audio::AudioLibrary& library, bool ticking)
        : sound(library, settings, {"/nonexistent", "/nonexistent", "/nonexistent"}, errors),
          clock(ticking) {
        emu.CurrentTech = core::TechType::M1;
        emu.InstallBoardServices({.clock = &clock, .random = &random, .boardSound = &chips});
        sound.Roms.SoundSystemType = 1;
        m1sys85::M1Config& options = M1KitOf(emu).Options;
        options.FadeTime = 115000;
        options.GlowTime = 1000;
        options.MinDimLevel = 63;
        options.CoinDelay = 130000;
        options.FPSDefault = 50;
    }
    M1Board& Board() { return M1KitOf(emu).Board(); }

    sound::SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    sound::SoundSystem sound;
    emulator::M1SoundBoard chips{sound};
    TickingClock clock;
    core::SeededRandom random{4321};
    emulator::Emulator emu{boxes};
};

// A sample chip's record, cell by cell: the chip is ticked inside the quiet
// runs, where a tick missed or doubled shows in its line timers.
template <class Record>
std::vector<int64_t> Cells(Record record) {
    std::vector<int64_t> cells;
    record.Visit([&](int32_t, std::string_view, auto& field) {
        if constexpr (std::is_arithmetic_v<std::remove_reference_t<decltype(field)>>)
            cells.push_back(static_cast<int64_t>(field));
    });
    return cells;
}

// The parameter: the demo game or the test program, and the clock ticking
// or standing.
class M1LazySound : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(M1LazySound, QuietRunsMatchTheEagerBoardWithTheOki) {
    const auto [demo, ticking] = GetParam();
    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    SoundingRig eager(mixer, ticking);
    SoundingRig lazy(mixer, ticking);
    eager.Board().SetEager(true);
    for (SoundingRig* rig : {&eager, &lazy}) {
        M1Board& board = rig->Board();
        if (demo) {
            board.SetRomFolder(std::filesystem::path(ORVEX_BINARY_DIR) / "demo");
            board.SetProgramRomNames({"orvex_m1_demo.bin", "", "", ""});
        } else {
            board.SetRomFolder(RomFolder());
            board.SetProgramRomNames({"m1_test.bin", "m1_bank1.bin", "", ""});
        }
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        ASSERT_TRUE(board.Start());
    }
    machine::SwitchRecord* start[] = {&eager.emu.Switches.At(24, 0), &lazy.emu.Switches.At(24, 0)};
    for (int slice = 0; slice < 600; ++slice) {
        for (SoundingRig* rig : {&eager, &lazy}) {
            if (slice == 100) {
                ASSERT_TRUE(rig->Board().InsertCoin(8));
            }
        }
        for (machine::SwitchRecord* s : start) s->State = slice >= 250 && slice < 270 ? 1 : 0;
        eager.Board().RunSlice();
        lazy.Board().RunSlice();
        ASSERT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles)
            << "slice " << slice;
        ASSERT_EQ(lazy.clock.Readings(), eager.clock.Readings()) << "slice " << slice;
        ASSERT_EQ(lazy.emu.Run.CyclesPerFrame, eager.emu.Run.CyclesPerFrame) << "slice " << slice;
        ASSERT_EQ(lazy.Board().FIRQEntries(), eager.Board().FIRQEntries()) << "slice " << slice;
        ASSERT_EQ(lazy.Board().IRQEntries(), eager.Board().IRQEntries()) << "slice " << slice;
        ASSERT_EQ(lazy.Board().NMIEntries(), eager.Board().NMIEntries()) << "slice " << slice;
        ASSERT_EQ(Cells(lazy.chips.OKI().State), Cells(eager.chips.OKI().State))
            << "slice " << slice;
        if (slice % 10 == 0) {
            ASSERT_TRUE(MachineStream(lazy.emu) == MachineStream(eager.emu)) << "slice " << slice;
        }
    }
    EXPECT_TRUE(MachineStream(lazy.emu) == MachineStream(eager.emu));
    EXPECT_EQ(lazy.chips.OkiNAR(), eager.chips.OkiNAR());
    if (demo) {
        EXPECT_EQ(lazy.Board().FIRQEntries(), 0);
        EXPECT_EQ(lazy.chips.OkiNAR(), 1) << "the FIRQ stood, masked";
        EXPECT_NE(lazy.Board().AlphaText(), "ORVEX M1 DEMO   ") << "the game was played";
    } else {
        EXPECT_GT(lazy.Board().FIRQEntries(), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, M1LazySound,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Demo" : "Test") +
                                    (std::get<1>(info.param) ? "TickingClock" : "");
                         });

// An interrupt that stands masked when a quiet run starts is taken at the
// instruction that unmasks it, as the eager board takes it; the handler
// (RTI) leaves the request standing, so it is taken again after every RTI.
TEST(M1Lazy, AMaskedInterruptIsTakenWhereTheMaskClears) {
    using Rig = M1Rig;
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        int64_t (M1Board::*entries)() const;
    };
    // The DUART's timer set to ask for the IRQ after 100 cycles.
    const std::vector<uint8_t> timerAsks = {
        0x86, 0x60, 0xB7, 0x20, 0x74,  // LDA #$60; STA ACR: timer mode
        0x86, 0x00, 0xB7, 0x20, 0x76,  // LDA #0;   STA CTUR
        0x86, 0x64, 0xB7, 0x20, 0x77,  // LDA #100; STA CTLR
        0xB6, 0x20, 0x7E,              // LDA start counter
        0x86, 0x08, 0xB7, 0x20, 0x75,  // LDA #8;   STA IMR: counter ready
    };
    const auto then = [](std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        // The timer's IRQ held by the reset's mask through a 16,000-cycle
        // loop; ANDCC then unmasks it.
        {"IRQ",
         then(timerAsks,
              {
                  0x8E, 0x07, 0xD0,              // LDX #2000
                  0x30, 0x1F, 0x26, 0xFC,        // LEAX -1,X; BNE
                  0x1C, 0xEF,                    // ANDCC #$EF
                  0x7C, 0x01, 0x00, 0x20, 0xFB,  // INC $0100; BRA
              }),
         &M1Board::IRQEntries},
        // The sample chip's ready line, polled under the reset's mask, asks
        // for the FIRQ; the loop, then ANDCC, unmask it.
        {"FIRQ",
         {
             0xB6, 0x24, 0x12,              // LDA $2412: the FIRQ asked for
             0x8E, 0x07, 0xD0,              // LDX #2000
             0x30, 0x1F, 0x26, 0xFC,        // LEAX -1,X; BNE
             0x1C, 0xBF,                    // ANDCC #$BF
             0x7C, 0x01, 0x00, 0x20, 0xFB,  // INC $0100; BRA
         },
         &M1Board::FIRQEntries},
        // The same unmasked by the CC a PULS pulls, and by a TFR into CC;
        // the PULS and TFR before them leave CC alone.
        {"IRQ by PULS",
         then(then({0x10, 0xCE, 0x1F, 0x00}, timerAsks),  // LDS #$1F00
              {
                  0x8E, 0x07, 0xD0,              // LDX #2000
                  0x34, 0x10, 0x35, 0x10,        // PSHS X; PULS X
                  0x30, 0x1F, 0x26, 0xF8,        // LEAX -1,X; BNE
                  0x4F, 0x34, 0x02, 0x35, 0x01,  // CLRA; PSHS A; PULS CC
                  0x7C, 0x01, 0x00, 0x20, 0xFB,  // INC $0100; BRA
              }),
         &M1Board::IRQEntries},
        {"FIRQ by TFR",
         {
             0x10, 0xCE, 0x1F, 0x00,        // LDS #$1F00
             0xB6, 0x24, 0x12,              // LDA $2412: the FIRQ asked for
             0x8E, 0x07, 0xD0,              // LDX #2000
             0x1F, 0x12,                    // TFR X,Y
             0x30, 0x1F, 0x26, 0xFA,        // LEAX -1,X; BNE
             0x4F, 0x1F, 0x8A,              // CLRA; TFR A,CC
             0x7C, 0x01, 0x00, 0x20, 0xFB,  // INC $0100; BRA
         },
         &M1Board::FIRQEntries},
    };
    for (const Case& c : cases) {
        Rig eager;
        Rig lazy;
        eager.Board().SetEager(true);
        for (Rig* rig : {&eager, &lazy}) {
            rig->sound.okiNAR = 1;
            rig->Program(c.code);
            ASSERT_TRUE(rig->Board().Start());
        }
        for (int slice = 0; slice < 3; ++slice) {
            eager.Board().RunSlice();
            lazy.Board().RunSlice();
            ASSERT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles)
                << c.name;
            EXPECT_EQ((lazy.Board().*c.entries)(), (eager.Board().*c.entries)())
                << c.name << " slice " << slice;
            EXPECT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu))
                << c.name << " slice " << slice;
        }
        EXPECT_GT((lazy.Board().*c.entries)(), 0) << c.name;
    }
}

// The lamp multiplex strobes inside a quiet run at the pass where the eager
// board strobes: a program that writes the 8279's display RAM without
// pause changes some column's byte one instruction either side of many
// strobes, and the lamps show which byte the strobe took.
TEST(M1Lazy, LampColumnsAreStrobedAtTheEagerBoardsPass) {
    using Rig = M1Rig;
    std::vector<uint8_t> code = {
        0x86, 0x01, 0xB7, 0x20, 0xC4,  // E000 LDA #1; STA latch PSU relay
        0x86, 0x90, 0xB7, 0x20, 0x31,  // E005 LDA #$90; STA: display RAM from 0
        0xB6, 0x01, 0x00,              // E00A LDA $0100
    };
    for (int column = 0; column < 16; ++column) {
        for (const uint8_t byte : {0xB7, 0x20, 0x30}) code.push_back(byte);  // STA, auto-increment
    }
    for (const uint8_t byte : {0x7C, 0x01, 0x00, 0x20, 0xC3})
        code.push_back(byte);  // INC $0100; BRA E005
    Rig eager;
    Rig lazy;
    eager.Board().SetEager(true);
    for (Rig* rig : {&eager, &lazy}) {
        rig->Program(code);
        ASSERT_TRUE(rig->Board().Start());
    }
    for (int frame = 0; frame < 100; ++frame) {
        for (Rig* rig : {&eager, &lazy}) {
            const int64_t until = rig->frames.frames + 1;
            while (rig->frames.frames < until && rig->Board().Running()) rig->Board().RunSlice();
        }
        ASSERT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles);
        for (size_t i = 0; i < 128; ++i) {
            const auto& a = lazy.emu->Layout.Lamps[i];
            const auto& b = eager.emu->Layout.Lamps[i];
            ASSERT_EQ(std::tie(a.LampOnTime, a.LampOffTime, a.LampOnTimeHeld),
                      std::tie(b.LampOnTime, b.LampOffTime, b.LampOnTimeHeld))
                << "lamp " << i << " frame " << frame;
        }
        ASSERT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu)) << "frame " << frame;
    }
}

// A prefixed opcode the datasheet leaves out counts no cycles, which is
// reported and halts: inside a quiet run the lazy board halts at it, where
// the eager board halts.
TEST(M1Halt, AnInstructionOfNoCyclesHaltsAQuietRunThere) {
    using Rig = M1Rig;
    const std::vector<uint8_t> code = {
        0x8E, 0x01, 0x00,  // E000 LDX #$100
        0x30, 0x1F,        // E003 LEAX -1,X
        0x26, 0xFC,        // E005 BNE E003
        0x10, 0x00,        // E007 an undefined page-2 opcode
        0x20, 0xF5,        // E009 BRA E000
    };
    Rig eager;
    Rig lazy;
    eager.Board().SetEager(true);
    for (Rig* rig : {&eager, &lazy}) {
        ASSERT_TRUE(StartStoppingAtHalts(*rig, code));
        for (int slice = 0; slice < 100 && rig->Board().Running(); ++slice) rig->Board().RunSlice();
        ASSERT_FALSE(rig->Board().Running());
        const auto& lines = rig->emu->Log.OutPutList();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("ZERO Cycles") != std::string::npos;
                                }),
                  1);
    }
    EXPECT_EQ(lazy.Board().CPU().regs.pc, 0xE009);
    EXPECT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles);
    EXPECT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu));
}

// A halt from inside an instruction (here the debugger's cycle breakpoint)
// stops the lazy board at the instruction where the eager board stops, not
// at the end of the quiet run it fell in.
TEST(M1Halt, AQuietRunStopsAtTheInstructionThatHalts) {
    using Rig = M1Rig;
    Rig eager;
    Rig lazy;
    eager.Board().SetEager(true);
    constexpr int32_t kBreakAt = 123457;
    for (Rig* rig : {&eager, &lazy}) {
        rig->emu->SetHaltHooks([rig](core::TechType) { rig->Board().Stop(); }, [] {});
        rig->TestProgram();
        debugger::DebuggerSettings& debug = rig->emu->Debug;
        debug.DebugDisabled[0] = 0;
        debug.MainDebugState.BreakCyclesEnabled = 1;
        debug.MainDebugState.BreakCyclesValue = kBreakAt;
        ASSERT_TRUE(rig->Board().Start());
        for (int slice = 0; slice < 100 && rig->Board().Running(); ++slice) rig->Board().RunSlice();
        ASSERT_FALSE(rig->Board().Running());
    }
    const cpu6809::M6809Registers& stopped = lazy.Board().CPU().regs;
    EXPECT_GE(stopped.TotalCycles, kBreakAt);
    EXPECT_LT(stopped.TotalCycles, kBreakAt + 20);
    EXPECT_EQ(stopped.TotalCycles, eager.Board().CPU().regs.TotalCycles);
    EXPECT_EQ(stopped.pc, eager.Board().CPU().regs.pc);
    EXPECT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu));
}

// A PC or opcode break set while the board runs is read by the next quiet
// run, which stops at the instruction the eager board stops at.
TEST(M1Halt, BreaksSetWhileRunningStopAQuietRun) {
    using Rig = M1Rig;
    const std::vector<uint8_t> code = {
        0x8E, 0x00, 0x40,  // E000 LDX #$40
        0x30, 0x1F,        // E003 LEAX -1,X
        0x26, 0xFC,        // E005 BNE E003
        0x7C, 0x01, 0x00,  // E007 INC $0100
        0x20, 0xF4,        // E00A BRA E000
    };
    struct Case {
        const char* name;
        void (*set)(debugger::DebuggerState&);
        const char* box;
    };
    const Case cases[] = {
        {"PC break",
         [](debugger::DebuggerState& d) {
             d.BreakPCEnabled = 1;
             d.BreakPCAddress = 0xE00A;
         },
         "M1CPU.pc = E00A"},
        {"opcode break",
         [](debugger::DebuggerState& d) {
             d.BreakOpcodeEnabled = 1;
             d.BreakOpcodeValue = 0x7C;
         },
         "OpCode = 7C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig eager;
        Rig lazy;
        eager.Board().SetEager(true);
        for (Rig* rig : {&eager, &lazy}) {
            ASSERT_TRUE(StartStoppingAtHalts(*rig, code));
            rig->Board().RunSlice();
            c.set(rig->emu->Debug.MainDebugState);
            for (int slice = 0; slice < 100 && rig->Board().Running(); ++slice)
                rig->Board().RunSlice();
            ASSERT_FALSE(rig->Board().Running());
            EXPECT_EQ(rig->emu->Log.OutputBox(), c.box);
        }
        EXPECT_EQ(lazy.Board().CPU().regs.pc, 0xE00A);
        EXPECT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles);
        EXPECT_TRUE(MachineStream(*lazy.emu) == MachineStream(*eager.emu));
    }
}

// A halt between frames leaves the hardware window showing the stopped
// processor, not the frame before it: the stop refreshes the debugger.
// The set-up clears each reel's stepper cells from the coil pattern to the
// opto, the pattern history among them, and no cell past the opto.
TEST_F(M1BoardTest, TheResetClearsEveryReelsStepperCells) {
    for (chips::ReelDriveState& r : Board().ReelStates()) {
        r.ReelCoilPattern = r.ReelPrevCoilPattern = r.ReelPhase = r.ReelPrevPhase = 5;
        r.ReelPosition = r.ReelPositionWrapped = r.ReelOpto = 5;
        r.ReelCoilHistory.fill(9);
        r.ReelSpeedCount = 3;
    }
    Board().Reset();
    for (const chips::ReelDriveState& r : Board().ReelStates()) {
        EXPECT_EQ(r.ReelCoilPattern + r.ReelPrevCoilPattern + r.ReelPhase + r.ReelPrevPhase, 0);
        EXPECT_EQ(r.ReelPosition + r.ReelPositionWrapped + r.ReelOpto, 0);
        EXPECT_EQ(r.ReelCoilHistory, (std::array<int32_t, 7>{}));
        EXPECT_EQ(r.ReelSpeedCount, 3);
    }
}

TEST_F(M1BoardTest, AHaltRefreshesTheHardwareViewAtTheStop) {
    const std::vector<uint8_t> code = {
        0x8E, 0x00, 0x40,  // E000 LDX #$40
        0x30, 0x1F,        // E003 LEAX -1,X
        0x26, 0xFC,        // E005 BNE E003
        0x7C, 0x01, 0x00,  // E007 INC $0100
        0x20, 0xF4,        // E00A BRA E000
    };
    struct Case {
        const char* name;
        void (*set)(debugger::DebuggerState&);
    };
    const Case cases[] = {
        {"write watch",
         [](debugger::DebuggerState& d) {
             d.WriteWatches[0].Enabled = 1;
             d.WriteWatches[0].Address = 0x0100;
             d.WriteWatches[0].Data = 3;
         }},
        {"PC break",
         [](debugger::DebuggerState& d) {
             d.BreakPCEnabled = 1;
             d.BreakPCAddress = 0xE00A;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        emu->SetHaltHooks([this](core::TechType) { Board().Stop(); }, [] {});
        Program(code);
        emu->Debug.MainDebugState = {};
        emu->Debug.DebugDisabled[0] = 0;
        c.set(emu->Debug.MainDebugState);
        ASSERT_TRUE(Board().Start());
        for (int slice = 0; slice < 100 && Board().Running(); ++slice) Board().RunSlice();
        ASSERT_FALSE(Board().Running());
        const cpu6809::M6809Registers& r = Board().CPU().regs;
        EXPECT_EQ(Board().HardwareView().RegPC, r.pc);
        EXPECT_EQ(Board().HardwareView().TotalCyclesOut, r.TotalCycles);
    }
}

// A meter too wide for the eight-digit reading keeps the long-term reading
// and says so once while it stays too wide, not at every frame; the M1 and
// the System 85 share this refresh.
TEST_F(M1BoardTest, AMeterTooHighForItsReadingIsReportedOnce) {
    machine::MeterRecord& meter = emu->Meters.At(2, emu->CurrentProfile);
    meter.MeterSelect = 3;  // token in
    const size_t kTokenIn = 2;
    const struct {
        int32_t value;
        double reading;
        size_t boxes;
    } frames[] = {
        {12345678, 12345678, 0}, {100000000, 12345678, 1}, {100000001, 12345678, 1},
        {99999999, 99999999, 1}, {-10000000, 99999999, 2},
    };
    const size_t before = boxes.shown.size();
    for (const auto& f : frames) {
        SCOPED_TRACE(f.value);
        meter.MeterValue = f.value;
        Board().UpdatePeripherals();
        EXPECT_EQ(stats.longTerm[kTokenIn], f.reading);
        ASSERT_EQ(boxes.shown.size() - before, f.boxes);
    }
    EXPECT_EQ(boxes.shown.back().text, "Meter Value Too High!");
}

// A program that writes the watchdog once is reset 50 blocks of 1000 passes
// later and starts afresh; one that never writes it runs on.
TEST_F(M1BoardTest, TheWatchdogResetsOnceBetweenSlices) {
    struct Row {
        bool kick;
        int64_t resets;
    };
    for (const Row row : {Row{true, 2}, Row{false, 0}}) {
        // INC $1000 (RAM survives a reset); STA $20C5 or NOP NOP NOP; BRA *
        std::vector<uint8_t> code = {0x7C, 0x10, 0x00};
        if (row.kick) {
            code.insert(code.end(), {0xB7, 0x20, 0xC5});
        } else {
            code.insert(code.end(), {0x12, 0x12, 0x12});
        }
        code.insert(code.end(), {0x20, 0xFE});
        Rebuild();
        Mem().RAMSpace[0x1000] = 0;
        Program(code);
        ASSERT_TRUE(Board().Start());
        // A frame is 40,000 cycles and 50 blocks of the 3-cycle loop are
        // 150,000: eleven slices hold two resets and a part of a third run.
        for (int i = 0; i < 11; ++i) Board().RunSlice();
        EXPECT_TRUE(Board().Running()) << row.kick;
        if (row.kick) {
            EXPECT_EQ(Board().WatchdogResets(), row.resets);
            EXPECT_TRUE(Logged(*emu, "RUNNING: \tm6809 STARTED"));
            EXPECT_EQ(Mem().RAMSpace[0x1000], Board().WatchdogResets() + 1);
        } else {
            EXPECT_EQ(Board().WatchdogResets(), 0);
            EXPECT_EQ(Mem().RAMSpace[0x1000], 1);
        }
    }
}

TEST(M1AutoSpeed, TheLadderAddsItsRulesAndClamps) {
    struct Row {
        int32_t d;
        int32_t change;
    };
    for (const Row row : {Row{40000, 0}, Row{40001, -7}, Row{39999, 5}, Row{51000, -5107},
                          Row{29000, 155}, Row{-5, 155}}) {
        EXPECT_EQ(M1AutoSpeedStep(40000, row.d), 40000 + row.change) << row.d;
    }
    EXPECT_EQ(M1AutoSpeedStep(100, 60000), machine::kMinCyclesPerFrame);
    EXPECT_EQ(M1AutoSpeedStep(239990, 5000), machine::kMaxCyclesPerFrame);
}

// Where each image lands, what the size line says, and the sets that are
// refused with the image left as it was.
TEST_F(M1BoardTest, RomSetsArePlacedBySizeAndBadSetsLeaveTheImage) {
    struct Row {
        std::vector<size_t> sizes;
        size_t firstAt;  // where the first file's first byte lands
        const char* sizeLine;
    };
    const Row rows[] = {
        {{0x8000}, 0x8000, "CONFIG: \t32KB ROM Detected"},
        {{0x4000, 0x8000}, 0x4000, "CONFIG: \t48KB ROM Detected"},
        {{0x10000}, 0, "CONFIG: \t64KB ROM Detected"},
        {{0x10000, 0x10000}, 0, "CONFIG: \t128KB ROM Detected"},
        {{0xFFFF}, 1, "CONFIG: \t63.9990234375KB ROM Detected"},
        {{40000}, 0x63C0, "CONFIG: \t39.0625KB ROM Detected"},
        {{1}, 0xFFFF, "CONFIG: \t0.0009765625KB ROM Detected"},
        {{0x10000, 0x7FFF}, 0, "CONFIG: \t95.9990234375KB ROM Detected"},
    };
    for (const Row& row : rows) {
        std::array<std::string, 4> names{};
        for (size_t i = 0; i < row.sizes.size(); ++i) {
            names[i] = std::array{"f0.bin", "f1.bin", "f2.bin", "f3.bin"}[i];
            WriteRom(names[i], std::vector<uint8_t>(row.sizes[i], static_cast<uint8_t>(0xA0 + i)));
        }
        Load(roms.Path(), names);
        EXPECT_TRUE(Logged(*emu, row.sizeLine)) << row.sizeLine;
        EXPECT_EQ(Mem().ROMSpace[row.firstAt], 0xA0);
        if (row.firstAt > 0) {
            EXPECT_EQ(Mem().ROMSpace[row.firstAt - 1], 0);
        }
        if (row.sizes.size() == 2) {
            EXPECT_EQ(Mem().ROMSpace[row.firstAt + row.sizes[0]], 0xA1);
        }
        EXPECT_EQ(Mem().ROMSpace16[0xFFFF], Mem().ROMSpace[0xFFFF] * 256 + Mem().RAMSpace[0]);
    }
    const uint8_t kept = Mem().ROMSpace[0x10000];
    WriteRom("big.bin", std::vector<uint8_t>(kM1ImageLimit, 0x55));
    for (const std::array<std::string, 4>& names :
         {std::array<std::string, 4>{"f0.bin", "missing.bin", "", ""},
          std::array<std::string, 4>{"../f0.bin", "", "", ""},
          std::array<std::string, 4>{"f0.bin", "big.bin", "", ""}}) {
        Load(roms.Path(), names);
        EXPECT_EQ(Mem().ROMSpace[0x10000], kept) << names[0] << " " << names[1];
    }
    EXPECT_TRUE(Logged(*emu, "INITIALISE: \tROM File Found"));
    EXPECT_TRUE(Logged(*emu, "INIT FAIL!: \tROM File NOT Found"));
    EXPECT_TRUE(
        Logged(*emu, "INIT FAIL!: \tROM file missing.bin is not in " + roms.Path().string()));
    EXPECT_TRUE(Logged(*emu, "INIT FAIL!: \tROM file big.bin does not fit the M1's 512 KB"));
}

// A smaller program after a larger one: the first bank holds the new image
// and zeros only; the banks above keep what the larger one left there.
TEST_F(M1BoardTest, ASmallerImageClearsTheFirstBankOnly) {
    WriteRom("large.bin", std::vector<uint8_t>(kM1ImageLimit, 0xA5));
    for (const size_t size : {size_t{0x8000}, size_t{0x10000}, size_t{0x20000}}) {
        WriteRom("small.bin", std::vector<uint8_t>(size, 0x5A));
        Load(roms.Path(), {"large.bin", "", "", ""});
        ASSERT_EQ(Mem().ROMSpace[kM1ImageLimit - 1], 0xA5);
        Load(roms.Path(), {"small.bin", "", "", ""});
        const auto rom = Mem().ROMSpace.begin();
        const std::ptrdiff_t at = size < 0x10000 ? 0x10000 - static_cast<std::ptrdiff_t>(size) : 0;
        const std::ptrdiff_t end = at + static_cast<std::ptrdiff_t>(size);
        const auto limit = static_cast<std::ptrdiff_t>(kM1ImageLimit);
        EXPECT_EQ(std::count(rom, rom + at, 0), at) << size;
        EXPECT_EQ(std::count(rom + at, rom + end, 0x5A), end - at) << size;
        EXPECT_EQ(std::count(rom + end, rom + limit, 0xA5), limit - end) << size;
    }
}

// The demo game: a coin lights CREDIT and START, START runs the chase and
// the display follows.
TEST_F(M1BoardTest, TheDemoGameTakesACoinAndPlays) {
    emu->Layout.Alphas[0].AlphaReverse = 1;
    Load(std::filesystem::path(ORVEX_BINARY_DIR) / "demo", {"orvex_m1_demo.bin", "", "", ""});
    Board().ResetM1();
    RunFrames(10);
    EXPECT_EQ(Board().AlphaText(), "ORVEX M1 DEMO   ");
    ASSERT_TRUE(Board().InsertCoin(8));
    RunFrames(25);
    EXPECT_EQ(Board().AlphaText(), "PRESS START     ");
    EXPECT_GT(emu->Layout.Lamps[1].LampLevel, 0) << "CREDIT";
    Switch(24).State = 1;
    RunFrames(5);
    Switch(24).State = 0;
    EXPECT_EQ(Board().AlphaText(), "GOOD LUCK       ");
    RunFrames(100);
    const std::string end = Board().AlphaText();
    EXPECT_TRUE(end == "WINNER          " || end == "TRY AGAIN       ") << end;
    EXPECT_LE(emu->Layout.Lamps[1].LampLevel, 0) << "the credit was taken";
}

}  // namespace
}  // namespace orvex::m1::test

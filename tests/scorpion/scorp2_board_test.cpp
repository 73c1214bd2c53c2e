// The Scorpion 2 board: our assembled test program on the board, the ROM
// loader and its descramble, the memory map's rules, the interrupts, the
// watchdog and the loop's speed window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "boards/scorpion/scorp2_memory_map.h"
#include "emulator/scorpion_kit.h"
#include "savestate/machine_stream.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

class Scorp2 : public ScorpionFixture {};

constexpr size_t kIrqCount = 0x100;
constexpr size_t kFirqCount = 0x102;
constexpr size_t kPages = 0x110;
constexpr size_t kSwitchColumns = 0x120;

TEST_F(Scorp2, TheTestProgramPagesLampsTheDisplayMetersAndInterrupts) {
    machine::MeterRecord& meter = emu->Meters.At(0, emu->CurrentProfile);
    meter.MeterEnable = 255;
    meter.MeterSelect = 1;
    Switch(2 * 8 + 5).State = 1;
    TestProgram("scorp2_test.bin");
    RunFrames(40);
    const auto& ram = Mem().RAMSpace;
    for (size_t page = 0; page < 4; ++page)
        EXPECT_EQ(ram[kPages + page], 0xA0 + page) << "page " << page;
    EXPECT_EQ(Board().AlphaText(), "ORVEX SCORP2    ");
    EXPECT_EQ(ram[kSwitchColumns + 2], 0x20);
    EXPECT_EQ(ram[kSwitchColumns + 0], 0x20) << "switch 5 reads closed without a dot matrix";
    const int32_t irqs = RamWord(kIrqCount);
    EXPECT_GT(irqs, 500);
    EXPECT_NEAR(Board().IrqEntries(), irqs, 1) << "a frame can end inside the handler";
    EXPECT_EQ(ram[kFirqCount], 1);
    EXPECT_EQ(Board().FirqEntries(), 1);
    EXPECT_EQ(meter.MeterValue, 1);
    EXPECT_EQ(stats.pulses[0], 1);
    const auto& lamps = emu->Layout.Lamps;
    for (size_t s = 0; s < 16; ++s) {
        EXPECT_GT(lamps[s * 8 + (s & 7)].LampLevel, 0) << "strobe " << s;
        EXPECT_LE(lamps[s * 8 + ((s + 1) & 7)].LampLevel, 0) << "strobe " << s;
    }
    for (size_t n = 128; n < 136; ++n) EXPECT_GT(lamps[n].LampLevel, 0) << n;
    EXPECT_LE(lamps[136].LampLevel, 0);
}

// The board's quiet runs give, frame for frame, what clocking every part
// every pass gives: the same state, interrupts, lamps and reels, with a
// coin, the test switch, a switch change, the speed window closing, masked
// and waiting interrupts and the watchdog among them.
TEST(Scorp2Lazy, QuietRunsMatchTheEagerBoard) {
    using Rig = ScorpionRig;
    for (const char* program : {"scorp2_quiet.bin", "scorp2_test.bin", "scorp2_watchdog.bin"}) {
        SCOPED_TRACE(program);
        Rig eager;
        Rig lazy;
        eager.Board().SetEager(true);
        for (Rig* rig : {&eager, &lazy}) {
            machine::MeterRecord& meter = rig->emu->Meters.At(0, rig->emu->CurrentProfile);
            meter.MeterEnable = 255;
            meter.MeterSelect = 1;
            rig->Switch(2 * 8 + 5).State = 1;
            rig->TestProgram(program);
            ASSERT_TRUE(rig->Board().Start());
        }
        for (int frame = 0; frame < 150; ++frame) {
            for (Rig* rig : {&eager, &lazy}) {
                if (frame == 10) {
                    ASSERT_TRUE(rig->Board().InsertCoin(0x04, 130000));
                }
                if (frame == 20) rig->Board().HoldTestSwitch(13, 30);
                if (frame == 30) rig->Switch(7 * 8 + 1).State = 1;
                // The speed window closes now and then, and the frame's
                // length follows.
                if (frame % 7 == 0) rig->clock.Advance(std::chrono::milliseconds(frame % 3 * 15));
                const int64_t until = rig->frames.frames + 1;
                while (rig->frames.frames < until && rig->Board().Running())
                    rig->Board().RunSlice();
            }
            Scorp2Board& a = lazy.Board();
            Scorp2Board& b = eager.Board();
            ASSERT_EQ(a.CPU().regs.TotalCycles, b.CPU().regs.TotalCycles) << "frame " << frame;
            ASSERT_TRUE(orvex::test::MachineStream(*lazy.emu) ==
                        orvex::test::MachineStream(*eager.emu))
                << "frame " << frame;
            ASSERT_EQ(a.IrqEntries(), b.IrqEntries()) << "frame " << frame;
            ASSERT_EQ(a.FirqEntries(), b.FirqEntries()) << "frame " << frame;
            ASSERT_EQ(a.WatchdogResets(), b.WatchdogResets()) << "frame " << frame;
            ASSERT_EQ(lazy.emu->Run.CyclesPerFrame, eager.emu->Run.CyclesPerFrame);
            for (size_t i = 0; i < a.ReelStates().size(); ++i)
                ASSERT_EQ(a.ReelStates()[i].ReelPosition, b.ReelStates()[i].ReelPosition)
                    << "reel " << i << " frame " << frame;
            for (size_t i = 0; i < lazy.emu->Layout.Lamps.size(); ++i) {
                const auto& x = lazy.emu->Layout.Lamps[i];
                const auto& y = eager.emu->Layout.Lamps[i];
                ASSERT_EQ(x.LampOnTime, y.LampOnTime) << "lamp " << i << " frame " << frame;
                ASSERT_EQ(x.LampOffTime, y.LampOffTime) << "lamp " << i;
                ASSERT_EQ(x.LampLevel, y.LampLevel) << "lamp " << i;
            }
        }
        EXPECT_GT(lazy.Board().IrqEntries() + lazy.Board().WatchdogResets(), 0);
    }
}

// A dot-matrix board that logs each reach of the main board, with the
// main processor's cycle count, and each turn in order. Like a parked
// board it keeps a count of quiet turns ahead, which a byte or a reset
// ends; each busy turn changes the status and is followed by a few more.
class LoggingDotMatrix final : public DotMatrixPort {
  public:
    struct Event {
        char kind;  // Send, Reset, Status read, Turn, Busy turn, X: too many late
        int32_t value;
        int32_t cycles;
        bool operator==(const Event&) const = default;
    };
    explicit LoggingDotMatrix(Scorp2Board& main) : main_(main) {}
    bool Enabled() const override { return true; }
    bool TurnsInRun() const override { return true; }
    void SendToDotMatrix(int32_t value) override {
        Note('S', value);
        quiet_ = 0;
    }
    void ResetDotMatrix() override {
        Note('R', 0);
        quiet_ = 0;
    }
    int32_t Status() const override {
        Note('?', status_);
        return status_;
    }
    void RunTurn() override {
        if (quiet_ > 0) {
            --quiet_;
            log_.push_back({'T', 0, 0});
            return;
        }
        ++busy_;
        status_ = (status_ + 9) & 0xFF;
        quiet_ = busy_ * 5 % 23;
        log_.push_back({'B', status_, 0});
        // Now and then a turn halts the machine, as a halting line does.
        if (busy_ % 997 == 0) main_.Stop();
    }
    int32_t QuietTurns() override { return quiet_; }
    void RunQuietTurns(int32_t turns) override {
        if (turns > quiet_) log_.push_back({'X', turns, quiet_});
        late_ += turns;
        for (int32_t i = 0; i < turns; ++i) RunTurn();
    }
    void Stop() override {}
    const std::vector<Event>& Log() const { return log_; }
    int64_t Late() const { return late_; }
    int64_t Count(char kind) const { return std::ranges::count(log_, kind, &Event::kind); }

  private:
    void Note(char kind, int32_t value) const {
        log_.push_back({kind, value, main_.CPU().regs.TotalCycles});
    }
    Scorp2Board& main_;
    mutable std::vector<Event> log_;
    int32_t quiet_ = 0;
    int32_t busy_ = 0;
    int32_t status_ = 0;
    int64_t late_ = 0;
};

// The turns inside a run of the main processor's quiet passes keep their
// place and the quiet ones run late, but every send, reset and status read
// finds the board with exactly the turns behind it that the eager
// interleaving gives, at odd cycles and between turns of all kinds: the two
// logs agree event for event, and a turn that halts the machine stops it
// after the same instruction.
TEST(Scorp2Lazy, TheDotMatrixBoardIsCaughtUpBeforeEveryReach) {
    using Rig = ScorpionRig;
    // C009: read the status, wait 7 to 224 cycles, count; every 8th round
    // send the count, every 256th reset the board; read the status through
    // switch column 0.
    const std::vector<uint8_t> code = {
        0x10, 0xCE, 0x1F, 0x00,  // C000 LDS #$1F00
        0x86, 0x01,              // LDA #1
        0xB7, 0x29, 0x00,        // STA $2900 (reset line high)
        0xB6, 0x20, 0x00,        // C009 LDA $2000
        0xB7, 0x01, 0x00,        // STA $0100
        0xF6, 0x01, 0x01,        // LDB $0101
        0xC4, 0x1F,              // ANDB #$1F
        0x5C,                    // INCB
        0x12,                    // C015 NOP
        0x5A,                    // DECB
        0x26, 0xFC,              // BNE C015
        0x7C, 0x01, 0x01,        // INC $0101
        0xB6, 0x01, 0x01,        // LDA $0101
        0x85, 0x07,              // BITA #7
        0x26, 0x03,              // BNE C026
        0xB7, 0x28, 0x00,        // STA $2800
        0x81, 0xC8,              // C026 CMPA #$C8
        0x26, 0x05,              // BNE C02F
        0x7F, 0x29, 0x00,        // CLR $2900
        0x12, 0x12,              // NOP NOP
        0xB6, 0x23, 0x00,        // C02F LDA $2300
        0xB7, 0x01, 0x02,        // STA $0102
        0x20, 0xD2,              // BRA C009
    };
    std::vector<uint8_t> image(0x4000, 0x3B);  // RTI for every vector
    std::ranges::copy(code, image.begin());
    image[0x3FFE] = 0xC0;
    image[0x3FFF] = 0x00;
    Rig eager;
    Rig lazy;
    eager.Board().SetEager(true);
    LoggingDotMatrix eagerBoard(eager.Board());
    LoggingDotMatrix lazyBoard(lazy.Board());
    eager.Board().SetDotMatrixPort(&eagerBoard);
    lazy.Board().SetDotMatrixPort(&lazyBoard);
    for (Rig* rig : {&eager, &lazy}) {
        Scorp2KitOf(*rig->emu).Options.MDM = 1;
        rig->WriteRom("reach.bin", image);
        ASSERT_TRUE(rig->Load(rig->roms.Path(), {"reach.bin", "", "", ""}));
        rig->Board().Reset();
        ASSERT_TRUE(rig->Board().Start());
    }
    // Where each rig's halts stopped its processor; Go restarts it.
    std::vector<int32_t> eagerHalts;
    std::vector<int32_t> lazyHalts;
    for (int frame = 0; frame < 60; ++frame) {
        for (Rig* rig : {&eager, &lazy}) {
            const int64_t until = rig->frames.frames + 1;
            while (rig->frames.frames < until) {
                if (!rig->Board().Running()) {
                    (rig == &lazy ? lazyHalts : eagerHalts)
                        .push_back(rig->Board().CPU().regs.TotalCycles);
                    ASSERT_TRUE(rig->Board().Start());
                }
                rig->Board().RunSlice();
            }
        }
        ASSERT_EQ(lazyHalts, eagerHalts) << "frame " << frame;
        const std::vector<LoggingDotMatrix::Event>& a = lazyBoard.Log();
        const std::vector<LoggingDotMatrix::Event>& b = eagerBoard.Log();
        const auto [x, y] = std::ranges::mismatch(a, b);
        ASSERT_TRUE(x == a.end() && y == b.end())
            << "frame " << frame << ", event " << (x - a.begin()) << ": "
            << (x == a.end() ? '-' : x->kind) << " where the eager board has "
            << (y == b.end() ? '-' : y->kind);
        ASSERT_TRUE(orvex::test::MachineStream(*lazy.emu) == orvex::test::MachineStream(*eager.emu))
            << "frame " << frame;
    }
    EXPECT_GT(lazyBoard.Late(), 10000) << "turns ran late";
    EXPECT_EQ(eagerBoard.Late(), 0);
    EXPECT_GT(lazyBoard.Count('?'), 10000);
    EXPECT_GT(lazyBoard.Count('S'), 1000);
    EXPECT_GT(lazyBoard.Count('R'), 10);
    EXPECT_GT(lazyBoard.Count('B'), 1000);
    EXPECT_EQ(lazyBoard.Count('X'), 0);
    EXPECT_GT(lazyHalts.size(), 1u);
}

TEST_F(Scorp2, AScrambledSetIsDescrambledIntoTheSameImage) {
    TestProgram("scorp2_test.bin");
    const std::vector<uint8_t> plain(Mem().ROMSpace.begin(), Mem().ROMSpace.begin() + 0x10000);
    WriteRom("raw.bin", Scramble(ReadFile(RomFolder() / "scorp2_test.bin")));
    Scorp2KitOf(*emu).Options.MDM = 0;
    std::fill(Mem().ROMSpace.begin(), Mem().ROMSpace.end(), uint8_t{0});
    ASSERT_TRUE(Load(roms.Path(), {"raw.bin", "", "", ""}));
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), Mem().ROMSpace.begin()));
    EXPECT_TRUE(Logged("DECSCRAMBLED: \tROM Descramble Complete"));
    EXPECT_TRUE(Logged("CONFIG: \t64KB ROM Detected"));
    EXPECT_EQ(Mem().ROMSpace16[0xFFFE], (plain[0xFFFE] << 8) | plain[0xFFFF]);
    EXPECT_EQ(Mem().ROMSpace16[0xFFFF], plain[0xFFFF] << 8 | Mem().RAMSpace[0]);
}

// A word read in the fixed ROM comes from the word view, one in RAM from
// its two bytes at once, any other through the slow path: every one of them
// reads as its two bytes do, those across a region's edge and the last
// (which wraps) included. A word written in RAM is stored at once: it lands
// as its two bytes would, the one across into the I/O area included.
TEST_F(Scorp2, WordsReadAndWriteAsTheirBytes) {
    TestProgram("scorp2_test.bin");
    Scorp2Board& b = Board();
    for (size_t a = 0; a < kScorpRAMSize; ++a) Mem().RAMSpace[a] = static_cast<uint8_t>(a * 7 + 3);
    for (const auto& [first, last] : {std::pair{0x0000, 0x2000}, std::pair{0x3FF0, 0x4010},
                                      std::pair{0x5FF0, 0x6010}, std::pair{0x7FF0, 0xFFFE}})
        for (int32_t a = first; a <= last; ++a)
            ASSERT_EQ(b.Bus().Read16(a), (b.Bus().Read8(a) << 8) | b.Bus().Read8(a + 1))
                << std::hex << a;
    // The last word's second byte is image element 0x10000, not RAM's first.
    Mem().ROMSpace[0x10000] = static_cast<uint8_t>(~Mem().RAMSpace[0]);
    EXPECT_EQ(b.Bus().Read16(0xFFFF), (Mem().ROMSpace[0xFFFF] << 8) | Mem().ROMSpace[0x10000]);
    for (const int32_t a : {0x0000, 0x0100, 0x1FFE, 0x1FFF}) {
        b.Bus().Write16(a, 0xA55A ^ a);
        EXPECT_EQ(Mem().RAMSpace[static_cast<size_t>(a)], ((0xA55A ^ a) >> 8) & 0xFF) << a;
        if (a < 0x1FFF) {
            EXPECT_EQ(Mem().RAMSpace[static_cast<size_t>(a + 1)], (0xA55A ^ a) & 0xFF) << a;
        }
    }
}

TEST_F(Scorp2, TheLoaderChecksEveryFileBeforeTheImageChanges) {
    Scorp2KitOf(*emu).Options.MDM = 1;
    WriteRom("half.bin", std::vector<uint8_t>(0x8000, 0x5A));
    ASSERT_TRUE(Load(roms.Path(), {"half.bin", "", "", ""}));
    EXPECT_EQ(Mem().ROMSpace[0x8000], 0x5A) << "a small set ends at FFFF";
    EXPECT_EQ(Mem().ROMSpace[0x7FFF], 0x00);
    EXPECT_TRUE(Logged("CONFIG: \t32KB ROM Detected"));
    EXPECT_TRUE(Logged("SKIPPED: \tROM Descramble Skipped"));

    struct Case {
        const char* what;
        std::array<std::string, 4> names;
        std::string line;  // the refusal logged last; empty: not checked
    };
    WriteRom("big.bin", std::vector<uint8_t>(0x80000, 1));
    const Case cases[] = {
        {"second file missing",
         {"half.bin", "gone.bin", "", ""},
         "INIT FAIL!: \tROM File NOT Found"},
        {"a gap below a named slot", {"half.bin", "", "half.bin", ""}, ""},
        {"a path, not a file name",
         {"../half.bin", "", "", ""},
         "INIT FAIL!: \tROM file ../half.bin is not in " + roms.Path().string()},
        {"more than the 512 KB image",
         {"big.bin", "half.bin", "", ""},
         "INIT FAIL!: \tROM file " + (roms.Path() / "half.bin").string() +
             " is 32,768 bytes; the Scorpion 2 takes at most 524,288 in all, and the files "
             "before it hold 524,288"},
    };
    for (const Case& c : cases) {
        emu->Log.ClearOutPutList();
        EXPECT_FALSE(Load(roms.Path(), c.names)) << c.what;
        EXPECT_EQ(Mem().ROMSpace[0x8000], 0x5A) << c.what << ": the image stays";
        EXPECT_TRUE(Board().Start()) << c.what << ": the previous program still runs";
        Board().Stop();
        if (!c.line.empty()) {
            EXPECT_TRUE(Logged(c.line)) << c.what;
        }
    }
}

// A set of any length is placed: as read, under 64 KB ending at FFFF, or
// from 0; the size line gives the KB as a decimal.
TEST_F(Scorp2, FilesOfAnyLengthArePlaced) {
    Scorp2KitOf(*emu).Options.MDM = 1;
    struct Row {
        std::vector<size_t> sizes;
        std::string kb;
        size_t first;
    };
    const Row rows[] = {
        {{12800}, "12.5", 0xCE00},
        {{0x8001}, "32.0009765625", 0x7FFF},
        {{0x8000, 0xFFFF}, "95.9990234375", 0},
    };
    for (const Row& row : rows) {
        std::array<std::string, 4> names{};
        size_t total = 0;
        for (size_t i = 0; i < row.sizes.size(); ++i) {
            names[i] = "f" + std::to_string(i) + ".bin";
            WriteRom(names[i], std::vector<uint8_t>(row.sizes[i], 0x3C));
            total += row.sizes[i];
        }
        emu->Log.ClearOutPutList();
        ASSERT_TRUE(Load(roms.Path(), names)) << row.kb;
        EXPECT_TRUE(Logged("CONFIG: \t" + row.kb + "KB ROM Detected")) << row.kb;
        if (row.first > 0) {
            EXPECT_EQ(Mem().ROMSpace[row.first - 1], 0) << row.kb;
        }
        EXPECT_EQ(Mem().ROMSpace[row.first], 0x3C) << row.kb;
        EXPECT_EQ(Mem().ROMSpace[row.first + total - 1], 0x3C) << row.kb;
        EXPECT_EQ(Mem().ROMSpace[row.first + total], 0) << row.kb;
    }
    // Descrambled, an odd length loads too.
    Scorp2KitOf(*emu).Options.MDM = 0;
    EXPECT_TRUE(Load(roms.Path(), {"f0.bin", "", "", ""}));
    EXPECT_TRUE(Logged("DECSCRAMBLED: \tROM Descramble Complete"));
}

TEST_F(Scorp2, TheResetTakesTheVectorAndTheMasks) {
    TestProgram("scorp2_test.bin");
    const cpu6809::M6809Registers& r = Board().CPU().regs;
    EXPECT_EQ(r.pc, 0x8000);
    EXPECT_EQ(r.F, cpu6809::Flag::F);
    EXPECT_EQ(r.I, cpu6809::Flag::I);
    EXPECT_EQ(r.E + r.H + r.N + r.Z + r.V + r.C, 0);
    EXPECT_EQ(emu->Run.AutoSpeed, 1);
    EXPECT_TRUE(Logged("INITIALISE: \tm6809 Scorp2 CPUs Reset Ok"));
    EXPECT_EQ(sound.Of("YM init").size(), 1u);

    // The serial display record an earlier machine left is reset with it.
    render::AlphaRecord& alpha = emu->Layout.Alphas[0];
    alpha.AlphaChars[3] = 'A';
    alpha.AlphaBrightness = 5;
    Board().ResetScorp2();
    EXPECT_EQ(alpha.AlphaChars[3], 32);
    EXPECT_EQ(alpha.AlphaBrightness, 31);
}

TEST_F(Scorp2, TheMemoryMapRules) {
    TestProgram("scorp2_test.bin");
    Scorp2Board& b = Board();
    Mem().ROMSpace[0x2000] = 0x77;
    b.Latches().Bank = 5;
    EXPECT_EQ(b.Bus().Read8(0x6000), 0x77) << "only the two low bits page";

    b.Bus().Write8(0x2328, 1);
    b.Bus().Write8(0x2305, 0x3C);
    EXPECT_EQ(b.Mux().ColumnA[5], 0x3C);
    b.Bus().Write8(0x2324, 1);
    b.Bus().Write8(0x2305, 0x11);
    EXPECT_EQ(b.Mux().ColumnA[5], 0x3C) << "control bit 0 ignores the columns";
    b.Bus().Write8(0x2324, 0);
    b.Bus().Write8(0x2328, 0);
    b.Bus().Write8(0x231A, 0x11);
    EXPECT_EQ(b.Mux().ColumnB[10], 0) << "disabled columns store 0";

    b.Interrupts().FIRQRequest = 0;
    b.Bus().Write8(0x2333, 0);
    EXPECT_EQ(b.Interrupts().FIRQRequest, 0);
    b.Bus().Write8(0x2333, 1);
    EXPECT_EQ(b.Interrupts().FIRQRequest, 1);

    machine::CoinRecord& coin = emu->Solenoids.At(1, emu->CurrentProfile);
    coin.CoinEnabled = 255;
    b.Bus().Write8(0x2330, 0x03);
    b.Bus().Write8(0x2330, 0x03);
    EXPECT_EQ(coin.CoinsPaid, 1);
    EXPECT_EQ(emu->Layout.Lamps[7].LampFadeTime, 45000);
    b.Bus().Write8(0x2330, 0);
    EXPECT_EQ(emu->Layout.Lamps[7].LampFadeTime, 115000);
    // A disabled output's level cell stays as it was, and its previous level
    // follows the cell: enabled later, the output held high pays on the next
    // write.
    machine::CoinRecord& off = emu->Solenoids.At(2, emu->CurrentProfile);
    off.CoinEnabled = 0;
    off.CoinLevel = 0;
    b.Bus().Write8(0x2330, 0x04);
    EXPECT_EQ(off.CoinLevel, 0);
    off.CoinEnabled = 255;
    b.Bus().Write8(0x2330, 0x04);
    EXPECT_EQ(off.CoinsPaid, 1);
    b.Bus().Write8(0x2330, 0);

    b.Interrupts().IRQLine = b.Interrupts().TimerIRQRequest = 1;
    b.Loop().Watchdog = 3;
    b.Bus().Write8(0x7000, 1);
    EXPECT_EQ(b.Interrupts().IRQLine, 1) << "the paged window acknowledges nothing";
    EXPECT_EQ(b.Loop().Watchdog, 3);
    b.Bus().Write8(0x9000, 1);
    EXPECT_EQ(b.Interrupts().IRQLine + b.Interrupts().TimerIRQRequest, 0);
    EXPECT_EQ(b.Loop().Watchdog, 500);
    EXPECT_EQ(Mem().ROMSpace[0x9000], Board().Peek(0x9000)) << "ROM never changes";

    Mem().RAMSpace[0] = 0;
    b.Bus().Write16(0xFFFF, 0x1234);
    EXPECT_EQ(Mem().RAMSpace[0], 0x34);

    Switch(5).State = 0;
    EXPECT_EQ(b.Bus().Read8(0x2000) & 0x40, 0);
    EXPECT_EQ(Switch(5).State, 1);

    Scorp2KitOf(*emu).Alpha().DoChar(0x01);
    b.Bus().Write8(0x2900, 0);
    EXPECT_EQ(Scorp2KitOf(*emu).Alpha().State.DisplayChar[0], 0);
    EXPECT_EQ(Scorp2KitOf(*emu).Alpha().State.ResetLine, 0);
    EXPECT_EQ(emu->Layout.Alphas[0].AlphaBrightness, 31);

    EXPECT_EQ(b.Scorp2WriteMemLookup(0x2D01), "YAM DATA");
    EXPECT_EQ(b.Scorp2WriteMemLookup(0x2331), "TRIACS\t");
    EXPECT_EQ(b.Scorp2WriteMemLookup(0x2334), "");
    EXPECT_EQ(b.Scorp2WriteMemLookup(0x3000), "UNKNOWN! ");
    EXPECT_EQ(b.Scorp2ReadMemLookup(0x2303), "SWITCH MUX3");
    EXPECT_EQ(b.Scorp2ReadMemLookup(0x6100), "PAGED ROM");
}

// A program that feeds the watchdog once per start is reset 500 ticks of
// 1000 passes later, in place: the processor's stack is where the reset
// put it every time and the count of resets matches the starts.
// The write index is built from the registers; the look-up by address is
// the rule it must give on every I/O address.
TEST(Scorp2WriteIndex, EveryAddressReachesTheRegisterTheLookUpFinds) {
    for (int32_t a = 0x1FF0; a < 0x4010; ++a) {
        const int32_t i = a >= kScorp2IOBase && a < kScorp2IOEnd ? FindScorp2WriteRegister(a) : -1;
        const Scorp2WriteRegister* expected =
            i < 0 ? nullptr : &kScorp2WriteRegisters[static_cast<size_t>(i)];
        ASSERT_EQ(Scorp2WriteRegisterAt(a), expected) << std::hex << a;
    }
}

TEST_F(Scorp2, TheWatchdogResetsOnceInPlace) {
    TestProgram("scorp2_watchdog.bin");
    RunFrames(200);
    EXPECT_EQ(Mem().RAMSpace[0x200], 4);
    EXPECT_EQ(Board().WatchdogResets(), 3);
    EXPECT_TRUE(Board().Running());
    EXPECT_EQ(Board().CPU().regs.S, 0x1F00);
    EXPECT_EQ(Board().Loop().Watchdog, 0);
}

// The State menu's save goes to a file at the next frame boundary, once;
// an online game's end saves (not to a file) and stops the board.
TEST_F(Scorp2, FrameRequestsAreServedAtTheNextFrame) {
    TestProgram("scorp2_test.bin");
    std::vector<bool> saves;
    Board().SetSaveStateHandler([&saves](bool toFile) { saves.push_back(toFile); });
    Board().RequestSaveState();
    RunFrames(1);
    EXPECT_EQ(saves, std::vector<bool>{true});
    RunFrames(1);
    EXPECT_EQ(saves.size(), 1u);
    Board().RequestGameEnd();
    RunFrames(2);
    EXPECT_EQ(saves, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Board().Running());
}

TEST_F(Scorp2, TheSpeedLadder) {
    struct Case {
        int32_t d;
        int32_t change;
    };
    const Case cases[] = {{40000, 0},  {51000, -5107}, {29000, 155}, {-100, 155},
                          {41000, -7}, {39000, 5},     {47000, -72}};
    for (const Case& c : cases) EXPECT_EQ(ScorpAutoSpeedStep(66700, c.d), 66700 + c.change) << c.d;
    EXPECT_EQ(ScorpAutoSpeedStep(150, 60000), machine::kMinCyclesPerFrame);
    EXPECT_EQ(ScorpAutoSpeedStep(240000, 0), machine::kMaxCyclesPerFrame);
}

TEST_F(Scorp2, WithoutAutoSpeedTheFrameRateSetsTheFrame) {
    TestProgram("scorp2_test.bin");
    emu->Run.AutoSpeed = 0;
    Scorp2KitOf(*emu).Options.FPSDefault = 0;
    ASSERT_TRUE(Board().Start());
    EXPECT_EQ(emu->Run.CyclesPerFrame, 66700);
    clock.Advance(std::chrono::milliseconds(25));
    Board().RunSlice();
    EXPECT_EQ(emu->Run.CyclesPerFrame, 33333);
}

// A masked FIRQ keeps its line; the IRQ is held until the program writes
// at 8000-FFFF and is only taken while the timer interrupt is enabled.
TEST_F(Scorp2, InterruptLinesAndTheTimerEnable) {
    TestProgram("scorp2_watchdog.bin");
    Scorp2Board& b = Board();
    cpu6809::M6809Registers& r = b.CPU().regs;
    r.I = r.F = 0;
    r.S = 0x1F00;  // the pushes must not land on ROM, which acknowledges
    r.SyncWait = 1;
    b.Interrupts().TimerCycles = 1999;
    r.InstrCycles = 1;
    b.CheckInterrupts();
    EXPECT_EQ(r.SyncWait, 0) << "a raised line ends SYNC";
    EXPECT_EQ(b.IrqEntries(), 0) << "the timer interrupt is disabled";
    b.Interrupts().TimerIRQEnable = 1;
    r.InstrCycles = 0;
    b.CheckInterrupts();
    EXPECT_EQ(b.IrqEntries(), 1);
    r.I = 0;
    b.CheckInterrupts();
    EXPECT_EQ(b.IrqEntries(), 2) << "held until acknowledged";
    b.Bus().Write8(0x8000, 0);
    r.I = 0;
    b.CheckInterrupts();
    EXPECT_EQ(b.IrqEntries(), 2);

    r.F = cpu6809::Flag::F;
    b.Interrupts().FIRQRequest = 1;
    b.Interrupts().TimerCycles = 1999;
    r.InstrCycles = 1;
    b.CheckInterrupts();
    EXPECT_EQ(b.FirqEntries(), 0);
    EXPECT_EQ(b.Interrupts().FIRQLine, 1);
    EXPECT_EQ(b.Interrupts().IRQLine, 0) << "the timer request waits a pass";
    r.F = 0;
    r.I = cpu6809::Flag::I;
    r.InstrCycles = 0;
    b.CheckInterrupts();
    EXPECT_EQ(b.FirqEntries(), 1);
}

}  // namespace
}  // namespace orvex::scorpion::test

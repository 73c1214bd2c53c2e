// The System 83 board: its ROM wiring bit by bit, our scrambled test program
// booting through the board's own descrambling, taking the NMI at its
// 10,000-cycle period, writing "AB" and lamps through the data latch and
// playing a tone; the strobe rules of the map; and the saved-state stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boards/common/board_services.h"
#include "boards/mpu3sys83/windows/mpu3sys83_hw_debug.h"
#include "boards/sys83/sys83_board.h"
#include "boards/sys83/sys83_descrambler.h"
#include "core/temp_folder.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu3sys83_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "savestate/machine_stream.h"
#include "savestate/saved_states.h"
#include "savestate/tech_streams.h"

namespace orvex::sys83::test {
namespace {

std::filesystem::path RomFolder() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "sys83";
}

// The Emulator's own System 83 board, loaded as a layout load would.
struct SYS83Machine {
    explicit SYS83Machine(std::string rom = "sys83_test.bin",
                          std::filesystem::path folder = RomFolder(),
                          chips::SamplePlayback* samples = nullptr) {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock, .samples = samples});
        emu->CurrentTech = core::TechType::System83;
        SYS83KitOf(*emu).Options.FadeTime = 115000;
        SYS83KitOf(*emu).Options.GlowTime = 1000;
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
        emulator::BoardSetup& setup = *boards->Find(core::TechType::System83);
        setup.ReloadConfigWindow();
        setup.LoadROMs({std::move(folder), {rom, "", "", ""}});
        setup.Reset();
        states = std::make_unique<savestate::SavedStates>(*emu, nullptr, home.Path());
    }
    SYS83Board& Board() { return SYS83KitOf(*emu).Board(); }
    void RunCycles(int32_t cycles) {
        ASSERT_TRUE(Board().Start());
        while (Board().CPU().regs.TotalCycles < cycles && Board().Running()) Board().RunSlice();
    }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    orvex::test::TempFolder home;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<emulator::EmulatorBoards> boards;
    std::unique_ptr<savestate::SavedStates> states;
};

TEST(SYS83Descrambler, SingleBitsFollowTheSocketWiring) {
    struct Case {
        int32_t in;
        int32_t out;
    };
    // Address bit b of the filled address reads bit kAddressLines[b].
    for (const Case c : {Case{0x0001, 0x0008},
                         {0x0200, 0x0001},
                         {0x2000, 0x2000},
                         {0x0004, 0x1000},
                         {0x8000, 0x8000},
                         {0xFFFF, 0xFFFF}})
        EXPECT_EQ(PermuteSYS83Address(c.in), c.out) << std::hex << c.in;
    for (const Case c :
         {Case{0x01, 0x80}, {0x02, 0x04}, {0x20, 0x01}, {0x80, 0x02}, {0xFF, 0xFF}, {0x00, 0x00}})
        EXPECT_EQ(PermuteSYS83Data(c.in), c.out) << std::hex << c.in;
    // Loaded: the byte stored at 8001 comes from 8008, at 8200 from 8001,
    // at A000 from A000, each through the data wiring.
    std::array<uint8_t, 0x8000> image{};
    image[0x0008] = 0x01;
    image[0x0001] = 0x20;
    image[0x2000] = 0x80;
    DescrambleSYS83(image);
    EXPECT_EQ(image[0x0001], 0x80);
    EXPECT_EQ(image[0x0200], 0x01);
    EXPECT_EQ(image[0x2000], 0x02);
}

TEST(SYS83Board, ScrambledProgramBootsTakesTheNMIAndDrivesDisplayLampsAndTone) {
    SYS83Machine m;
    SYS83Board& board = m.Board();
    EXPECT_EQ(board.CPU().regs.PC, 0x8000) << "the reset vector is read descrambled";
    m.RunCycles(200000);
    // One NMI every 10,000 cycles.
    const auto& ram = m.emu->Memory().RAMSpace;
    const int32_t nmis = ram[0x10] * 256 + ram[0x11];
    EXPECT_GE(nmis, 19);
    EXPECT_LE(nmis, 20);
    // The last entry may not have reached the handler's count yet.
    EXPECT_GE(board.NMIEntries() - nmis, 0);
    EXPECT_LE(board.NMIEntries() - nmis, 1);
    const render::AlphaRecord& alpha = m.emu->Layout.Alphas[0];
    EXPECT_EQ(alpha.AlphaChars[0], 1);
    EXPECT_EQ(alpha.AlphaChars[1], 2);
    EXPECT_EQ(board.DisplayText().substr(14), "BA") << "position 15 reads first";
    EXPECT_EQ(board.OutputLatches().ReadLatch(4), 3);
    EXPECT_EQ(board.Mux().Lamps1[0], 3);
    EXPECT_GT(m.emu->Layout.Lamps[0].LampLevel, 0);
    EXPECT_GT(m.emu->Layout.Lamps[1].LampLevel, 0);
    EXPECT_LE(m.emu->Layout.Lamps[2].LampLevel, 0);
    EXPECT_EQ(board.PSG().ReadRegister(0), 0x40);
    EXPECT_EQ(board.PSG().ReadRegister(7), 0x3E);
    EXPECT_EQ(board.PSG().ReadRegister(8), 0x0F);
}

// The reset takes its vector from the ROM image's word view: a read trace
// left on from the last run records no access by the reset.
TEST(SYS83Board, TheResetVectorIsReadWithoutABusAccess) {
    SYS83Machine m;
    debugger::DebuggerSettings& debug = m.emu->Debug;
    debug.MainDebugState.RTrace = 1;
    m.RunCycles(2000);
    m.Board().Stop();
    debug.MainTraces.Reads.Clear();
    m.Board().ResetSYS83();
    EXPECT_EQ(m.Board().CPU().regs.PC, 0x8000);
    EXPECT_EQ(debug.MainTraces.Reads.At(0).Address, 0) << "no read is recorded";
    EXPECT_EQ(debug.MainTraces.Reads.At(0).Value, 0);
}

TEST(SYS83Board, StrobesTakeTheDataLatch) {
    SYS83Machine m;
    SYS83Board& b = m.Board();
    b.SYS83Write8(0x0B80, 0x5A);
    b.SYS83Write8(0x0880, 0x00);  // the byte written is ignored
    EXPECT_EQ(b.Latches().PlugK[2], 0x5A);
    // 09C0 with DL 31: latch 9 code 3 sets bit 1, latch 13 code 1 bit 0.
    b.SYS83Write8(0x0B80, 0x31);
    b.SYS83Write8(0x09C0, 0xFF);
    EXPECT_EQ(b.OutputLatches().ReadLatch(9), 0x02);
    EXPECT_EQ(b.OutputLatches().ReadLatch(13), 0x01);
    b.SYS83Write8(0x0B80, 0x20);
    b.SYS83Write8(0x09C0, 0xFF);
    EXPECT_EQ(b.OutputLatches().ReadLatch(9), 0x00);
    EXPECT_EQ(b.OutputLatches().ReadLatch(13), 0x00);
    EXPECT_EQ(b.SYS83Read8(0x0B40), 3);
    EXPECT_EQ(b.SYS83Read8(0x0B41), 6);
    EXPECT_EQ(b.SYS83Read8(0x0BC7), 0x80) << "the battery input";
    // A word at FFFF takes its low byte from RAM 0000.
    m.emu->Memory().RAMSpace[0] = 0x77;
    EXPECT_EQ(b.SYS83Read16(0xFFFF) & 0xFF, 0x77);
    EXPECT_EQ(b.SYS83WriteMemLookup(0x0A80), "Plug K Pin14");
    EXPECT_EQ(b.SYS83ReadMemLookup(0x1803), "IC21-3 Plug A5");
}

// A set of any length ends at FFFF (what lies below 8000 is not
// descrambled), with its size in KB as a decimal; a failed load keeps the
// program that was there, which the board still starts.
TEST(SYS83Board, FilesOfAnyLengthArePlacedAndAFailedLoadKeepsTheProgram) {
    SYS83Machine m;
    orvex::test::TempFolder roms;
    struct Row {
        std::vector<size_t> sizes;
        std::string kb;
        size_t first;
    };
    const Row rows[] = {
        {{1}, "0.0009765625", 0xFFFF},
        {{0x8000, 0x1001}, "36.0009765625", 0x6FFF},
        {{0xC000}, "48", 0x4000},
    };
    emulator::BoardSetup& setup = *m.boards->Find(core::TechType::System83);
    const auto& rom = m.emu->Memory().ROMSpace;
    for (const Row& row : rows) {
        std::array<std::string, 4> names{};
        for (size_t i = 0; i < row.sizes.size(); ++i) {
            names[i] = "f" + std::to_string(i) + ".bin";
            std::ofstream(roms.Path() / names[i], std::ios::binary)
                << std::string(row.sizes[i], '\x12');
        }
        m.emu->Log.ClearOutPutList();
        setup.LoadROMs({roms.Path(), names});
        const auto& lines = m.emu->Log.OutPutList();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "CONFIG: \t" + row.kb + "KB ROM Detected"),
                  lines.end())
            << row.kb;
        EXPECT_EQ(m.emu->Log.LastLine(), "SUCCESS: \tROMSpace16 Loaded") << row.kb;
        if (row.first < 0x8000) {
            EXPECT_EQ(rom[row.first - 1], 0) << row.kb;
            EXPECT_EQ(rom[row.first], 0x12) << row.kb;
        }
        EXPECT_NE(rom[0xFFFF], 0) << row.kb;
    }
    setup.LoadROMs({roms.Path(), {"f0.bin", "gone.bin", "", ""}});
    EXPECT_EQ(m.emu->Log.LastLine(), "INIT FAIL!: \tROM File gone.bin NOT Found");
    EXPECT_EQ(rom[0x4000], 0x12) << "the image stays";
    EXPECT_TRUE(m.Board().Start());
    m.Board().Stop();
}

// The frame refresh turns bank 1's times into levels; bank 2 (lamps
// 128-255), which the map never drives, keeps the level the set-up gave it
// although its times darken at every strobe.
TEST(SYS83Peripherals, TheFrameRefreshCoversLamps0To127Only) {
    SYS83Machine m;
    m.RunCycles(200000);
    const auto& lamps = m.emu->Layout.Lamps;
    ASSERT_LT(lamps[255].LampOnTime, 0) << "bank 2 is integrated as unlit";
    struct Case {
        size_t lamp;
        int32_t level;  // 1: lit (any level above 0)
    };
    for (const Case c : {Case{0, 1},
                         {1, 1},
                         {2, -63},
                         {111, -63},
                         {112, -63},
                         {127, -63},
                         {128, 0},
                         {129, 0},
                         {200, 0},
                         {255, 0}}) {
        const int32_t level = lamps[c.lamp].LampLevel;
        if (c.level == 1)
            EXPECT_GT(level, 0) << "lamp " << c.lamp;
        else
            EXPECT_EQ(level, c.level) << "lamp " << c.lamp;
        EXPECT_EQ(lamps[c.lamp].LampLit, c.level == 1 ? 1 : 0) << "lamp " << c.lamp;
    }
}

// A pulse counts after more than ten ticks, and each meter's click plays at
// 48000 Hz plus 640 Hz a meter.
TEST(SYS83Peripherals, AMeterCountsAfterElevenTicksAndClicksAtItsOwnPitch) {
    boards::RecordingSamples samples;
    SYS83Machine m("sys83_test.bin", RomFolder(), &samples);
    for (const auto [meter, hz] : {std::pair{0, 48000}, {3, 49920}, {15, 57600}}) {
        const auto i = static_cast<size_t>(meter);
        m.emu->MeterPulses.MeterPulseActive[i] = 1;
        m.emu->MeterPulses.MeterPulseTimer[i] = 0;
        const int32_t before = m.emu->Meters.At(meter, m.emu->CurrentProfile).MeterValue;
        const int32_t played = samples.played;
        for (int tick = 0; tick < 10; ++tick) m.Board().RunMeters();
        EXPECT_EQ(samples.played, played) << "meter " << meter << " counted after ten ticks";
        m.Board().RunMeters();
        EXPECT_EQ(m.emu->Meters.At(meter, m.emu->CurrentProfile).MeterValue, before + 1);
        EXPECT_EQ(samples.played, played + 1);
        EXPECT_EQ(samples.lastFrequency, hz) << "meter " << meter;
    }
}

// Every code of the display through the board's own table: codes 33-47
// are the System 83's, not the 6809 boards'.
TEST(SYS83Peripherals, TheDisplayShowsEveryCodeThroughItsOwnTable) {
    constexpr std::array<std::string_view, 64> kShown = {
        "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",
        "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "|", "^", "_",
        " ", "!", "'", "#", "$", "%", "&", "'", "<", ">", "*", "+", ";",  "-", ".", "/",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ";", "{",  "=", "}", "?"};
    SYS83Machine m;
    render::AlphaRecord& alpha = m.emu->Layout.Alphas[0];
    for (int32_t code = 0; code < 64; ++code) {
        alpha.AlphaChars.fill(32);
        alpha.AlphaChars[15] = code;
        const std::string text = m.Board().DisplayText();
        EXPECT_EQ(text, std::string(kShown[static_cast<size_t>(code)]) + std::string(15, ' '))
            << "code " << code;
    }
    // Through the controller: a data byte stores its 6-bit code.
    m.Board().SYS83AlphaWrite(0x80 | 15);
    m.Board().SYS83AlphaWrite(0x21);
    EXPECT_EQ(m.Board().DisplayText().substr(0, 1), "!");
}

// The board's quiet runs give, slice for slice, what clocking every part
// every pass gives: the same saved state, lamps, interrupts and display,
// through a coin, the START switch and the sound chip's beeps, on our test
// program and on our demo game.
TEST(SYS83Lazy, QuietRunsMatchTheEagerBoard) {
    struct Program {
        std::string rom;
        std::filesystem::path folder;
    };
    for (const Program& program :
         {Program{"sys83_test.bin", RomFolder()},
          Program{"orvex_sys83_demo.bin", std::filesystem::path(ORVEX_BINARY_DIR) / "demo"}}) {
        SCOPED_TRACE(program.rom);
        SYS83Machine eager(program.rom, program.folder);
        SYS83Machine lazy(program.rom, program.folder);
        eager.Board().SetEager(true);
        for (SYS83Machine* m : {&eager, &lazy}) ASSERT_TRUE(m->Board().Start());
        for (int32_t step = 1; step <= 60; ++step) {
            for (SYS83Machine* m : {&eager, &lazy}) {
                if (step == 10) m->Board().InsertCoin(1);
                if (step == 25) m->emu->Switches.Find(16, 0)->State = 1;
                if (step == 28) m->emu->Switches.Find(16, 0)->State = 0;
                // Slices end at frames, which both boards reach alike.
                while (m->Board().CPU().regs.TotalCycles < step * 20000 && m->Board().Running())
                    m->Board().RunSlice();
            }
            SYS83Board& a = lazy.Board();
            SYS83Board& b = eager.Board();
            ASSERT_EQ(a.CPU().regs.TotalCycles, b.CPU().regs.TotalCycles) << "step " << step;
            ASSERT_TRUE(orvex::test::MachineStream(*lazy.emu) ==
                        orvex::test::MachineStream(*eager.emu))
                << "step " << step;
            ASSERT_EQ(a.NMIEntries(), b.NMIEntries());
            ASSERT_EQ(a.IRQEntries(), b.IRQEntries());
            ASSERT_EQ(a.DisplayText(), b.DisplayText());
            ASSERT_EQ(a.Speed().FramesPerEmuSecond, b.Speed().FramesPerEmuSecond);
            for (int32_t r = 0; r < 16; ++r)
                ASSERT_EQ(a.PSG().ReadRegister(r), b.PSG().ReadRegister(r)) << "register " << r;
            for (size_t i = 0; i < 256; ++i) {
                const auto& x = lazy.emu->Layout.Lamps[i];
                const auto& y = eager.emu->Layout.Lamps[i];
                ASSERT_EQ(x.LampOnTime, y.LampOnTime) << "lamp " << i << " step " << step;
                ASSERT_EQ(x.LampOffTime, y.LampOffTime) << "lamp " << i;
                ASSERT_EQ(x.LampOnTimeHeld, y.LampOnTimeHeld) << "lamp " << i;
                ASSERT_EQ(x.LampLevel, y.LampLevel) << "lamp " << i;
            }
        }
        EXPECT_GT(lazy.Board().NMIEntries(), 100);
    }
}

TEST(SYS83State, SaveLoadSaveIsByteIdenticalAtTheStreamsSize) {
    SYS83Machine m;
    m.RunCycles(60000);
    m.Board().SYS83Write8(0x0B80, 0x31);
    m.Board().SYS83Write8(0x0A80, 0);
    const std::vector<uint8_t> saved = m.states->BuildStream();
    ASSERT_EQ(saved.size(), savestate::kSYS83StreamBytes);

    SYS83Machine other;
    other.RunCycles(10000);
    const savestate::StateOutcome outcome = other.states->LoadStream(saved);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(other.states->BuildStream(), saved);
    EXPECT_EQ(other.Board().OutputLatches().ReadLatch(12), 0x02);
    EXPECT_EQ(other.Board().OutputLatches().ReadLatch(16), 0x01);
    EXPECT_EQ(other.Board().Latches().PlugK[10], 0x31);
}

// The options block's second copy of the run flag, which nothing reads,
// the switch multiplex select, of which only the low bit is used, and the
// output latches the block carries, whose bits are tested one by one,
// load whatever they hold and are saved again as loaded.
TEST(SYS83State, TheRunFlagsSecondCopyTheMuxSelectAndTheLatchesLoadAsTheyCome) {
    SYS83Machine m;
    m.RunCycles(20000);
    auto& latches = m.Board().OutputLatches().I4099Latches;
    for (int32_t* cell : {&SYS83KitOf(*m.emu).Running.Companion, &m.Board().Latches().MuxSelect,
                          &latches[0], &latches[3]}) {
        int32_t& companion = *cell;
        const int32_t kept = companion;
        companion = 0x0123ABCD;
        const std::vector<uint8_t> marked = m.states->BuildStream();
        companion = kept;
        const uint8_t marker[] = {0xCD, 0xAB, 0x23, 0x01};
        const auto found =
            std::search(marked.begin(), marked.end(), std::begin(marker), std::end(marker));
        ASSERT_NE(found, marked.end());
        std::vector<uint8_t> odd = m.states->BuildStream();
        const auto at = static_cast<size_t>(found - marked.begin());
        odd[at] = 9;
        odd[at + 1] = 1;
        const savestate::StateOutcome outcome = m.states->LoadStream(odd);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(companion, 0x109);
        EXPECT_EQ(m.states->BuildStream(), odd);
        m.RunCycles(10000);
    }
}

// The reset brings the board to its power-on state but leaves the
// interrupt requests and lines, the loop's counters and the speed meter as
// they were: the hardware window's NMI count reads the same after it.
TEST(SYS83Board, TheResetLeavesTheInterruptsTheLoopCountersAndTheSpeedMeter) {
    SYS83Machine m;
    m.RunCycles(123457);
    SYS83Board& board = m.Board();
    board.Stop();
    board.RunSlice();
    // As a saved state may hold them: slices end at frames, which fall on
    // the NMI's period here.
    board.Interrupts() = {1, 1, 1, 1};
    board.Loop().NMICycles = 1367;
    const auto cells = [](auto& record) {
        std::vector<double> values;
        record.Visit([&](int, const char*, auto& cell) { values.push_back(double(cell)); });
        return values;
    };
    const std::vector<double> loop = cells(board.Loop());
    ASSERT_GT(board.Loop().PassCount, 0);
    ASSERT_GT(board.Loop().FrameCount, 0);
    const std::string shown = mpu3sys83::HWDebugModel(board, m.emu->Debug).Hz50Current;
    board.Reset();
    EXPECT_EQ(board.CPU().regs.PC, 0x8000) << "the reset ran";
    EXPECT_EQ(cells(board.Loop()), loop);
    EXPECT_EQ(cells(board.Interrupts()), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(mpu3sys83::HWDebugModel(board, m.emu->Debug).Hz50Current, shown);
}

// The serial chip's cells travel in a saved state and drive the board: its
// countdowns run with the instructions, its raised and enabled interrupt
// flag asks for the IRQ on every pass, the hardware window shows its
// registers, and the reset brings it back to its power-on state. The lazy
// board keeps step with the eager one throughout.
TEST(SYS83ACIA, ASavedChipCountsAsksForTheIRQAndTheResetClearsIt) {
    SYS83Machine saver;
    saver.RunCycles(30000);
    std::vector<uint8_t> state = saver.states->BuildStream();
    // The serial chip's block follows the RAM, CPU, IRQ and PTM blocks.
    const size_t acia = savestate::kStateHeaderBytes + 2048 + 56 + 16 + 632;
    const auto cellOf = [acia](const std::vector<uint8_t>& bytes, size_t cell) {
        const size_t at = acia + 4 * cell;
        return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    const auto set = [&](size_t cell, int32_t value) {
        for (size_t i = 0; i < 4; ++i) state[acia + 4 * cell + i] = uint8_t(value >> (8 * i));
    };
    ASSERT_EQ(cellOf(state, 17), 30000) << "the transmit delay: the block is where it is sought";
    set(2, 0xA0);     // control: interrupts on receive and on transmit
    set(3, 0x00);     // status: a character on its way
    set(9, 0);        // not sent
    set(10, 150000);  // transmit countdown
    set(11, 100000);  // the second countdown

    SYS83Machine eager, lazy;
    eager.Board().SetEager(true);
    std::array<SYS83Machine*, 2> machines{&eager, &lazy};
    for (SYS83Machine* m : machines) {
        m->RunCycles(10000);
        const savestate::StateOutcome outcome = m->states->LoadStream(state);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        ASSERT_TRUE(m->Board().Start());
    }
    const auto runFor = [&](int32_t cycles) {
        const int32_t end = lazy.Board().CPU().regs.TotalCycles + cycles;
        for (SYS83Machine* m : machines)
            while (m->Board().CPU().regs.TotalCycles < end) m->Board().RunSlice();
        ASSERT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles);
        ASSERT_TRUE(orvex::test::MachineStream(*lazy.emu) ==
                    orvex::test::MachineStream(*eager.emu));
        ASSERT_EQ(lazy.Board().IRQEntries(), eager.Board().IRQEntries());
    };
    SYS83Board& board = lazy.Board();
    const auto shown = [&] {
        mpu3sys83::HWDebugModel hw(board, lazy.emu->Debug);
        return std::array{hw.TxDataOut, hw.StatusOut, hw.ControlOut};
    };

    // Slices end at frames, up to 20,000 cycles past what was asked.
    const int64_t loaded = board.IRQEntries();
    runFor(40000);
    EXPECT_LE(board.IRQEntries() - loaded, 70) << "only the PTM's, every 1000 cycles";
    EXPECT_EQ(shown(), (std::array<std::string, 3>{"00000000", "00000000", "10100000"}));

    runFor(160000);
    EXPECT_EQ(shown(), (std::array<std::string, 3>{"00000001", "10000010", "10100000"}))
        << "both countdowns ran out: sent, transmit register empty, interrupt flag up";
    const int64_t raised = board.IRQEntries();
    runFor(20000);
    EXPECT_GT(board.IRQEntries() - raised, 200) << "the flag asks again on every pass";

    for (SYS83Machine* m : machines) {
        m->Board().Stop();
        m->Board().RunSlice();
        m->Board().Reset();
    }
    const std::vector<uint8_t> reset = lazy.states->BuildStream();
    EXPECT_EQ(cellOf(reset, 2), 0) << "control";
    EXPECT_EQ(cellOf(reset, 3), 2) << "status: transmit register empty";
    EXPECT_EQ(cellOf(reset, 9), 1) << "nothing on its way";
    EXPECT_EQ(cellOf(reset, 10), 0) << "transmit countdown";
    EXPECT_EQ(cellOf(reset, 15), 0) << "transmit-complete flag";
    EXPECT_EQ(shown(), (std::array<std::string, 3>{"00000000", "00000010", "00000000"}));
    const int64_t afterReset = board.IRQEntries();
    for (SYS83Machine* m : machines) ASSERT_TRUE(m->Board().Start());
    runFor(2000);
    EXPECT_LE(board.IRQEntries() - afterReset, 60) << "the reset lowered the flag";
}

// Switches > Test presses 25, Test2 26; one countdown of the pass ticks
// opens them. Pressing the other within the hold, or carrying the hold
// through a saved state, must leave neither pressed for good.
TEST(SYS83Board, TheTestCountdownOpensWhicheverTestSwitchItHeld) {
    const auto held = [](SYS83Machine& m) {
        return std::array{m.emu->Switches.At(25, m.emu->CurrentProfile).State,
                          m.emu->Switches.At(26, m.emu->CurrentProfile).State};
    };
    const auto runOutTheHold = [](SYS83Machine& m) {
        ASSERT_TRUE(m.Board().Start());
        for (int32_t pass = 0; pass < 400'000 && m.Board().Latches().TestSwitchHold > 0; ++pass)
            m.Board().RunSlice();
        ASSERT_EQ(m.Board().Latches().TestSwitchHold, 0);
    };

    SYS83Machine both;
    ASSERT_TRUE(SYS83KitOf(*both.emu).HoldTestSwitch(false));
    both.RunCycles(30000);
    ASSERT_TRUE(SYS83KitOf(*both.emu).HoldTestSwitch(true));
    EXPECT_EQ(held(both), (std::array{1, 1}));
    runOutTheHold(both);
    EXPECT_EQ(held(both), (std::array{0, 0})) << "Test, then Test2 within its hold";

    SYS83Machine saver;
    saver.RunCycles(30000);
    ASSERT_TRUE(SYS83KitOf(*saver.emu).HoldTestSwitch(true));
    const std::vector<uint8_t> saved = saver.states->BuildStream();
    SYS83Machine loader;
    loader.RunCycles(10000);
    ASSERT_TRUE(loader.states->LoadStream(saved).ok);
    EXPECT_EQ(held(loader), (std::array{0, 1}));
    runOutTheHold(loader);
    EXPECT_EQ(held(loader), (std::array{0, 0})) << "Test2 held through a saved state";
}

}  // namespace
}  // namespace orvex::sys83::test

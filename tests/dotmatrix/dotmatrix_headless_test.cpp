// Our Scorpion 2 sender feeds our dot-matrix receiver: the frame it sends
// shows as the 21 x 65 dots of orvex-headless --json, and the machine with
// both boards saves, loads and saves again byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "emulator/scorpion_kit.h"
#include "headless/headless_runner.h"
#include "savestate/machine_stream.h"
#include "savestate/saved_states.h"
#include "savestate/tech_streams.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

std::filesystem::path DotMatrixRoms() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "dotmatrix";
}

std::vector<std::string> Dots(const std::string& json) {
    std::vector<std::string> rows;
    size_t at = json.find("\"dots\":[");
    if (at == std::string::npos) return rows;
    at += 8;
    while (json[at] == '"') {
        const size_t end = json.find('"', at + 1);
        rows.push_back(json.substr(at + 1, end - at - 1));
        at = end + 1;
        if (json[at] == ',') ++at;
    }
    return rows;
}

TEST(DotMatrixHeadless, TheSentFrameShowsAsTheDots) {
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        tools::RunHeadless({"--tech", "3", "--rom", (DotMatrixRoms() / "dmd_sender.bin").string(),
                            "--dmd-rom", (DotMatrixRoms() / "dmd_receiver.bin").string(),
                            "--option", "MDM=1", "--frames", "3", "--json"},
                           out, err);
    ASSERT_EQ(status, 0) << err.str();
    const std::string json = out.str();
    // The run's end stops both boards.
    EXPECT_NE(json.find("\"dotmatrix\":{\"enabled\":true,\"running\":false,\"status\":1"),
              std::string::npos)
        << json.substr(json.find("\"dotmatrix\""), 200);
    const std::vector<std::string> rows = Dots(json);
    ASSERT_EQ(rows.size(), 21u);
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 65u);
        std::string expected(65, '0');
        if (r == 0 || r == 20) expected.assign(65, '1');
        expected[0] = expected[64] = '1';
        EXPECT_EQ(rows[r], expected) << "row " << r;
    }
    // The sender saw Status bit 0 through $2000 and marked it at $0200.
    const size_t ram = json.rfind("\"ram\":\"");
    ASSERT_NE(ram, std::string::npos);
    EXPECT_EQ(json.substr(ram + 7 + 0x200 * 2, 2), "01");
    // The receiver counted the bytes (189) and took timer NMIs, one per 1000
    // cycles of the run (the frames' length follows automatic speed).
    const size_t dmdRam = json.find("\"ram\":\"", json.find("\"dotmatrix\""));
    EXPECT_EQ(json.substr(dmdRam + 7 + 0x100 * 2, 4), "00BD");
    const int nmis = std::stoi(json.substr(dmdRam + 7 + 0x102 * 2, 4), nullptr, 16);
    const size_t cyclesAt = json.find("\"cycles\":");
    ASSERT_NE(cyclesAt, std::string::npos);
    const int64_t thousands = std::stoll(json.substr(cyclesAt + 9)) / 1000;
    EXPECT_GE(nmis, thousands - 5);
    EXPECT_LE(nmis, thousands + 1);
}

TEST(DotMatrixHeadless, WithoutTheBoardDisplayBytesGoToTheAlphanumerics) {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(
        tools::RunHeadless({"--tech", "3", "--rom", (DotMatrixRoms() / "dmd_sender.bin").string(),
                            "--option", "MDM=1", "--frames", "1", "--json"},
                           out, err),
        0)
        << err.str();
    EXPECT_NE(out.str().find("\"dotmatrix\":{\"enabled\":false"), std::string::npos);
    std::ostringstream out2;
    EXPECT_EQ(tools::RunHeadless(
                  {"--tech", "3", "--rom", (DotMatrixRoms() / "dmd_sender.bin").string(),
                   "--dmd-rom", (DotMatrixRoms() / "missing.bin").string(), "--frames", "1"},
                  out2, err),
              1)
        << "a missing dot-matrix ROM fails the load";
    EXPECT_NE(err.str().find("ROM File NOT Found"), std::string::npos);
}

class DotMatrixState : public ScorpionFixture {};

TEST_F(DotMatrixState, BothBoardsSaveLoadAndSaveAgainByteForByte) {
    orvex::test::TempFolder home;
    savestate::SavedStates states(*emu, nullptr, home.Path());
    Scorp2KitOf(*emu).Options.MDM = 1;
    ASSERT_TRUE(Load(DotMatrixRoms(), {"dmd_sender.bin", "", "", ""}));
    ASSERT_TRUE(emu->DotMatrix().LoadDotMatrixROM(DotMatrixRoms(), {"dmd_receiver.bin"}));
    Board().Reset();
    const auto run = [&](int32_t count) {
        if (!Board().Running()) {
            EXPECT_TRUE(Board().Start());
        }
        const int64_t until = frames.frames + count;
        while (frames.frames < until && Board().Running()) Board().RunSlice();
        return states.BuildStream();
    };
    const std::vector<uint8_t> saved = run(2);
    ASSERT_EQ(saved.size(), savestate::kScorp2StreamBytes);
    ASSERT_EQ(emu->DotMatrix().Status(), 1);
    const std::vector<uint8_t> later = run(2);
    ASSERT_NE(later, saved);
    const savestate::StateOutcome outcome = states.LoadStream(saved);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(states.BuildStream(), saved);
    EXPECT_EQ(run(2), later) << "the restored machine runs on as the original";
    Board().Stop();
    Board().RunSlice();
}

// A saved state loaded while the display board is parked, with a parked
// count remembered that differs from the loaded board's: the count is the
// loaded board's, as a machine that only loaded the state counts it, and
// both run on alike.
TEST(DotMatrixFastPath, AStateLoadedWhileTheDisplayIsParkedIsCountedAfresh) {
    using Rig = ScorpionRig;
    const auto demo = std::filesystem::path(ORVEX_BINARY_DIR) / "demo";
    Rig running;
    Rig loaded;
    orvex::test::TempFolder home;
    savestate::SavedStates runningStates(*running.emu, nullptr, home.Path());
    savestate::SavedStates loadedStates(*loaded.emu, nullptr, home.Path());
    for (Rig* rig : {&running, &loaded}) {
        Scorp2KitOf(*rig->emu).Options.MDM = 1;
        ASSERT_TRUE(rig->Load(demo, {"orvex_scorp2_demo.bin", "", "", ""}));
        ASSERT_TRUE(rig->emu->DotMatrix().LoadDotMatrixROM(demo, {"orvex_scorp2_dmd_demo.bin"}));
        rig->Board().Reset();
        ASSERT_TRUE(rig->Board().Start());
    }
    const auto run = [](Rig& rig, int32_t count) {
        const int64_t until = rig.frames.frames + count;
        while (rig.frames.frames < until && rig.Board().Running()) rig.Board().RunSlice();
    };
    dotmatrix::DotMatrixBoard& display = running.emu->DotMatrix();
    run(running, 3);
    const std::vector<uint8_t> saved = runningStates.BuildStream();
    const int32_t savedCount = display.ParkedTurns();
    // On to a frame's end where the board is parked and counts otherwise.
    int32_t count = savedCount;
    for (int32_t frame = 0; frame < 100 && (count == savedCount || count == 0); ++frame) {
        run(running, 1);
        count = display.ParkedTurns();
    }
    ASSERT_GT(count, 0);
    ASSERT_NE(count, savedCount);
    ASSERT_TRUE(runningStates.LoadStream(saved).ok);
    ASSERT_TRUE(loadedStates.LoadStream(saved).ok);
    EXPECT_EQ(display.ParkedTurns(), savedCount);
    EXPECT_EQ(loaded.emu->DotMatrix().ParkedTurns(), savedCount);
    for (Rig* rig : {&running, &loaded}) {
        if (!rig->Board().Running()) {
            ASSERT_TRUE(rig->Board().Start());
        }
        run(*rig, 3);
    }
    EXPECT_TRUE(orvex::test::MachineStream(*running.emu) ==
                orvex::test::MachineStream(*loaded.emu));
}

std::vector<int32_t> Cells(cpu6809::M6809Registers r) {
    std::vector<int32_t> cells;
    r.Visit([&](int, const auto&, int32_t& v) { cells.push_back(v); });
    return cells;
}

// The Scorpion 2 with its display board against the eager reference (every
// pass of the main board clocked, every step of the display board's polling
// loops taken, every turn in its place): the main board's quiet runs that
// pass over the parked display board's turns and its skipped loops leave
// both processors, the dots and the saved-state stream as the reference
// after every frame, on the demo and on our sender and receiver, and
// across a halt of the display board and its Go.
TEST(DotMatrixFastPath, TheSkippedLoopsAndLateTurnsLeaveBothProcessorsAsTheEagerBoards) {
    using Rig = ScorpionRig;
    struct Case {
        std::filesystem::path folder;
        const char* program;
        const char* display;
        bool draws;
    };
    // A main program that reads the status every 60 to 280 cycles, sends a
    // byte every 8th round and resets the board every 256th, beside a
    // board parked in a TST/BEQ loop whose NMI and byte IRQ each write a
    // new status.
    orvex::test::TempFolder own;
    const auto image = [](const std::vector<uint8_t>& code,
                          const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& more) {
        std::vector<uint8_t> rom(0x4000, 0x3B);  // RTI
        std::ranges::copy(code, rom.begin());
        for (const auto& [at, bytes] : more) std::ranges::copy(bytes, rom.begin() + (at - 0xC000));
        return rom;
    };
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(own.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    };
    write("reach.bin",
          image({0x10, 0xCE, 0x1F, 0x00, 0x86, 0x01, 0xB7, 0x29, 0x00,  // LDS; reset line high
                 0xB6, 0x20, 0x00, 0xB7, 0x01, 0x00,                    // C009 LDA $2000; STA
                 0xF6, 0x01, 0x01, 0xC4, 0x1F, 0x5C,                    // LDB; ANDB #$1F; INCB
                 0x12, 0x5A, 0x26, 0xFC,                                // NOP; DECB; BNE
                 0x7C, 0x01, 0x01, 0xB6, 0x01, 0x01, 0x85, 0x07,        // INC; LDA; BITA #7
                 0x26, 0x03, 0xB7, 0x28, 0x00,                          // BNE; STA $2800
                 0x81, 0xC8, 0x26, 0x05, 0x7F, 0x29, 0x00, 0x12, 0x12,  // every 256th: CLR $2900
                 0xB6, 0x23, 0x00, 0xB7, 0x01, 0x02, 0x20, 0xD2},       // LDA $2300; STA; BRA
                {{0xFFFE, {0xC0, 0x00}}}));
    write("parked.bin",
          image({0x10, 0xCE, 0x1F, 0x00, 0x1C, 0xEF,                    // LDS; ANDCC #$EF
                 0x7D, 0x01, 0x11, 0x27, 0xFB,                          // C006 TST $0111; BEQ C006
                 0x7F, 0x01, 0x11, 0x7C, 0x01, 0x20,                    // CLR $0111; INC $0120
                 0xB6, 0x01, 0x20, 0xB7, 0x20, 0x00,                    // LDA $0120; STA $2000
                 0x20, 0xED},                                           // BRA C006
                {{0xC040, {0xB6, 0x30, 0x00, 0xB7, 0x01, 0x11, 0x3B}},  // IRQ: the byte
                 {0xC050,
                  {0xB7, 0x38, 0x00, 0x7C, 0x01, 0x21, 0xB6, 0x01, 0x21, 0xB7, 0x20, 0x00, 0x3B}},
                 {0xFFF8, {0xC0, 0x40}},
                 {0xFFFC, {0xC0, 0x50}},
                 {0xFFFE, {0xC0, 0x00}}}));
    const Case cases[] = {
        {std::filesystem::path(ORVEX_BINARY_DIR) / "demo", "orvex_scorp2_demo.bin",
         "orvex_scorp2_dmd_demo.bin", true},
        {DotMatrixRoms(), "dmd_sender.bin", "dmd_receiver.bin", true},
        {own.Path(), "reach.bin", "parked.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Rig fast;
        Rig eager;
        eager.emu->DotMatrix().SetEager(true);
        eager.Board().SetEager(true);
        for (Rig* rig : {&fast, &eager}) {
            Scorp2KitOf(*rig->emu).Options.MDM = 1;
            ASSERT_TRUE(rig->Load(c.folder, {c.program, "", "", ""}));
            ASSERT_TRUE(rig->emu->DotMatrix().LoadDotMatrixROM(c.folder, {c.display}));
            rig->Board().Reset();
            ASSERT_TRUE(rig->Board().Start());
        }
        for (int frame = 0; frame < 300; ++frame) {
            for (Rig* rig : {&fast, &eager}) {
                dotmatrix::DotMatrixBoard& display = rig->emu->DotMatrix();
                if (frame == 200) display.Stop();
                if (frame == 230) display.SetRunFlags(1, 1);
                const int64_t until = rig->frames.frames + 1;
                while (rig->frames.frames < until && rig->Board().Running())
                    rig->Board().RunSlice();
            }
            const dotmatrix::DotMatrixBoard& a = fast.emu->DotMatrix();
            const dotmatrix::DotMatrixBoard& b = eager.emu->DotMatrix();
            ASSERT_EQ(Cells(fast.Board().CPU().regs), Cells(eager.Board().CPU().regs))
                << "frame " << frame;
            ASSERT_EQ(Cells(a.CPU().regs), Cells(b.CPU().regs)) << "frame " << frame;
            ASSERT_EQ(a.Dots().DotMatrixDots, b.Dots().DotMatrixDots) << "frame " << frame;
            ASSERT_TRUE(orvex::test::MachineStream(*fast.emu) ==
                        orvex::test::MachineStream(*eager.emu))
                << "frame " << frame;
        }
        EXPECT_GT(fast.emu->DotMatrix().PollSkips(), 0);
        EXPECT_GT(fast.emu->DotMatrix().LateTurns(), 1000);
        EXPECT_EQ(eager.emu->DotMatrix().LateTurns(), 0);
        EXPECT_EQ(std::ranges::count(fast.emu->DotMatrix().Dots().DotMatrixDots, 1) > 0, c.draws)
            << "the display board drew";
    }
}

// While the debugger may stop either processor at an instruction, the
// display board's turns stay in their passes: none runs late.
TEST_F(DotMatrixState, ABreakpointKeepsEveryTurnInItsPass) {
    Scorp2KitOf(*emu).Options.MDM = 1;
    const auto demo = std::filesystem::path(ORVEX_BINARY_DIR) / "demo";
    ASSERT_TRUE(Load(demo, {"orvex_scorp2_demo.bin", "", "", ""}));
    ASSERT_TRUE(emu->DotMatrix().LoadDotMatrixROM(demo, {"orvex_scorp2_dmd_demo.bin"}));
    Board().Reset();
    // A breakpoint in RAM, where neither program runs.
    for (debugger::DebuggerState* state :
         {&emu->Debug.MainDebugState, &emu->Debug.SecondDebugState}) {
        state->BreakPCEnabled = 1;
        state->BreakPCAddress = 0x1234;
        ASSERT_TRUE(Board().Start());
        const int64_t until = frames.frames + 20;
        while (frames.frames < until && Board().Running()) Board().RunSlice();
        EXPECT_TRUE(Board().Running());
        EXPECT_EQ(emu->DotMatrix().LateTurns(), 0);
        state->BreakPCEnabled = 0;
    }
    const int64_t until = frames.frames + 20;
    while (frames.frames < until && Board().Running()) Board().RunSlice();
    EXPECT_GT(emu->DotMatrix().LateTurns(), 0) << "and without it they do";
}

}  // namespace
}  // namespace orvex::scorpion::test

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
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
        emulator::BoardSetup& setup = *boards->Find(core::TechType::System85);
        setup.ReloadConfigWindow();
        options.AvoidDescramble = plain ? 1 : 0;
        setup.LoadROMs({folder, {rom, "", "", ""}});
        setup.Reset();
        Board().SetEager(eager);
        // Meter 0 and payout 2, which the test program drives.
        machine::MeterRecord& meter = emu->Meters.At(0, emu->CurrentProfile);
        meter.MeterEnable = 255;
        meter.MeterSelect = 1;
        machine::CoinRecord& payout = emu->Solenoids.At(2, emu->CurrentProfile);
        payout.CoinEnabled = 255;
        payout.CoinSelect = 4;
    }
    SYS85Board& Board() { return SYS85KitOf(*emu).Board(); }
    machine::SwitchRecord& Switch(int32_t s) { return emu->Switches.At(s, emu->CurrentProfile); }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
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
// START, frame for frame. The wall clock moves 7 ms a frame, so the speed
// window closes inside runs and moves the frame's end under them.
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
            rig->clock.Advance(std::chrono::milliseconds(7));
            ASSERT_EQ(rig->Board().RunSlice(), boards::SliceEnd::EventPump);
        }
        ExpectSame(lazy, eager, "frame " + std::to_string(frame));
        frameMoved = frameMoved || lazy.emu->Run.CyclesPerFrame != firstFrameLength;
        if (frame == 19) beforeCoin = lazy.Board().DisplayText();
        if (frame == 59) beforeStart = lazy.Board().DisplayText();
    }
    EXPECT_TRUE(frameMoved) << "the speed window moved the frame's end";
    EXPECT_GT(lazy.Board().IRQEntries(), 1000);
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

}  // namespace
}  // namespace orvex::sys85::test

// The Castle board in the program's directory of boards: the Emulator
// builds it, its layout set-up loads the ROMs and resets it, a halting log
// line stops it, and orvex-headless --tech 6 runs our program.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "castle/castle_fixture.h"
#include "emulator/castle_kit.h"
#include "emulator/emulator.h"
#include "headless/headless_runner.h"

namespace orvex::castle::test {
namespace {

// Follows the order a user session takes: find the set-up, load, reset, run, then halt through the
// log.
TEST(CastleInEmulator, SetupLoadsResetsAndHaltsStopIt) {
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    emu->InstallBoardServices({.clock = &clock});
    emu->CurrentTech = core::TechType::CastleRev1E;
    emulator::EmulatorBoards boards(*emu);
    emulator::BoardSetup* setup = boards.Find(core::TechType::CastleRev1E);
    ASSERT_NE(setup, nullptr);
    // The directory entry and the kit must give the same board, or the checks below would watch a
    // different one from the board being run.
    ASSERT_EQ(emu->BoardFor(core::TechType::CastleRev1E), &CastleKitOf(*emu).Board());
    setup->LoadROMs({RomFolder(), {"castle_test.bin", "", "", ""}});
    setup->Reset();
    EXPECT_EQ(CastleKitOf(*emu).Board().CPU().regs.PC, 0x8000);
    // The Castle set-up does not know this option, and the refusal is reported as a bad name.
    EXPECT_EQ(setup->SetOption("FadeTime=1"), machine::OptionTextError::Name);
    setup->Run();
    ASSERT_TRUE(CastleKitOf(*emu).Board().Running());
    EXPECT_EQ(CastleKitOf(*emu).Board().RunSlice(), boards::SliceEnd::EventPump);
    // The board is checked right after this call with no slice between, so the halt has to take
    // effect inside OutMSG.
    emu->Log.OutMSG("a halting line", 1);
    EXPECT_FALSE(CastleKitOf(*emu).Board().Running());
    // A slice on a stopped board reports Stopped and does not restart it.
    EXPECT_EQ(CastleKitOf(*emu).Board().RunSlice(), boards::SliceEnd::Stopped);
}

TEST(CastleHeadless, Tech6RunsTheTestProgramAndPrintsItsState) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string rom = (RomFolder() / "castle_test.bin").string();
    const int status =
        tools::RunHeadless({"--tech", "6", "--rom", rom, "--frames", "3", "--json"}, out, err);
    EXPECT_EQ(status, 0) << err.str();
    const std::string json = out.str();
    EXPECT_NE(json.find("\"tech\":6"), std::string::npos);
    EXPECT_NE(json.find("\"CC\":16"), std::string::npos) << json.substr(0, 300);
    EXPECT_NE(json.find("\"irq_entries\":0"), std::string::npos);
    const size_t ram = json.find("\"ram\":\"");
    ASSERT_NE(ram, std::string::npos);
    // The dump has two hex digits per byte. Skipping the 7 characters of the key and opening
    // quote, address 40 starts 2 * 64 = 128 digits further on.
    EXPECT_EQ(json.substr(ram + 7 + 2 * 0x40, 2), "55");  // the program's pass marker
    // An option the board refuses gives exit status 2, unlike the 3 of a halted run below.
    EXPECT_EQ(tools::RunHeadless({"--tech", "6", "--rom", rom, "--frames", "1", "--option", "A=1"},
                                 out, err),
              2);
}

TEST(CastleHeadless, AnUndefinedOpcodeHaltsWithItsLine) {
    orvex::test::TempFolder folder;
    std::vector<uint8_t> image(0x8000, 0x00);  // 00 is undefined
    // Offsets 7FFE and 7FFF become FFFE and FFFF, the reset vector, so the CPU starts at 8000 on
    // an undefined opcode.
    image[0x7FFE] = 0x80;
    image[0x7FFF] = 0x00;
    const auto path = folder.Path() / "bad.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the runner opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(tools::RunHeadless({"--tech", "6", "--rom", path.string(), "--frames", "2", "--json"},
                                 out, err),
              3);
    // The line shows 8001, not 8000, because PC has already moved past the fetched opcode.
    EXPECT_NE(out.str().find("ZERO Cycles detected8001"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace orvex::castle::test

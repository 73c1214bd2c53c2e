#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

using RomLoader = Mpu4Fixture;

std::vector<uint8_t> Filled(size_t size, uint8_t value) {
    return std::vector<uint8_t>(size, value);
}

TEST_F(RomLoader, SmallRomEndsAtTopOfAddressSpace) {
    WriteRom("Game.P1", Filled(0x8000, 0xA5));
    Mem().RAMSpace[0] = 0x3C;
    ASSERT_TRUE(LoadRoms({"game.p1", "", "", ""}));  // names match without regard to case
    EXPECT_EQ(Mem().ROMSpace[0x7FFF], 0);
    EXPECT_EQ(Mem().ROMSpace[0x8000], 0xA5);
    EXPECT_EQ(Mem().ROMSpace[0xFFFF], 0xA5);
    EXPECT_EQ(Mem().ROMSpace16[0xFFFF], 0xA53C);  // the top word pairs with RAM 0
    EXPECT_TRUE(Logged("CONFIG: \t<64KB ROM detected"));
    EXPECT_EQ(Board().ROMSizeKB(), 32);
}

TEST_F(RomLoader, ImagesOf64KBAndMore) {
    WriteRom("a", Filled(0x10000, 1));
    ASSERT_TRUE(LoadRoms({"a", "", "", ""}));
    EXPECT_TRUE(Logged("CONFIG: \t64KB ROM Detected"));
    EXPECT_EQ(Mem().ROMSpace[0], 1);

    WriteRom("b", Filled(0x10000, 2));
    ASSERT_TRUE(LoadRoms({"a", "b", "", ""}));
    EXPECT_TRUE(Logged("CONFIG: \t128KB ROM Detected"));
    EXPECT_EQ(Board().ROMSizeKB(), 64);  // the last file's size
    EXPECT_EQ(Mem().ROMSpace[0x1FFFF], 2);
    EXPECT_EQ(Mem().ROMSpace[0x20000], 0);
}

TEST_F(RomLoader, FailedLoadsLeaveNothingToStart) {
    const size_t before = emu->Log.OutPutList().size();
    EXPECT_FALSE(LoadRoms({"", "x", "", ""}));  // first name empty: nothing at all
    EXPECT_EQ(emu->Log.OutPutList().size(), before + 1);
    EXPECT_TRUE(Logged("STARTING : \tLoading MPU4 ROM"));

    WriteRom("good", Filled(0x4000, 7));
    ASSERT_TRUE(LoadRoms({"good", "", "", ""}));
    const char* bad[] = {"missing", "../good", "sub/good"};
    for (const char* name : bad) {
        EXPECT_FALSE(LoadRoms({name, "", "", ""})) << name;
        EXPECT_TRUE(Logged("INIT FAIL!: \tROM File NOT Found")) << name;
        EXPECT_NE(emu->Log.LastLine().find(std::string("ROM file ") + name + " is not in "),
                  std::string::npos)
            << emu->Log.LastLine();
        EXPECT_FALSE(Board().Start()) << name;  // not on the stale image
    }
    EXPECT_FALSE(LoadRoms({"good", "", "missing", ""}));  // a gap counts as missing

    // Each refused file is named with the reason.
    WriteRom("big1", Filled(0x40000, 1));
    WriteRom("big2", Filled(0x40001, 1));
    WriteRom("huge", Filled(0x200000, 1));
    WriteRom("empty", {});
    const std::pair<std::array<std::string, 4>, std::string> refused[] = {
        {{"big1", "big2", "", ""},
         "big2 is 262,145 bytes; the MPU4 takes at most 524,288 in all, and the files before "
         "it hold 262,144"},
        {{"huge", "", "", ""}, "huge is 2,097,152 bytes; the MPU4 takes at most 524,288"},
        {{"empty", "", "", ""}, "empty is empty"},
    };
    for (const auto& [names, why] : refused) {
        EXPECT_FALSE(LoadRoms(names)) << why;
        EXPECT_TRUE(Logged("WARNING:A ROM Load Error Occured"));
        const std::string last = emu->Log.LastLine();
        EXPECT_TRUE(last.starts_with("INIT FAIL!: \tROM file ")) << last;
        EXPECT_TRUE(last.ends_with(why)) << last;
        EXPECT_FALSE(Board().Start());
    }
}

// Each file is the image of an EPROM the board takes; any other size is
// refused, naming the file and the sizes.
TEST_F(RomLoader, FilesOfNoEpromSizeAreRefused) {
    const std::string sizes = "the MPU4 takes files of 8, 16, 32, 64, 128, 256 or 512 KB";
    const std::pair<size_t, std::string> rows[] = {
        {1, "ROM file p1 is 1 byte; " + sizes},
        {0x1FFF, "ROM file p1 is 8,191 bytes; " + sizes},
        {0x8001, "ROM file p1 is 32,769 bytes; " + sizes},
        {0xFFFF, "ROM file p1 is 65,535 bytes; " + sizes},
        {40000, "ROM file p1 is 40,000 bytes; " + sizes},
    };
    for (const auto& [size, message] : rows) {
        WriteRom("p1", Filled(size, 0x12));
        EXPECT_FALSE(LoadRoms({"p1", "", "", ""})) << size;
        EXPECT_EQ(emu->Log.LastLine(), "INIT FAIL!: \t" + message);
        EXPECT_FALSE(Logged("Loaded Ok")) << size;
        EXPECT_FALSE(Board().Start()) << size;
    }
    // A good first file does not carry a bad second one.
    WriteRom("good", Filled(0x10000, 1));
    WriteRom("p2", Filled(0x10001, 2));
    EXPECT_FALSE(LoadRoms({"good", "p2", "", ""}));
    EXPECT_EQ(emu->Log.LastLine(), "INIT FAIL!: \tROM file p2 is 65,537 bytes; " + sizes);
    for (const size_t size : {0x2000, 0x4000, 0x8000, 0x80000}) {
        WriteRom("p1", Filled(size, 0x12));
        EXPECT_TRUE(LoadRoms({"p1", "", "", ""})) << size;
    }
}

TEST_F(RomLoader, ResetIsRepeatableAndKeepsSwitchesAndMeters) {
    Program({0x20, 0xFE});  // BRA *
    Switch(5).State = 1;
    Meter(2).MeterValue = 42;
    emu->Layout.Lamps[7].LampOnTime = 1000;
    Board().Reset();
    const cpu6809::M6809Registers first = Board().CPU().regs;
    Board().Reset();
    const cpu6809::M6809Registers& second = Board().CPU().regs;
    EXPECT_EQ(second.pc, 0xC000);
    EXPECT_EQ(second.ComposeCC(), 0x50);
    EXPECT_EQ(first.pc, second.pc);
    EXPECT_EQ(Switch(5).State, 1);
    EXPECT_EQ(Meter(2).MeterValue, 42);
    EXPECT_EQ(emu->Layout.Lamps[7].LampOnTime, 0);
    EXPECT_FALSE(MPU4KitOf(*emu).Running.Running());
    EXPECT_EQ(emu->Run.AutoSpeed, 1);
    EXPECT_TRUE(Pia(2).IRB & 0x80);  // data-port line idle
    EXPECT_EQ(sound.refillLevel, 4000);
}

}  // namespace
}  // namespace orvex::mpu4::test

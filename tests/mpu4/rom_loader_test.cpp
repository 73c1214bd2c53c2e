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

TEST_F(RomLoader, FailedLoadsKeepThePreviousProgramRunning) {
    const size_t before = emu->Log.OutPutList().size();
    EXPECT_FALSE(LoadRoms({"", "x", "", ""}));  // first name empty: nothing at all
    EXPECT_EQ(emu->Log.OutPutList().size(), before + 1);
    EXPECT_TRUE(Logged("STARTING : \tLoading MPU4 ROM"));

    WriteRom("good", Filled(0x4000, 7));
    ASSERT_TRUE(LoadRoms({"good", "", "", ""}));
    const auto startsAndStops = [&] {
        const bool started = Board().Start();
        MPU4KitOf(*emu).Running.Stop();
        return started;
    };
    const char* bad[] = {"missing", "../good", "sub/good"};
    for (const char* name : bad) {
        EXPECT_FALSE(LoadRoms({name, "", "", ""})) << name;
        EXPECT_TRUE(Logged("INIT FAIL!: \tROM File NOT Found")) << name;
        EXPECT_NE(emu->Log.LastLine().find(std::string("ROM file ") + name + " is not in "),
                  std::string::npos)
            << emu->Log.LastLine();
        EXPECT_EQ(Mem().ROMSpace[0xC000], 7) << name;
        EXPECT_TRUE(startsAndStops()) << name;  // the previous image runs
    }
    EXPECT_FALSE(LoadRoms({"good", "", "missing", ""}));  // a gap counts as missing

    // A file of no bytes is read like any other and adds nothing: alone it
    // is an image of 0 bytes, so the array is only cleared.
    WriteRom("empty", {});
    EXPECT_TRUE(LoadRoms({"empty", "", "", ""}));
    EXPECT_FALSE(Logged("WARNING:A ROM Load Error Occured"));
    EXPECT_TRUE(Logged("CONFIG: \t<64KB ROM detected"));
    EXPECT_EQ(Mem().ROMSpace[0xC000], 0);
    EXPECT_TRUE(startsAndStops());
}

// A file of any length is loaded: a set under 64 KB ends at FFFF, a larger
// one starts at 0, and the size line and ROMSizeKB follow the bytes.
TEST_F(RomLoader, FilesOfAnyLengthArePlaced) {
    struct Row {
        std::vector<size_t> sizes;
        size_t first;  // where the image starts
        std::string sizeLine;
        int32_t sizeKB;
    };
    const Row rows[] = {
        {{1}, 0xFFFF, "<64KB ROM detected", 0},
        {{0x1FFF}, 0xE001, "<64KB ROM detected", 7},
        {{40000}, 0x63C0, "<64KB ROM detected", 39},
        {{0xFFFF}, 0x0001, "<64KB ROM detected", 63},
        {{0x3000, 0x4801}, 0x87FF, "<64KB ROM detected", 18},
        {{0x10001}, 0, "64KB ROM Detected", 64},
        {{0x10000, 0x3000}, 0, "76KB ROM Detected", 12},
    };
    for (const Row& row : rows) {
        std::array<std::string, 4> names{};
        size_t total = 0;
        for (size_t f = 0; f < row.sizes.size(); ++f) {
            names[f] = "p" + std::to_string(f);
            WriteRom(names[f], Filled(row.sizes[f], static_cast<uint8_t>(0x21 + f)));
            total += row.sizes[f];
        }
        emu->Log.ClearOutPutList();
        ASSERT_TRUE(LoadRoms(names)) << total;
        EXPECT_TRUE(Logged("CONFIG: \t" + row.sizeLine)) << total;
        EXPECT_TRUE(Logged("SUCCESS: \tROMSpace Loaded")) << total;
        EXPECT_EQ(Board().ROMSizeKB(), row.sizeKB) << total;
        if (row.first > 0) {
            EXPECT_EQ(Mem().ROMSpace[row.first - 1], 0) << total;
        }
        EXPECT_EQ(Mem().ROMSpace[row.first], 0x21) << total;
        const size_t last = row.first + total - 1;
        EXPECT_EQ(Mem().ROMSpace[last], 0x21 + row.sizes.size() - 1) << total;
        EXPECT_EQ(Mem().ROMSpace[last + 1], 0) << total;
        EXPECT_TRUE(Board().Start()) << total;
        MPU4KitOf(*emu).Running.Stop();
    }
}

// A set longer than the image keeps its first 512 KB and says so.
TEST_F(RomLoader, ASetLongerThanTheImageIsCut) {
    WriteRom("big1", Filled(0x40000, 1));
    WriteRom("big2", Filled(0x40001, 2));
    WriteRom("after", Filled(0x100, 3));
    ASSERT_TRUE(LoadRoms({"big1", "big2", "after", ""}));
    EXPECT_TRUE(Logged("WARNING:A ROM Load Error Occured"));
    EXPECT_TRUE(Logged("WARNING: \tROM file big2 is cut at 512 KB in all"));
    EXPECT_TRUE(Logged("WARNING: \tROM file after is cut at 512 KB in all"));
    EXPECT_TRUE(Logged("CONFIG: \t512KB ROM Detected"));
    EXPECT_EQ(Board().ROMSizeKB(), 0);  // the last file's length
    EXPECT_EQ(Mem().ROMSpace[0x3FFFF], 1);
    EXPECT_EQ(Mem().ROMSpace[0x7FFFF], 2);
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

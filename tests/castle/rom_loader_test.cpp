// The Castle ROM load: the profile's files joined in slot order and placed to
// end at FFFF, the size line, the word view, and the loads that are refused
// with the image left as it was.

#include <numeric>
#include <vector>

#include "castle/castle_fixture.h"

namespace orvex::castle::test {
namespace {

class CastleRomLoad : public CastleFixture {
  protected:
    std::vector<uint8_t> Filled(size_t size, uint8_t value) {
        return std::vector<uint8_t>(size, value);
    }
};

TEST_F(CastleRomLoad, ImagesEndAtFFFFWithTheirSizeLine) {
    struct Row {
        std::vector<size_t> sizes;
        size_t start;
        const char* sizeLine;
    };
    // The start is 10000 hex minus the total size. 40000 bytes are 9C40 hex, which gives 63C0, and
    // 40000 / 1024 gives 39.0625 KB.
    const Row rows[] = {
        {{0x8000}, 0x8000, "CONFIG: \t32KB ROM Detected"},
        {{0x4000, 0x4000}, 0x8000, "CONFIG: \t32KB ROM Detected"},
        {{40000}, 0x63C0, "CONFIG: \t39.0625KB ROM Detected"},
        {{0x10000}, 0x0000, "CONFIG: \t64KB ROM Detected"},
    };
    for (const Row& row : rows) {
        std::array<std::string, 4> names{};
        for (size_t i = 0; i < row.sizes.size(); ++i) {
            names[i] = "slot" + std::to_string(i) + ".bin";
            // Each slot has its own fill value, so with two files the image must begin with A0 and
            // end with A1, which proves the slot order.
            WriteRom(names[i], Filled(row.sizes[i], static_cast<uint8_t>(0xA0 + i)));
        }
        // EE marks bytes the load did not touch. The byte just below the image must become 0, so
        // the load clears the rest of the bank instead of leaving old data.
        memory->ROMSpace.fill(0xEE);
        board->SetProgramRomNames(names);
        ASSERT_TRUE(board->LoadROMs()) << row.sizeLine;
        EXPECT_TRUE(Logged(row.sizeLine)) << row.sizeLine;
        // An image that fills the bank has no byte below it, and start - 1 would wrap round to a
        // huge index.
        if (row.start > 0) {
            EXPECT_EQ(memory->ROMSpace[row.start - 1], 0) << row.sizeLine;
        }
        EXPECT_EQ(memory->ROMSpace[row.start], 0xA0);
        EXPECT_EQ(memory->ROMSpace[0xFFFF], 0xA0 + row.sizes.size() - 1);
        EXPECT_EQ(memory->ROMSpace[0x10000], 0xEE);  // only the first bank is touched
    }
    EXPECT_TRUE(Logged("SUCCESS: \tROMSpace16 Loaded"));
}

TEST_F(CastleRomLoad, WordViewEndsWithTheRamByteAtZero) {
    std::vector<uint8_t> image(0x8000);
    // The fill wraps every 256 bytes, so FFFE holds FE and FFFF holds FF, and the word at FFFE is
    // FEFF.
    std::iota(image.begin(), image.end(), uint8_t{0});
    WriteRom("p.bin", image);
    // Set before the load, which builds the word view. The word at FFFF has no following ROM byte
    // and pairs with address 0 in RAM, giving FF5A.
    memory->RAMSpace[0] = 0x5A;
    board->SetProgramRomNames({"p.bin", "", "", ""});
    ASSERT_TRUE(board->LoadROMs());
    EXPECT_EQ(memory->ROMSpace16[0xFFFE],
              memory->ROMSpace[0xFFFE] * 256 + memory->ROMSpace[0xFFFF]);
    EXPECT_EQ(memory->ROMSpace16[0xFFFF], memory->ROMSpace[0xFFFF] * 256 + 0x5A);
}

TEST_F(CastleRomLoad, RefusedLoadsKeepTheImage) {
    WriteRom("a.bin", Filled(0x4000, 0x11));
    // One byte more than the 65,536 that fit.
    WriteRom("big.bin", Filled(0x10001, 0x22));
    WriteRom("half.bin", Filled(0x8000, 0x33));
    const std::string folder = roms.Path().string();
    struct Row {
        std::array<std::string, 4> names;
        std::string line;
    };
    // The rows cover files that are not found, one file too big by itself, and a set that is too
    // big only when joined: 49,152 + 32,768 = 81,920 bytes, although each file would fit alone.
    const Row rows[] = {
        {{"a.bin", "missing.bin", "", ""}, "INIT FAIL!: \tROM File missing.bin NOT Found"},
        {{"a.bin", "", "a.bin", ""}, "INIT FAIL!: \tROM File  NOT Found"},
        {{"../a.bin", "", "", ""}, "INIT FAIL!: \tROM File ../a.bin NOT Found"},
        {{"big.bin", "", "", ""},
         "INIT FAIL!: \tROM file " + folder +
             "/big.bin is 65,537 bytes; the Castle takes at most 65,536"},
        {{"a.bin", "a.bin", "a.bin", "half.bin"},
         "INIT FAIL!: \tROM file " + folder +
             "/half.bin is 32,768 bytes; the Castle takes at most 65,536 in all, and the files "
             "before "
             "it hold 49,152"},
    };
    // Before any program loads the board still starts, over the image it has.
    board->SetProgramRomNames(rows[0].names);
    EXPECT_FALSE(board->LoadROMs());
    EXPECT_TRUE(board->Start());
    board->Stop();
    // After one, a refused load leaves it running the image it has.
    board->SetProgramRomNames({"a.bin", "", "", ""});
    // Needed before the loop, so that the rows test a refusal after a successful load, unlike the
    // case above.
    ASSERT_TRUE(board->LoadROMs());
    for (const Row& row : rows) {
        // The marker goes in after the good load, so finding EE at FFFF proves that the refused
        // load wrote nothing there.
        memory->ROMSpace.fill(0xEE);
        // Cleared for each row, so a line left by an earlier row cannot satisfy the check.
        log.ClearOutPutList();
        board->SetProgramRomNames(row.names);
        EXPECT_FALSE(board->LoadROMs()) << row.line;
        EXPECT_TRUE(Logged(row.line)) << row.line;
        EXPECT_EQ(memory->ROMSpace[0xFFFF], 0xEE);
        EXPECT_TRUE(board->Start()) << row.line;
        board->Stop();
    }
    board->SetProgramRomNames({"", "a.bin", "", ""});
    log.ClearOutPutList();
    EXPECT_FALSE(board->LoadROMs());
    // The whole log is compared, so this refusal must add no failure line after the starting one.
    EXPECT_EQ(log.OutPutList(), std::vector<std::string>{"STARTING : \tLoading Castle1 ROM"});
}

}  // namespace
}  // namespace orvex::castle::test

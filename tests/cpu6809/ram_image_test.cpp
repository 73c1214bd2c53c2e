// The RAM files: missing, short, long and per-profile cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "cpu6809/ram_image.h"
#include "platform/message_box.h"

namespace orvex::cpu6809::test {
namespace {

namespace fs = std::filesystem;

// Loads and saves RAM images through real files in a temporary folder that is made anew for each
// test. WriteFile and ReadFile handle raw bytes, while Save goes through RAMImageFileBytes and
// RAMFilePath, so a test can set up a file, load or save it and then inspect both the file and
// RAMSpace. Errors collect in errors_, which takes the layout name and the message boxes and so
// must be declared after them.
class RamImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's own name is part of the folder name, so different tests running side by side
        // do not share files.
        folder_ =
            fs::temp_directory_path() /
            ("orvex_ram_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, since several tests depend on a
        // file being absent.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // A save as the layout saver does it: the image written whole to the
    // profile's file.
    void Save(RamBoard board, int32_t profile) {
        // The bytes must be composed before the file is opened: they can include the tail of the
        // existing file, which opening with trunc would erase. If composing throws, the old file
        // is also left intact.
        const std::vector<uint8_t> bytes = RAMImageFileBytes(board, folder_, profile, *images_);
        std::ofstream out(RAMFilePath(folder_, profile), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> ReadFile(const char* name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder_;
    std::unique_ptr<core::MemoryImages> images_ = std::make_unique<core::MemoryImages>();
    std::string layoutName_ = "Test";
    platform::RecordingMessageBoxes boxes_;
    core::ErrorList errors_{layoutName_, boxes_};
};

// A missing file is no error, and RAM is not cleared.
TEST_F(RamImageTest, MissingFileLeavesRamAsItWas) {
    images_->RAMSpace[5] = 7;
    LoadRAMImage(RamBoard::Scorp2, folder_, 0, *images_, errors_);
    EXPECT_EQ(images_->RAMSpace[5], 7);
    EXPECT_TRUE(errors_.Lines().empty());
}

// The file's 2048 bytes end at 0x07FF; from there on RAM is zeroed, so the 0x55 at 0x1000 must not
// survive the load.
TEST_F(RamImageTest, ShortFileFillsWhatItHoldsAndZeroesTheRest) {
    WriteFile("RAM0.ram", std::vector<uint8_t>(2048, 0xAA));
    images_->RAMSpace[0x1000] = 0x55;
    LoadRAMImage(RamBoard::M1, folder_, 0, *images_, errors_);
    EXPECT_EQ(images_->RAMSpace[0x07FF], 0xAA);
    EXPECT_EQ(images_->RAMSpace[0x0800], 0x00);
    EXPECT_EQ(images_->RAMSpace[0x1000], 0x00);
    EXPECT_TRUE(errors_.Lines().empty());
}

TEST_F(RamImageTest, LongFileOnTheMpu4UsesItsStartAndKeepsItsTailOnSave) {
    std::vector<uint8_t> bytes(8192);
    // A varying pattern, so a shifted copy is noticed: offset 0x07FF holds 0xF9.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    WriteFile("RAM3.ram", bytes);
    images_->RAMSpace[0x0900] = 0x99;
    LoadRAMImage(RamBoard::MPU4, folder_, 3, *images_, errors_);
    EXPECT_EQ(images_->RAMSpace[0x07FF], bytes[0x07FF]);
    EXPECT_EQ(images_->RAMSpace[0x0900], 0x99);  // beyond the MPU4's 2 KB
    images_->RAMSpace[0] = 0x42;
    // Only the first 2 KB come from RAM; the file keeps its length of 8192 and its bytes from
    // 0x0800 on.
    Save(RamBoard::MPU4, 3);
    const std::vector<uint8_t> saved = ReadFile("RAM3.ram");
    ASSERT_EQ(saved.size(), 8192u);
    EXPECT_EQ(saved[0], 0x42);
    EXPECT_EQ(saved[0x0800], bytes[0x0800]);
}

// Profile 1 has no file yet, so the save creates one of 8192 bytes and leaves profile 0's file as
// it was.
TEST_F(RamImageTest, SaveWritesTheProfilesOwnFileOnly) {
    WriteFile("RAM0.ram", std::vector<uint8_t>(8192, 0x11));
    images_->RAMSpace[0x1FFF] = 0xEE;
    Save(RamBoard::SYS85, 1);
    EXPECT_EQ(ReadFile("RAM1.ram").size(), 8192u);
    EXPECT_EQ(ReadFile("RAM1.ram")[0x1FFF], 0xEE);
    EXPECT_EQ(ReadFile("RAM0.ram")[0x1FFF], 0x11);
    // What is saved is what is loaded.
    images_->RAMSpace.fill(0);
    LoadRAMImage(RamBoard::SYS85, folder_, 1, *images_, errors_);
    EXPECT_EQ(images_->RAMSpace[0x1FFF], 0xEE);
}

TEST_F(RamImageTest, FileUnpackedInAnotherCaseIsFound) {
    WriteFile("ram2.RAM", std::vector<uint8_t>(16, 0x33));
    LoadRAMImage(RamBoard::Scorp1, folder_, 2, *images_, errors_);
    EXPECT_EQ(images_->RAMSpace[15], 0x33);
    images_->RAMSpace[0] = 0x44;
    Save(RamBoard::Scorp1, 2);
    EXPECT_EQ(ReadFile("ram2.RAM")[0], 0x44);
    // One entry in the folder shows that the save reused the existing name and did not put a
    // RAM2.ram beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Composing a save throws when the profile's path is a folder or when its file is one byte over 1
// MB.
TEST_F(RamImageTest, AFileThatCannotBeAnImageFailsTheSave) {
    fs::create_directory(folder_ / "RAM0.ram");
    EXPECT_THROW(RAMImageFileBytes(RamBoard::Scorp2, folder_, 0, *images_), core::OrvexError);
    WriteFile("RAM1.ram", std::vector<uint8_t>((1u << 20) + 1, 0));
    EXPECT_THROW(RAMImageFileBytes(RamBoard::Scorp2, folder_, 1, *images_), core::OrvexError);
    // A missing file gives the board's own size.
    EXPECT_EQ(RAMImageFileBytes(RamBoard::MPU4, folder_, 2, *images_).size(), 2048u);
}

TEST_F(RamImageTest, UnreadableFileIsReportedByTheScorpionAndM1LoadersOnly) {
    fs::create_directory(folder_ / "RAM0.ram");  // exists, but cannot be read as a file
    images_->RAMSpace[1] = 9;
    LoadRAMImage(RamBoard::MPU4, folder_, 0, *images_, errors_);
    EXPECT_TRUE(errors_.Lines().empty());
    // The MPU4 load treats the unreadable entry like an empty file: no error, but RAM is zeroed.
    EXPECT_EQ(images_->RAMSpace[1], 0);
    // The same entry on the Scorpion 2 adds exactly one error line, which names its loader.
    LoadRAMImage(RamBoard::Scorp2, folder_, 0, *images_, errors_);
    ASSERT_EQ(errors_.Lines().size(), 1u);
    EXPECT_NE(errors_.Lines()[0].find("LoadScorp2RAM"), std::string::npos);
}

}  // namespace
}  // namespace orvex::cpu6809::test

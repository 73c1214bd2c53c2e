/*
 * Checks the update package, which holds a two-byte version, a 17-byte header and a single
 * compressed stream. UnpackAutoUpdate reads it from a file and writes AutoUpdate.exe into the
 * given folder, while DecodeAutoUpdate works on bytes in memory. Both throw OrvexError for a
 * package that is not exactly whole, and the program file must then not appear.
 */
#include "layoutfiles/update_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/common/status_log.h"
#include "layoutfiles/package_format.h"
#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

using AutoUpdateTest = PackFixture;

TEST_F(AutoUpdateTest, UnpacksANonExecutableProgram) {
    const auto program = Noise(5000, 1);
    auto stored = EncodeAutoUpdate(-2, program);
    // Unlike a sound in a pack, the stream keeps its last byte, as no header comes after it.
    EXPECT_EQ(stored.size(), 19 + CompressElement(program).stream.size());
    stored[2] = 0x42;  // the entry's flag is not read
    Put(root / "AUData", stored);

    AutoUpdate update;
    update.UnpackAutoUpdate(root / "AUData", root);
    // The version is signed: -2 must not come back as 65534.
    EXPECT_EQ(update.AutoUpdateVersion(), -2);
    const fs::path exe = root / "AutoUpdate.exe";
    EXPECT_EQ(Get(exe), program);
    struct stat info {};
    ASSERT_EQ(stat(exe.c_str(), &info), 0);
    // The mask covers the execute bits of owner, group and others.
    EXPECT_EQ(info.st_mode & 0111, 0u);
}

// The package ends with its one stream: one cut short or with bytes after
// it is refused.
TEST_F(AutoUpdateTest, CutOrPaddedPackagesAreRefused) {
    const auto good = EncodeAutoUpdate(10001, Noise(1000, 3));
    auto padded = good;
    padded.push_back(0x00);
    auto junk = good;
    junk.resize(good.size() + (1u << 20), 0xA5);
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Row rows[] = {
        {"last byte cut", {good.begin(), good.end() - 1}, "The update package is cut short"},
        {"one byte more", padded, "The update package is damaged: 1 byte follows its stream"},
        {"1 MiB more", junk, "The update package is damaged: 1048576 bytes follow its stream"},
    };
    for (const Row& row : rows) {
        try {
            DecodeAutoUpdate(row.bytes);
            // Reached only if the decoder did not throw.
            ADD_FAILURE() << row.name << " was read";
        } catch (const core::OrvexError& e) {
            EXPECT_EQ(std::string(e.what()), row.message) << row.name;
        }
    }
    // The untouched package still decodes, so the refusals above come from the changed length
    // alone.
    EXPECT_EQ(DecodeAutoUpdate(good).version, 10001);
}

TEST_F(AutoUpdateTest, MissingOrDamagedPackageWritesNothing) {
    AutoUpdate update;
    EXPECT_THROW(update.UnpackAutoUpdate(root / "AUData", root), core::OrvexError);

    const auto good = EncodeAutoUpdate(10001, Noise(1000, 2));
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {good.begin(), good.begin() + 10},
        {good.begin(), good.end() - 1},
        [&] {
            auto v = good;
            v.back() ^= 0x01;  // the trailer of the only stream is whole
            return v;
        }(),
    };
    for (const auto& bytes : bad) {
        Put(root / "AUData", bytes);
        // In turn: an empty file, one that ends eight bytes into the header, one without its last
        // byte, and one of full length with a single bit flipped in that byte.
        EXPECT_THROW(update.UnpackAutoUpdate(root / "AUData", root), core::OrvexError);
        // No good package is unpacked in this test, so a program file here could only come from a
        // refused one.
        EXPECT_FALSE(fs::exists(root / "AutoUpdate.exe"));
    }
}

}  // namespace
}  // namespace orvex::layoutfiles

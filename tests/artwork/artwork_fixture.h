/*
 * Gives each artwork test a temporary folder, an ArtworkContext pointing into it, and recorders
 * for messages and texture reloads. SetUp creates the folder and fills ctx, so a derived fixture
 * must call it before using either. Tests then run artwork functions on ctx and inspect the files,
 * boxes.shown or textures.calls. TearDown removes the whole folder.
 */
#pragma once
// A working folder of its own for each test, the recording message boxes,
// an error list, and small helpers to make and read pictures.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "artwork/artwork_textures.h"
#include "artwork/image_toolkit.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::artwork::test {

namespace fs = std::filesystem;

// Turns each reload into a short name with its index, such as "Alpha7", so tests can compare what
// was reloaded and in which order.
struct RecordingTextures final : ArtworkTextures {
    std::vector<std::string> calls;
    void ReloadBackOff() override { calls.push_back("BackOff"); }
    void ReloadBackOn(int32_t k) override { calls.push_back("BackOn" + std::to_string(k)); }
    void ReloadMap(int32_t n) override { calls.push_back("Map" + std::to_string(n)); }
    void ReloadSideArt() override { calls.push_back("SideArt"); }
    void ReloadIntroArt() override { calls.push_back("IntroArt"); }
    void ReloadSevenSeg(int32_t i) override { calls.push_back("7Seg" + std::to_string(i)); }
    void ReloadLampPicture(int32_t l) override { calls.push_back("Lamp" + std::to_string(l)); }
    void ReloadReelBand(int32_t r) override { calls.push_back("Reel" + std::to_string(r)); }
    void ReloadAlphaImage(int32_t i) override { calls.push_back("Alpha" + std::to_string(i)); }
    void ReloadAlphaSegment(int32_t k) override { calls.push_back("AlphaSeg" + std::to_string(k)); }
};

struct ArtworkFixture : ::testing::Test {
    fs::path root;
    platform::RecordingMessageBoxes boxes;
    // Must stay above errors, which is constructed from it and from boxes.
    std::string layoutName = "Artwork";
    core::ErrorList errors{layoutName, boxes};
    RecordingTextures textures;
    ArtworkContext ctx;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the real path.
        std::string pattern = (fs::temp_directory_path() / "orvex-artwork-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "work");
        // The working folder lies one level below root, so tests can tell files written to either
        // place apart.
        ctx = ArtworkContext{root / "work", 0, &boxes, &errors, root};
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed clean-up cannot fail a test.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static std::vector<uint8_t> ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    Picture Load(const fs::path& file) {
        std::optional<Picture> p = LoadImageToMemory(ctx, file);
        EXPECT_TRUE(p.has_value()) << file;
        // A failed load is recorded as a test failure, but the test goes on with an empty picture.
        return p.value_or(Picture{});
    }
    std::string LastMessage() const { return boxes.shown.empty() ? "" : boxes.shown.back().text; }
};

}  // namespace orvex::artwork::test

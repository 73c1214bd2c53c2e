/*
 * Gives the pack tests their common inputs: the generated bytes, the paths for generating them
 * again, and a scratch folder for each test.
 */
#pragma once
// The packs the build generated, read once per test program, and the
// sources they were generated from.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packgen/component_art.h"

namespace orvex::packs {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline fs::path PackFolder() {
    return fs::path(ORVEX_BINARY_DIR) / "packs";
}

inline const std::vector<uint8_t>& BuiltComponentPack() {
    static const std::vector<uint8_t> bytes = ReadBytes(PackFolder() / "Components.cpf");
    return bytes;
}

inline const std::vector<uint8_t>& BuiltSoundPack() {
    static const std::vector<uint8_t> bytes = ReadBytes(PackFolder() / "Sound.spf");
    return bytes;
}

inline packgen::ComponentSources Sources() {
    return {fs::path(ORVEX_SOURCE_DIR) / "assets" / "packgen" / "components.art",
            ORVEX_PACK_FONT_DIR};
}

// A temporary folder removed with the test.
struct TempFolderTest : ::testing::Test {
    fs::path root;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvex-packs-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards; root
        // stays empty if it fails.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code passed in, a failed removal is ignored and does not throw out of
        // TearDown.
        fs::remove_all(root, ec);
    }
};

}  // namespace orvex::packs

#pragma once
// A temporary folder, an error list and recorded message boxes for the
// package tests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::layoutfiles {

namespace fs = std::filesystem;

struct PackFixture : ::testing::Test {
    std::string layoutName = "Test";
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    fs::path root;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvex-packages-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path Folder(const std::string& name) {
        fs::path p = root / name;
        fs::create_directories(p);
        return p;
    }

    static void Put(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static void Put(const fs::path& path, const std::string& text) {
        Put(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    static std::vector<uint8_t> Get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Bytes that do not compress away, so streams have a realistic length.
    static std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        return v;
    }

    std::string LastError() const { return errors.Lines().empty() ? "" : errors.Lines().back(); }
};

}  // namespace orvex::layoutfiles

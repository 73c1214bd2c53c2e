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
#include "layoutfiles/package_format.h"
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

    // The entries of a sound or install pack, before complementing: `count`
    // headers from `position`, the first `present` of them each followed by
    // one copy of the same stream, which states `size` bytes. Each header
    // starts on the stream's last byte, as the writers store them.
    static void PutHeaderRun(std::vector<uint8_t>& out, size_t position, int32_t count,
                             int32_t present, const CompressedElement& stream, int32_t size) {
        for (int32_t id = 0; id < count; ++id) {
            PackEntryHeader header;
            if (id < present) {
                header = {255, size, stream.dataCrc, int32_t(stream.stream.size()),
                          stream.streamCrc};
            }
            header.Write(out, position);
            position += PackEntryHeader::kSize;
            if (id >= present) continue;
            out.resize(position);
            out.insert(out.end(), stream.stream.begin(), stream.stream.end());
            position = out.size() - 1;
        }
    }

    std::string LastError() const { return errors.Lines().empty() ? "" : errors.Lines().back(); }
};

}  // namespace orvex::layoutfiles

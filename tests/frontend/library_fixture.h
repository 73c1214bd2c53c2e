#pragma once
// A generated layout library in a temporary program folder: packages built
// in code from Layout.gam texts, and ROM files to find.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "layoutfiles/package.h"

namespace orvex::frontend::test {

class TempLibrary {
  public:
    TempLibrary() {
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("orvex-frontend-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(Layouts());
        std::filesystem::create_directories(Roms());
    }
    ~TempLibrary() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempLibrary(const TempLibrary&) = delete;
    TempLibrary& operator=(const TempLibrary&) = delete;

    std::filesystem::path Layouts() const { return root_ / "Libraries" / "Layouts"; }
    std::filesystem::path Roms() const { return root_ / "Libraries" / "ROMs"; }

    // A package whose element 0 is `layoutText`, plus any further elements.
    void AddPackage(const std::string& fileName, const std::string& layoutText,
                    std::vector<layoutfiles::PackElement> more = {}) {
        std::vector<layoutfiles::PackElement> elements;
        elements.push_back({0, std::vector<uint8_t>(layoutText.begin(), layoutText.end())});
        for (auto& e : more) elements.push_back(std::move(e));
        Write(Layouts() / fileName, layoutfiles::EncodeLayoutPackage(elements));
    }
    void AddRawFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
        Write(Layouts() / fileName, bytes);
    }
    void AddRom(const std::string& name) { Write(Roms() / name, {1, 2, 3}); }
    // Gives a package another format version, in its plain big-endian bytes.
    void SetVersion(const std::string& fileName, int32_t version) {
        std::fstream file(Layouts() / fileName, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(5);
        const char bytes[2] = {char(version >> 8), char(version & 0xFF)};
        file.write(bytes, 2);
    }

  private:
    static void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::filesystem::path root_;
};

// Text and a number: "l" + 7 gives "l7".
inline std::string Tag(std::string_view text, int number) {
    std::string tagged(text);
    tagged += std::to_string(number);
    return tagged;
}

// A minimal listed layout description.
inline std::string NamedLayout(const std::string& name, const std::string& extra = {}) {
    return "LayoutName," + name + "\r\nTechSelect,0\r\n" + extra;
}

}  // namespace orvex::frontend::test

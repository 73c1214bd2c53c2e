// The local game viewer reads every package in the layout library to list
// it: any package file, and any layout description inside one, must list or
// be passed over without a fault. Byte 0 bit 0: the rest is a layout
// description read as the scan reads element 0; clear: the rest is a whole
// package file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "layoutfiles/game_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    using namespace orvex::layoutfiles;
    if (size < 1) return 0;
    static const fs::path folder =
        fs::temp_directory_path() / ("orvex-fuzz-viewer-" + std::to_string(getpid()));
    static const fs::path roms = folder / "ROMs";
    static const bool made = [] {
        fs::create_directories(roms);
        std::ofstream(roms / "prog.p1") << "x";
        return true;
    }();
    (void)made;
    LocalGameRecord record;
    if (data[0] & 1) {
        ReadLayoutInfo(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), roms, 0,
                       record);
        return 0;
    }
    const fs::path package = folder / "Game.oxd";
    std::ofstream(package, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    if (const auto text = ReadPackageElement(package, 0)) {
        ReadLayoutInfo(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                       roms, 0, record);
    }
    (void)ReadPackageElement(package, 31);
    return 0;
}

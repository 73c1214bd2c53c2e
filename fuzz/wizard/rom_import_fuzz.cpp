// The new-layout wizard's ROM import: the ROM box's text (typed, or a path
// picked in a file dialog) and the chosen file are outside input. Whatever
// they hold, the import stays inside the ROM library or fails with a reason.
// Input: the box's text up to the first NUL, then the file's bytes; an input
// without a NUL imports no file (a library file of that name is used).

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "wizard/rom_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path root =
        fs::temp_directory_path() / ("orvex-fuzz-import-" + std::to_string(getpid()));
    const fs::path library = root / "ROMs";
    const fs::path picked = root / "picked" / "game.p1";
    fs::remove_all(library);
    fs::create_directories(library);
    fs::create_directories(picked.parent_path());
    std::ofstream(library / "existing.bin", std::ios::binary) << "already here";

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t nul = text.find('\0');
    const std::string_view box = text.substr(0, std::min<size_t>(nul, 300));
    fs::path source;
    if (nul != std::string_view::npos) {
        const std::string_view bytes = text.substr(nul + 1);
        std::ofstream(picked, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        source = picked;
    }
    const orvex::wizard::RomImport result = orvex::wizard::ImportRom(library, box, source);
    if (!result.ok && result.why.empty()) __builtin_trap();
    // Nothing lands outside the library: the root holds only what we made.
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path() != library && entry.path() != picked.parent_path()) __builtin_trap();
    for (const auto& entry : fs::directory_iterator(picked.parent_path()))
        if (entry.path() != picked) __builtin_trap();
    return 0;
}

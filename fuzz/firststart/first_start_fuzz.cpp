// The first start reads the user's program folder: the ".seeded" record of
// what was offered before and the versions of the packs already there. Any
// bytes in either must end in a folder brought up to date or a reported
// failure, never a crash or a file outside the program folder.
// Input: the record up to the first NUL, then the user's component pack.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/common/paths.h"
#include "firststart/first_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path root =
        fs::temp_directory_path() / ("orvex-fuzz-firststart-" + std::to_string(getpid()));
    static const fs::path shared = root / "share";
    static const fs::path program = root / "home";
    static const bool made = [] {
        fs::create_directories(shared / "Components");
        fs::create_directories(shared / "Libraries" / "Layouts");
        // A pack of version 10040 (stored complemented) and a demo layout.
        std::ofstream(shared / "Components" / "Components.cpf", std::ios::binary)
            << std::string{char(~0x27), char(~0x38), 'x'};
        std::ofstream(shared / "Libraries" / "Layouts" / "Demo.oxd", std::ios::binary) << "demo";
        return true;
    }();
    (void)made;
    fs::remove_all(program);
    fs::create_directories(program / "Components");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t nul = std::min(text.find('\0'), text.size());
    std::ofstream(program / ".seeded", std::ios::binary).write(text.data(), std::streamsize(nul));
    if (nul < text.size()) {
        const std::string_view pack = text.substr(nul + 1);
        std::ofstream(program / "Components" / "Components.cpf", std::ios::binary)
            .write(pack.data(), std::streamsize(pack.size()));
    }
    const orvex::core::Paths paths(program);
    (void)orvex::firststart::SeedProgramFolder(shared, paths);
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path() != shared && entry.path() != program) __builtin_trap();
    return 0;
}

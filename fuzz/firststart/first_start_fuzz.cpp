// The first start reads the user's program folder: the ".seeded" record of
// what was offered before and the versions of the packs already there. Any
// bytes in either must end in a folder brought up to date or a reported
// failure, never a crash or a file outside the program folder.
// Input: the record up to the first NUL, then the user's component pack.

#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/write_file.h"
#include "core/common/paths.h"
#include "firststart/first_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path root =
        fs::temp_directory_path() / ("orvex-fuzz-firststart-" + std::to_string(getpid()));
    static const fs::path shared = root / "share";
    static const fs::path program = root / "home";
    // Anything made beside the two folders, even if gone again by the end
    // of the input, is a fault. A watch on the folder tells at the cost of
    // one read, where listing it took more than the first start's own work;
    // the folder is listed only where no watch can be had.
    static const int watch = [] {
        fs::create_directories(shared / "Components");
        fs::create_directories(shared / "Libraries" / "Layouts");
        // A pack of version 10040 (stored complemented) and a demo layout.
        std::ofstream(shared / "Components" / "Components.cpf", std::ios::binary)
            << std::string{char(~0x27), char(~0x38), 'x'};
        std::ofstream(shared / "Libraries" / "Layouts" / "Demo.oxd", std::ios::binary) << "demo";
        fs::remove_all(program);
        fs::create_directories(program / "Components");
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0 && inotify_add_watch(fd, root.c_str(), IN_CREATE | IN_MOVED_TO) >= 0) return fd;
        if (fd >= 0) close(fd);
        return -1;
    }();
    // The folders the first start makes stay from one input to the next, as
    // they do for the user after the first run: making them afresh each time
    // spent the run in the file system. The files it reads or writes go.
    static const fs::path record = program / ".seeded";
    static const fs::path pack = program / "Components" / "Components.cpf";
    static const fs::path demo = program / "Libraries" / "Layouts" / "Demo.oxd";
    static const orvex::core::Paths paths(program);
    for (const fs::path* file : {&record, &pack, &demo}) fs::remove(*file);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t nul = std::min(text.find('\0'), text.size());
    orvex::fuzz::WriteFile(record, data, nul);
    if (nul < size) orvex::fuzz::WriteFile(pack, data + nul + 1, size - nul - 1);
    (void)orvex::firststart::SeedProgramFolder(shared, paths);
    if (watch >= 0) {
        alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
        if (read(watch, events, sizeof events) > 0) __builtin_trap();
    } else {
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.path() != shared && entry.path() != program) __builtin_trap();
    }
    return 0;
}

// settings.ini is the user's file and other copies of the program write it
// too: any bytes must read as settings or as nothing, and a setting written
// into such a file must read back.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-fuzz-ini-" + std::to_string(getpid()));
    static const bool made = std::filesystem::create_directories(folder) || true;
    (void)made;
    const std::filesystem::path file = folder / "settings.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    orvex::platform::SettingsStore store(file);
    // The first line of the input names a key to look up, so the fuzzer can
    // match keys it wrote itself.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string key(text.substr(0, std::min<size_t>(text.find('\n'), 64)));
    try {
        (void)store.GetSetting("LastLayout");
        (void)store.GetSetting("Volume", "Sound");
        (void)store.GetSetting(key);
        (void)store.GetSetting(key, key);
        // A write is a durable replace of the whole file: a few inputs in a
        // hundred take it, so the reads keep most of the time.
        if (size > 1 && data[0] == 'W') {
            store.SaveSetting("FuzzKey", "value=1");
            if (store.GetSetting("FuzzKey") != "value=1") __builtin_trap();
        }
    } catch (const std::invalid_argument&) {
    } catch (const std::system_error&) {
    }
    return 0;
}

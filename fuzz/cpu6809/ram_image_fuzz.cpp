// A layout's RAM images come out of its package: a file of any length and
// bytes loads into the board's RAM (short files zero the rest, long ones are
// cut) and a save over it keeps the file's tail. Byte 0 picks the board and
// the profile; the rest is the file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/common/memory_images.h"
#include "core/common/status_log.h"
#include "cpu6809/ram_image.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex;
    if (size < 1) return 0;
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-fuzz-ram-" + std::to_string(getpid()));
    static const auto images = std::make_unique<core::MemoryImages>();
    static std::string layoutName = "fuzz";
    static platform::RecordingMessageBoxes boxes;
    static core::ErrorList errors{layoutName, boxes};
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto board = static_cast<cpu6809::RamBoard>(data[0] % 7);
    const int32_t profile = (data[0] >> 3) % 17;  // 16 is no profile
    const std::filesystem::path file = cpu6809::RAMFilePath(folder, profile % 16);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    errors.Clear();
    cpu6809::LoadRAMImage(board, folder, profile, *images, errors);
    try {
        const std::vector<uint8_t> saved =
            cpu6809::RAMImageFileBytes(board, folder, profile, *images);
        if (saved.size() < cpu6809::RamImageOf(board).size) __builtin_trap();
    } catch (const core::OrvexError&) {
    }
    return 0;
}

// A board's program ROM files are outside input: the loader of the board
// named by ORVEX_FUZZ_ROM_BOARD (a tech type, or -1 for the dot-matrix
// board) and the shared ROM file readers under it must refuse or place any
// set of files without a fault. Only the loader runs; one emulator serves
// every input.
//
// Input: byte 0 holds the file count (bits 0-1, one to four files) and the
// board's descramble option (bit 2); then one byte per file: below 0x80 one
// of the EPROM sizes, from 0x80 a size of no EPROM; then one byte per file
// naming it (mostly a good name, sometimes one that is no bare file name or
// names no file). The rest of the input is the files' bytes, repeated to
// fill them.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "common/write_file.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/scorpion_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

constexpr int32_t kBoard = ORVEX_FUZZ_ROM_BOARD;
constexpr int32_t kDotMatrix = -1;

// The EPROM sizes up to 128 KB: a larger file takes the loaders' paths of a
// 128 KB one (every bank past the second alike) at many times the cost of an
// input. Size byte 0x7F still asks for the largest, 512 KB, so that sets the
// board cannot hold stay in reach.
constexpr std::array<size_t, 7> kEpromSizes = {0x800,  0x1000,  0x2000, 0x4000,
                                               0x8000, 0x10000, 0x20000};
constexpr uint8_t kLargestSizeByte = 0x7F;
constexpr size_t kLargestEprom = 0x80000;

struct Rig {
    Rig() {
        folder = std::filesystem::temp_directory_path() /
                 ("orvex-fuzz-rom" + std::to_string(kBoard) + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        emu->InstallBoardServices({.clock = &clock});
        if (kBoard != kDotMatrix) emu->CurrentTech = static_cast<core::TechType>(kBoard);
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
    }
    std::filesystem::path folder;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    std::unique_ptr<emulator::Emulator> emu = std::make_unique<emulator::Emulator>(boxes);
    std::unique_ptr<emulator::EmulatorBoards> boards;
};

std::string SlotName(uint8_t choice, size_t slot) {
    static const char* const kHostile[] = {"",           "../f0.bin", "/etc/hostname", "a\\b.bin",
                                           "sub/f0.bin", "..",        "missing.bin"};
    const std::string good = "f" + std::to_string(slot) + ".bin";
    if (choice < 0xE0) return good;
    return kHostile[choice % std::size(kHostile)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static Rig rig;
    const size_t files = 1 + (data[0] & 3);
    const bool option = (data[0] & 4) != 0;
    if (size < 1 + 2 * files) return 0;
    const uint8_t* sizes = data + 1;
    const uint8_t* names = sizes + files;
    const uint8_t* body = names + files;
    const size_t bodySize = size - static_cast<size_t>(body - data);

    std::array<std::string, 4> slots{};
    for (size_t f = 0; f < files; ++f) {
        const size_t length = sizes[f] == kLargestSizeByte ? kLargestEprom
                              : sizes[f] < 0x80 ? kEpromSizes[sizes[f] % kEpromSizes.size()]
                                                : (sizes[f] - 0x80) * 517 + 1;
        // Kept between inputs: a fresh buffer of this size is mapped and
        // unmapped by the allocator each time, which costs more than the load.
        // The body is repeated by doubling what is filled, a few copies in
        // place of one per body's length.
        static std::vector<char> bytes;
        bytes.resize(length);
        size_t filled = std::min(bodySize, length);
        if (filled == 0) std::memset(bytes.data(), 0, length);
        std::memcpy(bytes.data(), body, filled);
        for (; filled > 0 && filled < length; filled *= 2)
            std::memcpy(bytes.data() + filled, bytes.data(), std::min(filled, length - filled));
        fuzz::WriteFile(rig.folder / ("f" + std::to_string(f) + ".bin"), bytes.data(),
                        bytes.size());
        slots[f] = SlotName(names[f], f);
    }

    emulator::Emulator& emu = *rig.emu;
    if (kBoard == kDotMatrix) {
        emu.DotMatrix().LoadDotMatrixROM(rig.folder, slots);
    } else {
        Scorp1KitOf(emu).Options.MDM = option;
        Scorp2KitOf(emu).Options.MDM = option;
        SYS85KitOf(emu).Options.AvoidDescramble = option;
        emulator::BoardSetup& setup = *rig.boards->Find(static_cast<core::TechType>(kBoard));
        setup.LoadROMs({rig.folder, slots});
    }
    // Cleared after the load, not before the next: an input that frees what
    // it made is not run a second time for a leak check.
    emu.Log.ClearOutPutList();
    rig.boxes.shown.clear();
    return 0;
}

// An MPU3 program ROM is outside input: any image, and any state it drives
// the board into, must run without a fault. The input is the ROM image
// (placed to end at $FFFF as the loader places it) and a saved state made
// from it must load back.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "emulator/emulator.h"
#include "emulator/board_registry.h"
#include "platform/clock.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0x10000) return 0;
    using namespace orvex;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-fuzz-mpu3-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "rom.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    emu->InstallBoardServices({.clock = &clock});
    emu->CurrentTech = core::TechType::MPU3;
    emu->MPU3Options.Display = data[0] % 3;
    emulator::EmulatorBoards boards(*emu);
    emulator::BoardSetup& setup = *boards.Find(core::TechType::MPU3);
    setup.LoadROMs({folder, {"rom.bin", "", "", ""}});
    setup.Reset();
    mpu3::MPU3Board& board = emu->MPU3();
    if (board.Start()) {
        for (int slice = 0; slice < 4 && board.Running(); ++slice) board.RunSlice();
        board.Stop();
        board.RunSlice();
        const std::vector<uint8_t> state = board.SaveState();
        if (!board.LoadState(state)) __builtin_trap();
    }
    return 0;
}

// An MPU3 program ROM is outside input: any image, and any state it drives
// the board into, must run without a fault. The input is the ROM image
// (placed to end at $FFFF as the loader places it); it meets the loader,
// the reset and the start checks a user's load meets, then a short slice.
// One emulator serves every input. The saved-state stream has a target of
// its own (fuzz_saved_state_mpu3): writing and reading a whole state here
// took three fifths of each input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/write_file.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu3sys83_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

// A few thousand cycles: enough for a program's first loops and interrupts.
constexpr int32_t kSliceCycles = 4000;

struct Rig {
    Rig() {
        folder = std::filesystem::temp_directory_path() /
                 ("orvex-fuzz-mpu3-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        emu->InstallBoardServices({.clock = &clock});
        emu->CurrentTech = core::TechType::MPU3;
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
    }
    std::filesystem::path folder;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    std::unique_ptr<emulator::Emulator> emu = std::make_unique<emulator::Emulator>(boxes);
    std::unique_ptr<emulator::EmulatorBoards> boards;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0x10000) return 0;
    static Rig rig;
    fuzz::WriteFile(rig.folder / "rom.bin", data, size);
    emulator::Emulator& emu = *rig.emu;
    MPU3KitOf(emu).Options.Display = data[0] % 3;
    emulator::BoardSetup& setup = *rig.boards->Find(core::TechType::MPU3);
    setup.LoadROMs({rig.folder, {"rom.bin", "", "", ""}});
    setup.Reset();
    mpu3::MPU3Board& board = MPU3KitOf(emu).Board();
    if (board.Start()) {
        emu.Run.CyclesPerFrame = kSliceCycles;
        if (board.Running()) board.RunSlice();
        board.Stop();
        board.RunSlice();
    }
    // Cleared after the run, not before the next: an input that frees what
    // it made is not run a second time for a leak check.
    emu.Log.ClearOutPutList();
    rig.boxes.shown.clear();
    return 0;
}

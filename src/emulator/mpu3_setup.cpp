#include "emulator/mpu3_setup.h"

#include "cpu6809/ram_image.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

// The window is unloaded and loaded again, hidden: its controls start from
// their design values, so putting the current values in runs their
// handlers, which apply the options, DIP and key switches and output kinds.
void MPU3Setup::ReloadConfigWindow() {
    emu_.UnloadMPU3Config();
    emu_.MPU3Config();
}

void MPU3Setup::TickAutoSpeed() {
    emu_.MPU3Config().ClickAuto(true);
}

void MPU3Setup::LoadROMs(const ProgramRoms& roms) {
    mpu3::MPU3Board& board = emu_.MPU3();
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    board.LoadROMs();
}

void MPU3Setup::LoadRAM(const std::filesystem::path& folder, int32_t profile) {
    pendingRAM_ = PendingRAM{folder, profile};
}

RAMFile MPU3Setup::SaveRAM(const std::filesystem::path& folder, int32_t profile) {
    return {cpu6809::RAMFilePath(folder, profile),
            cpu6809::RAMImageFileBytes(cpu6809::RamBoard::MPU3, folder, profile, emu_.Memory())};
}

void MPU3Setup::Reset() {
    emu_.MPU3().Reset();
    if (pendingRAM_) {
        const PendingRAM ram = *pendingRAM_;
        pendingRAM_.reset();
        cpu6809::LoadRAMImage(cpu6809::RamBoard::MPU3, ram.folder, ram.profile, emu_.Memory(),
                              emu_.Errors);
    }
}

void MPU3Setup::Run() {
    emu_.MPU3().Start();
}

machine::OptionTextError MPU3Setup::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.MPU3Options, text);
}

std::unique_ptr<boards::Board> MakeMPU3Board(Emulator& emu, const BoardServiceSet& services) {
    const mpu3::MPU3Machine machine{RecordsFor(emu, emu.MPU3Running), emu.MPU3Options};
    const mpu3::MPU3Services mpu3Services{ServicesFor(services), services.Tone};
    return std::make_unique<mpu3::MPU3Board>(machine, mpu3Services);
}

std::unique_ptr<BoardSetup> MakeMPU3Setup(Emulator& emu) {
    return std::make_unique<MPU3Setup>(emu);
}

}  // namespace orvex::emulator

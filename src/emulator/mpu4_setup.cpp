#include "emulator/mpu4_setup.h"

#include "cpu6809/ram_image.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

void MPU4Setup::ReloadConfigWindow() {
    emu_.UnloadMPU4Config();
    emu_.MPU4Config();
}

void MPU4Setup::TickAutoSpeed() {
    emu_.MPU4Config().AutoSpeedChk.Set(1);
}

void MPU4Setup::LoadROMs(const ProgramRoms& roms) {
    mpu4::MPU4Board& board = emu_.MPU4();
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    // A failed load is in the status log already, and the board then refuses
    // to start.
    board.LoadROMs();
}

void MPU4Setup::LoadRAM(const std::filesystem::path& folder, int32_t profile) {
    cpu6809::LoadRAMImage(cpu6809::RamBoard::MPU4, folder, profile, emu_.Memory(), emu_.Errors);
}

RAMFile MPU4Setup::SaveRAM(const std::filesystem::path& folder, int32_t profile) {
    return {cpu6809::RAMFilePath(folder, profile),
            cpu6809::RAMImageFileBytes(cpu6809::RamBoard::MPU4, folder, profile, emu_.Memory())};
}

void MPU4Setup::Reset() {
    emu_.MPU4().Reset();
}

void MPU4Setup::Run() {
    emu_.MPU4().Start();
}

BoardSetup* EmulatorBoards::Find(core::TechType tech) {
    if (tech == core::TechType::MPU4) return &mpu4_;
    if (tech == core::TechType::MPU3) return &mpu3_;
    return nullptr;
}

}  // namespace orvex::emulator

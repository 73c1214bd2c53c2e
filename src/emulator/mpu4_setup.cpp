/*
 * Carries out the steps of loading, running and saving an MPU4 layout by passing each to the
 * Emulator's board, configuration model or memory. MPU4Setup holds nothing but the Emulator
 * reference, so a step acts on whatever board the Emulator has at that moment. LoadROMs comes
 * before Run, which needs a program.
 */
#include "emulator/mpu4_setup.h"

#include "cpu6809/ram_image.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

void MPU4Setup::ReloadConfigWindow() {
    // Unloading first makes the next call load a fresh model; that call is made for its loading,
    // and its result is dropped.
    emu_.UnloadMPU4Config();
    emu_.MPU4Config();
}

void MPU4Setup::TickAutoSpeed() {
    emu_.MPU4Config().AutoSpeedChk.Set(1);
}

void MPU4Setup::LoadROMs(const ProgramRoms& roms) {
    mpu4::MPU4Board& board = emu_.MPU4();
    // LoadROMs takes no arguments, so the folder and names have to be set on the board beforehand.
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    // A failed load is in the status log already, and the board then refuses
    // to start.
    board.LoadROMs();
}

// The image goes into memory at once, where ScorpSetup::LoadRAM holds its file back until Reset.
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

machine::OptionTextError MPU4Setup::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.MPU4Options, text);
}

std::unique_ptr<boards::Board> MakeMPU4Board(Emulator& emu, const BoardServiceSet& services) {
    const mpu4::MPU4Machine machine{RecordsFor(emu, emu.MPU4Running), emu.MPU4Options,
                                    emu.MPU4Sound};
    const mpu4::MPU4Services mpu4Services{ServicesFor(services), services.Sound};
    return std::make_unique<mpu4::MPU4Board>(machine, mpu4Services);
}

std::unique_ptr<BoardSetup> MakeMPU4Setup(Emulator& emu) {
    return std::make_unique<MPU4Setup>(emu);
}

}  // namespace orvex::emulator

/*
 * Carries out the load, save and start steps of a SYS85 layout by calling the Emulator, which
 * holds the board, its settings and its memory. LoadRAM puts the saved image into that memory at
 * once, so no request is carried over to Reset, which is the board's own reset and nothing more.
 * The Make functions at the end build the board and this setup object.
 */
#include "emulator/sys85_setup.h"

#include "cpu6809/ram_image.h"
#include "emulator/emulator.h"
#include "machine/option_text.h"

namespace orvex::emulator {

// The window is discarded and loaded afresh: its fill runs each changed
// control's handling, which applies the settings (lamp times, frame rate,
// percent key, meter and coin kinds) before the ROMs load.
void SYS85Setup::ReloadConfigWindow() {
    emu_.UnloadM1SYS85Config(m1sys85::Board6809::System85);
    emu_.M1SYS85Config(m1sys85::Board6809::System85);
}

void SYS85Setup::TickAutoSpeed() {
    emu_.M1SYS85Config(m1sys85::Board6809::System85).AutoSpeedChk.Set(1);
}

void SYS85Setup::LoadROMs(const ProgramRoms& roms) {
    sys85::SYS85Board& board = emu_.SYS85();
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    board.LoadROMs();
}

void SYS85Setup::LoadRAM(const std::filesystem::path& folder, int32_t profile) {
    cpu6809::LoadRAMImage(cpu6809::RamBoard::SYS85, folder, profile, emu_.Memory(), emu_.Errors);
}

RAMFile SYS85Setup::SaveRAM(const std::filesystem::path& folder, int32_t profile) {
    // Gives back the path and the bytes for it; writing the file is left to the caller.
    return {cpu6809::RAMFilePath(folder, profile),
            cpu6809::RAMImageFileBytes(cpu6809::RamBoard::SYS85, folder, profile, emu_.Memory())};
}

void SYS85Setup::Reset() {
    emu_.SYS85().Reset();
}

void SYS85Setup::Run() {
    emu_.SYS85().Start();
}

machine::OptionTextError SYS85Setup::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.SYS85Config, text);
}

std::unique_ptr<boards::Board> MakeSYS85Board(Emulator& emu, const BoardServiceSet& services) {
    // Both structs are filled by position, so the order here must follow their member
    // declarations. Two neighbours of the same type could change places without a compile error.
    const sys85::SYS85Machine machine{
        emu.CurrentTech, emu.CurrentProfile, emu.Layout,       emu.Switches,
        emu.Meters,      emu.Solenoids,      emu.MeterPulses,  emu.Strobe,
        emu.Run,         emu.SYS85Config,    emu.SYS85Running, emu.Log,
        emu.Errors,      emu.Memory(),       emu.Debug,        emu.OpTables};
    const sys85::SYS85Services boardServices{services.Clock,  services.Random,  services.Boxes,
                                             services.Online, services.Samples, services.Statistics,
                                             services.Frames, services.M1Sound};
    return std::make_unique<sys85::SYS85Board>(machine, boardServices);
}

std::unique_ptr<BoardSetup> MakeSYS85Setup(Emulator& emu) {
    return std::make_unique<SYS85Setup>(emu);
}

}  // namespace orvex::emulator

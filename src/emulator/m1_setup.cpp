/*
 * Carries out the layout loader's steps for the M1 by passing them to the board, its configuration
 * window and the shared 6809 RAM-image functions. The set-up reaches the board, window, options
 * and memory through the Emulator.
 */
#include "emulator/m1_setup.h"

#include "cpu6809/ram_image.h"
#include "emulator/emulator.h"
#include "machine/option_text.h"

namespace orvex::emulator {

// The window is discarded and loaded afresh: its fill runs each changed
// control's handling, which applies the settings (lamp times, frame rate,
// percent key, meter and coin kinds) before the ROMs load.
void M1Setup::ReloadConfigWindow() {
    // The unload must precede the next call, which is made for the loading it causes; the form it
    // returns is not used.
    emu_.UnloadM1SYS85Config(m1sys85::Board6809::M1);
    emu_.M1SYS85Config(m1sys85::Board6809::M1);
}

void M1Setup::TickAutoSpeed() {
    emu_.M1SYS85Config(m1sys85::Board6809::M1).AutoSpeedChk.Set(1);
}

void M1Setup::LoadROMs(const ProgramRoms& roms) {
    m1::M1Board& board = emu_.M1();
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    board.LoadROMs();
}

void M1Setup::LoadRAM(const std::filesystem::path& folder, int32_t profile) {
    // SaveRAM must name the same RamBoard as this call, or a file would not be read back in the
    // form it was written.
    cpu6809::LoadRAMImage(cpu6809::RamBoard::M1, folder, profile, emu_.Memory(), emu_.Errors);
}

// Path and bytes come from the same folder and profile, so they describe one file; the braces fill
// RAMFile in field order.
RAMFile M1Setup::SaveRAM(const std::filesystem::path& folder, int32_t profile) {
    return {cpu6809::RAMFilePath(folder, profile),
            cpu6809::RAMImageFileBytes(cpu6809::RamBoard::M1, folder, profile, emu_.Memory())};
}

void M1Setup::Reset() {
    emu_.M1().Reset();
}

void M1Setup::Run() {
    emu_.M1().Start();
}

// Changes M1Config, the same record that MakeM1Board passes to the board.
machine::OptionTextError M1Setup::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.M1Config, text);
}

std::unique_ptr<boards::Board> MakeM1Board(Emulator& emu, const BoardServiceSet& services) {
    // The entries are matched by position, so their order must follow M1Machine's.
    const m1::M1Machine machine{emu.CurrentTech, emu.CurrentProfile, emu.Layout,      emu.Switches,
                                emu.Meters,      emu.Solenoids,      emu.MeterPulses, emu.Strobe,
                                emu.Run,         emu.M1Config,       emu.M1Running,   emu.Log,
                                emu.Errors,      emu.Memory(),       emu.Debug,       emu.OpTables};
    const m1::M1Services boardServices{services.Clock,  services.Random,  services.Boxes,
                                       services.Online, services.Samples, services.Statistics,
                                       services.Frames, services.M1Sound};
    return std::make_unique<m1::M1Board>(machine, boardServices);
}

std::unique_ptr<BoardSetup> MakeM1Setup(Emulator& emu) {
    return std::make_unique<M1Setup>(emu);
}

}  // namespace orvex::emulator

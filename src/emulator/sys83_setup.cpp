/*
 * Carries out the load, save and start steps of a System 83 layout by calling the Emulator, which
 * holds the board, its options and its memory. LoadRAM only notes which file to read and the next
 * Reset reads it, so LoadRAM has to come before Reset, and Reset before Run.
 */
#include "emulator/sys83_setup.h"

#include "cpu6809/ram_image.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"
#include "machine/option_text.h"

namespace orvex::emulator {

// The window is unloaded and loaded again, hidden: its controls start from
// their design values, so putting the current values in runs their
// handlers, which apply the options, DIP and key switches and output kinds.
void SYS83Setup::ReloadConfigWindow() {
    emu_.UnloadSYS83Config();
    emu_.SYS83Config();
}

void SYS83Setup::TickAutoSpeed() {
    emu_.SYS83Config().ClickAuto(true);
}

void SYS83Setup::LoadROMs(const ProgramRoms& roms) {
    sys83::SYS83Board& board = emu_.SYS83();
    // Folder and names go in first, because the board's LoadROMs takes no arguments and works from
    // what it was given.
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    board.LoadROMs();
}

void SYS83Setup::LoadRAM(const std::filesystem::path& folder, int32_t profile) {
    pendingRAM_ = PendingRAM{folder, profile};
}

RAMFile SYS83Setup::SaveRAM(const std::filesystem::path& folder, int32_t profile) {
    return {cpu6809::RAMFilePath(folder, profile),
            cpu6809::RAMImageFileBytes(cpu6809::RamBoard::SYS83, folder, profile, emu_.Memory())};
}

void SYS83Setup::Reset() {
    emu_.SYS83().Reset();
    if (pendingRAM_) {
        // The request is copied and cleared before the load, so one LoadRAM serves a single reset:
        // a second Reset without a new LoadRAM reads no file.
        const PendingRAM ram = *pendingRAM_;
        pendingRAM_.reset();
        cpu6809::LoadRAMImage(cpu6809::RamBoard::SYS83, ram.folder, ram.profile, emu_.Memory(),
                              emu_.Errors);
    }
}

void SYS83Setup::Run() {
    emu_.SYS83().Start();
}

machine::OptionTextError SYS83Setup::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.SYS83Options, text);
}

std::unique_ptr<boards::Board> MakeSYS83Board(Emulator& emu, const BoardServiceSet& services) {
    const sys83::SYS83Machine machine{RecordsFor(emu, emu.SYS83Running), emu.SYS83Options,
                                      emu.SYS83DipPorts};
    const sys83::SYS83Services boardServices{ServicesFor(services), services.M1Sound};
    return std::make_unique<sys83::SYS83Board>(machine, boardServices);
}

std::unique_ptr<BoardSetup> MakeSYS83Setup(Emulator& emu) {
    return std::make_unique<SYS83Setup>(emu);
}

}  // namespace orvex::emulator

/*
 * Passes the layout loader's ROM, reset and run steps on to the Castle board reached through the
 * Emulator.
 */
#include "emulator/castle_setup.h"

#include "boards/castle/castle_board.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

void CastleSetup::LoadROMs(const ProgramRoms& roms) {
    castle::CastleBoard& board = emu_.Castle();
    // Folder and names go in first: the board's LoadROMs takes no arguments, so it can work only
    // from what the board has already been given.
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    board.LoadROMs();
}

void CastleSetup::Reset() {
    emu_.Castle().Reset();
}

void CastleSetup::Run() {
    emu_.Castle().Start();
}

std::unique_ptr<boards::Board> MakeCastleBoard(Emulator& emu, const BoardServiceSet& services) {
    return std::make_unique<castle::CastleBoard>(RecordsFor(emu, emu.CastleRunning),
                                                 ServicesFor(services));
}

std::unique_ptr<BoardSetup> MakeCastleSetup(Emulator& emu) {
    return std::make_unique<CastleSetup>(emu);
}

}  // namespace orvex::emulator

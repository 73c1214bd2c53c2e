#pragma once
// The directory of emulated platforms: one row per board, with its facts
// and the maker of its kit. Everything that picks a board by platform
// number goes through this table; a new board is one row here and its own
// kit file.

#include <array>
#include <memory>
#include <span>

#include "boards/board.h"
#include "boards/platform_facts.h"
#include "core/common/tech_type.h"
#include "emulator/board_kit.h"

namespace orvex::emulator {

class Emulator;

struct BoardEntry {
    core::TechType Tech;
    const boards::PlatformFacts* Facts;
    // The kit, whose board the Emulator then builds on its services.
    std::unique_ptr<BoardKit> (*MakeKit)(Emulator& emu);
};

// Every emulated platform, one row each.
std::span<const BoardEntry> BoardEntries();

// The row of a platform; nullptr for one not emulated.
const BoardEntry* FindBoardEntry(core::TechType tech);

// The facts of a platform: its row's, or for a platform a layout may name
// that no board here emulates, the names its menus and keys still show;
// nullptr for any other number.
const boards::PlatformFacts* PlatformFactsOf(core::TechType tech);

// The displays the panel draws for a platform; none for one without a row.
render::PanelDisplays PanelDisplaysOf(core::TechType tech);

// The layout loader's view of one Emulator's kits, by platform.
class EmulatorBoards final : public BoardDirectory {
  public:
    explicit EmulatorBoards(Emulator& emulator) : emu_(emulator) {}
    BoardSetup* Find(core::TechType tech) override;

  private:
    Emulator& emu_;
};

}  // namespace orvex::emulator

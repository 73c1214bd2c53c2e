#pragma once
// The directory of emulated platforms: one row per board, saying how the
// Emulator builds the board and how the layout loader builds the board's
// share of loading and saving a layout. Everything that picks a board by
// platform number goes through this table; a new board is one row here and
// its own set-up file.

#include <array>
#include <memory>
#include <span>

#include "boards/board.h"
#include "core/common/tech_type.h"
#include "emulator/board_setup.h"

namespace orvex::platform {
class Clock;
class MessageBoxes;
}  // namespace orvex::platform
namespace orvex::core {
class Random;
}
namespace orvex::chips {
class OnlineMoney;
class SamplePlayback;
}  // namespace orvex::chips
namespace orvex::mpu4 {
class MPU4SoundChips;
class MPU4Statistics;
class MPU4FrameSink;
}  // namespace orvex::mpu4
namespace orvex::mpu3 {
class ToneStream;
}
namespace orvex::scorpion {
class ScorpSoundChips;
}  // namespace orvex::scorpion
namespace orvex::m1sys85 {
class M1SoundChips;
}

namespace orvex::emulator {

class Emulator;

// The services a board reaches outside the machine, every one resolved:
// the program's own where it installed them, the Emulator's stand-ins
// otherwise.
struct BoardServiceSet {
    const platform::Clock& Clock;
    core::Random& Random;
    platform::MessageBoxes& Boxes;
    mpu4::MPU4SoundChips& Sound;
    chips::OnlineMoney& Online;
    chips::SamplePlayback& Samples;
    mpu4::MPU4Statistics& Statistics;
    mpu4::MPU4FrameSink& Frames;
    mpu3::ToneStream& Tone;
    scorpion::ScorpSoundChips& ScorpSound;
    m1sys85::M1SoundChips& M1Sound;  // the M1's sample chips and YM2413; the System 85's PSG output
};

struct BoardEntry {
    core::TechType Tech;
    std::unique_ptr<boards::Board> (*MakeBoard)(Emulator& emu, const BoardServiceSet& services);
    std::unique_ptr<BoardSetup> (*MakeSetup)(Emulator& emu);
};

// Every emulated platform, one row each.
std::span<const BoardEntry> BoardEntries();

// The row of a platform; nullptr for one not emulated.
const BoardEntry* FindBoardEntry(core::TechType tech);

// The layout loader's set-ups of one Emulator's boards, by platform.
class EmulatorBoards final : public BoardDirectory {
  public:
    explicit EmulatorBoards(Emulator& emulator);
    BoardSetup* Find(core::TechType tech) override;

  private:
    std::array<std::unique_ptr<BoardSetup>, core::kTechTypeCount> setups_;
};

}  // namespace orvex::emulator

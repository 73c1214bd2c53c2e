#include "emulator/castle_kit.h"

#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

CastleKit::CastleKit(Emulator& emu)
    : BoardKit(emu, kCastleFacts, RAMTiming::None, cpu6809::RamBoard::MPU4) {}

void CastleKit::Build(const BoardServiceSet& services) {
    SetMachine(std::make_unique<castle::CastleBoard>(RecordsFor(emu_, emu_.CastleRunning),
                                                     ServicesFor(services, Frames(services))));
}

}  // namespace orvex::emulator

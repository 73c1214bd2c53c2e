#include "emulator/board_registry.h"

#include <algorithm>

#include "emulator/castle_setup.h"
#include "emulator/m1_setup.h"
#include "emulator/mpu3_setup.h"
#include "emulator/mpu4_setup.h"
#include "emulator/scorp_setup.h"
#include "emulator/sys83_setup.h"
#include "emulator/sys85_setup.h"

namespace orvex::emulator {

namespace {

// One row per board; keep them in platform-number order.
constexpr BoardEntry kBoards[] = {
    {core::TechType::MPU4, MakeMPU4Board, MakeMPU4Setup},
    {core::TechType::MPU3, MakeMPU3Board, MakeMPU3Setup},
    {core::TechType::System83, MakeSYS83Board, MakeSYS83Setup},
    {core::TechType::Scorpion2, MakeScorp2Board, MakeScorp2Setup},
    {core::TechType::M1, MakeM1Board, MakeM1Setup},
    {core::TechType::Scorpion1, MakeScorp1Board, MakeScorp1Setup},
    {core::TechType::CastleRev1E, MakeCastleBoard, MakeCastleSetup},
    {core::TechType::System85, MakeSYS85Board, MakeSYS85Setup},
};

}  // namespace

std::span<const BoardEntry> BoardEntries() {
    return kBoards;
}

const BoardEntry* FindBoardEntry(core::TechType tech) {
    const auto* it = std::find_if(std::begin(kBoards), std::end(kBoards),
                                  [tech](const BoardEntry& e) { return e.Tech == tech; });
    return it == std::end(kBoards) ? nullptr : it;
}

EmulatorBoards::EmulatorBoards(Emulator& emulator) {
    for (const BoardEntry& entry : kBoards)
        setups_[static_cast<size_t>(entry.Tech)] = entry.MakeSetup(emulator);
}

BoardSetup* EmulatorBoards::Find(core::TechType tech) {
    const auto index = static_cast<size_t>(tech);
    return index < setups_.size() ? setups_[index].get() : nullptr;
}

}  // namespace orvex::emulator

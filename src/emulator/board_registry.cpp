/*
 * Ties a platform number to its constant facts and to a function that makes its kit, and answers
 * lookups by that number. The Emulator's constructor walks BoardEntries, calls MakeKit for each
 * row and stores the kit under the row's platform number. PlatformFactsOf and PanelDisplaysOf both
 * start from FindBoardEntry, a linear search, while EmulatorBoards::Find asks the Emulator and so
 * returns a live kit instead of a table row.
 */
#include "emulator/board_registry.h"

#include <algorithm>

#include "emulator/castle_kit.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"

namespace orvex::emulator {

namespace {

// Each instantiation is a plain function, so its address fits BoardEntry::MakeKit. Args would
// follow the Emulator as compile-time constructor arguments; the rows below pass none.
template <class Kit, auto... Args>
std::unique_ptr<BoardKit> Make(Emulator& emu) {
    return std::make_unique<Kit>(emu, Args...);
}

// One row per board; keep them in platform-number order.
constexpr BoardEntry kBoards[] = {
    {core::TechType::MPU4, &kMPU4Facts, Make<MPU4Kit>},
    {core::TechType::MPU3, &kMPU3Facts, Make<MPU3Kit>},
    {core::TechType::System83, &kSYS83Facts, Make<SYS83Kit>},
    {core::TechType::Scorpion2, &kScorp2Facts, Make<Scorp2Kit>},
    {core::TechType::M1, &kM1Facts, Make<M1Kit>},
    {core::TechType::Scorpion1, &kScorp1Facts, Make<Scorp1Kit>},
    {core::TechType::CastleRev1E, &kCastleFacts, Make<CastleKit>},
    {core::TechType::System85, &kSYS85Facts, Make<SYS85Kit>},
};

// The platforms a layout may name without a board to run: only their
// debugger captions and Ctrl+R's edit-mode texts.
constexpr boards::PlatformFacts kNamedOnly[] = {
    {.Tech = core::TechType::CastleRev2A,
     .Windows = {.DebugCaption = "Castle Rev 2A Debug Suite"},
     .Reset = {"", "Castle Rev 2A Tech Reset..."}},
    {.Tech = core::TechType::SpAce,
     .Windows = {.DebugCaption = "SPACE Debug Suite"},
     .Reset = {"", "sp.ACE Tech Reset..."}},
};

}  // namespace

std::span<const BoardEntry> BoardEntries() {
    return kBoards;
}

const BoardEntry* FindBoardEntry(core::TechType tech) {
    // Iterators over a built-in array are plain pointers, so a hit can be returned as it is and
    // stays valid for the whole run.
    const auto* it = std::find_if(std::begin(kBoards), std::end(kBoards),
                                  [tech](const BoardEntry& e) { return e.Tech == tech; });
    return it == std::end(kBoards) ? nullptr : it;
}

// A non-null result does not prove that a kit exists: CastleRev2A misses kBoards and gets its
// kNamedOnly row, which sets only a caption and reset texts.
const boards::PlatformFacts* PlatformFactsOf(core::TechType tech) {
    if (const BoardEntry* entry = FindBoardEntry(tech)) return entry->Facts;
    const auto* it =
        std::find_if(std::begin(kNamedOnly), std::end(kNamedOnly),
                     [tech](const boards::PlatformFacts& f) { return f.Tech == tech; });
    return it == std::end(kNamedOnly) ? nullptr : it;
}

render::PanelDisplays PanelDisplaysOf(core::TechType tech) {
    const BoardEntry* entry = FindBoardEntry(tech);
    return entry != nullptr ? entry->Facts->Panel : render::PanelDisplays{};
}

// The Emulator keeps ownership of the kit; the result is null for a number out of range or without
// a kit.
BoardSetup* EmulatorBoards::Find(core::TechType tech) {
    return emu_.KitFor(tech);
}

}  // namespace orvex::emulator

#include "emulator/castle_kit.h"

#include "core/common/helpers.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

CastleKit& CastleKitOf(Emulator& emu) {
    return emu.KitAs<CastleKit>(kCastleFacts);
}

CastleKit::CastleKit(Emulator& emu)
    : BoardKit(emu, kCastleFacts, RAMTiming::None, cpu6809::RamBoard::MPU4) {}

void CastleKit::Build(const BoardServiceSet& services) {
    SetMachine(std::make_unique<castle::CastleBoard>(RecordsFor(emu_, Running),
                                                     ServicesFor(services, Frames(services))));
}

// The HD6303Y has no Y or U to follow; following the custom address or PC
// leaves the page as it is. The custom address is written with as few
// digit pairs as it needs, the registers with four digits.
MemoryLockMove CastleKit::MemoryLock(const debugger::DebuggerState& s) {
    const cpu6303::HD6303YRegisters& r = Board().CPU().regs;
    MemoryLockMove move;
    const int32_t address = LockedAddress(s, {s.CustomAddress, r.PC, r.X, -1, -1, r.S});
    if (address < 0) return move;
    if (s.LockToSelect == 2 || s.LockToSelect == 5) move.Page = std::to_string(s.LockToBank);
    move.Start = s.LockToSelect == 0 ? core::DecToHex(address) : core::DoDecHex16(address);
    move.Draw = MemoryLockMove::Redraw::Always;
    return move;
}

}  // namespace orvex::emulator

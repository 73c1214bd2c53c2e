/*
 * Builds the MPU4 board from its records and services and answers the emulator's questions about
 * it: settings, cabinet switches, debugger position and the locked memory view. Build installs the
 * board that Board() then hands to the other methods. The configuration model is made on demand
 * over that board and dropped at each rebuild, so the two stay matched.
 */
#include "emulator/mpu4_kit.h"

#include "core/common/helpers.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_sound.h"
#include "emulator/triac_port.h"

namespace orvex::emulator {

MPU4Kit& MPU4KitOf(Emulator& emu) {
    return emu.KitAs<MPU4Kit>(kMPU4Facts);
}

// The pointer goes into the board's own PIA state, so it is good only as long as the board that
// Build installed.
const int32_t* TriacPortORB(Emulator& emu) {
    return &MPU4KitOf(emu).Board().PIA().PIAs[6].ORB;
}

MPU4Kit::MPU4Kit(Emulator& emu)
    : TypedKit(emu, kMPU4Facts, RAMTiming::AtOnce, cpu6809::RamBoard::MPU4) {}

void MPU4Kit::Build(const BoardServiceSet& services) {
    // The model was made over the board being replaced, so it goes first; the next Config() makes
    // one over the new board.
    config_.reset();
    const mpu4::MPU4Machine machine{RecordsFor(emu_, Running), Options, Sound};
    mpu4::MPU4SoundChips& sound = MakeSound<mpu4::MPU4SoundChips, mpu4::RecordingSoundChips>(
        services, [](auto& system) { return std::make_unique<MPU4SoundBoard>(system); });
    const mpu4::MPU4Services mpu4Services{ServicesFor(services, Frames(services)), sound};
    SetMachine(std::make_unique<mpu4::MPU4Board>(machine, mpu4Services));
}

mpu4::MPU4ConfigModel& MPU4Kit::Config() {
    if (!config_) {
        // config_ is set before the form is initialised, so a nested Config() call would get this
        // model and not build a second.
        config_ = std::make_unique<mpu4::MPU4ConfigModel>(Board(), emu_.PriceKeys);
        config_->InitialiseOptionsForm();
    }
    return *config_;
}

void MPU4Kit::ReloadConfigWindow() {
    // Without the reset, Config() would return the existing model and pass no settings on again.
    config_.reset();
    Config();
}

void MPU4Kit::ApplyWizardOptions() {
    // The shared step runs first, so MuxDrive ends at 1 whatever that step wrote.
    TypedKit::ApplyWizardOptions();
    Options.MuxDrive = 1;
}

// A restored state's reels show at once, not after the board's next frame.
void MPU4Kit::AfterStateLoad() {
    Board().SyncReelsToLayout();
}

bool MPU4Kit::RequestOnlineGameEnd() {
    // This only lodges a request with the loop, so true does not mean the game has ended.
    Board().Loop().EndOnlineGameRequest = 1;
    return true;
}

// Both doors work switch 23; each item keeps its own option.
CabinetSwitch MPU4Kit::CabinetSwitchOf(CabinetItem item) const {
    return {item == CabinetItem::Refill ? 22 : 23, true, true};
}

void MPU4Kit::StoreCabinetTick(CabinetItem item, bool ticked) {
    mpu4::MPU4Options& o = Options;
    const int32_t value = ticked ? 1 : 0;
    switch (item) {
        case CabinetItem::Door: o.BackDoor = value; return;
        case CabinetItem::CashDoor: o.CashDoor = value; return;
        case CabinetItem::Refill: o.Refill = value; return;
    }
}

DebugPosition MPU4Kit::DebugPositionNow() {
    mpu4::MPU4Board& board = Board();
    // The bank is scaled past the 16-bit PC: bank 2 at PC 0x1234 gives 0x1234 and 0x20000.
    return {board.HardwareView().Refreshes, false, board.CPU().regs.pc & 0xFFFF,
            board.Bank().Bank * 0x10000};
}

// Following PC shows the page its bank switches select.
MemoryLockMove MPU4Kit::MemoryLock(const debugger::DebuggerState& s) {
    mpu4::MPU4Board& board = Board();
    const cpu6809::M6809Registers& r = board.CPU().regs;
    MemoryLockMove move;
    if (s.LockMemViewToPC == 0) return move;
    const int32_t address = LockedAddress(s, {-1, r.pc, r.X, r.Y, r.U, r.S});
    // BS0 counts single pages and BS1 groups of four: BS0 = 3 with BS1 = 1 gives page 7. The page
    // is set before the address check, so it stands even when no address follows.
    if (s.LockToSelect == 1) move.Page = std::to_string(board.Bank().BS0 + 4 * board.Bank().BS1);
    if (address < 0) return move;
    if (s.LockToSelect != 1) move.Page = std::to_string(s.LockToBank);
    move.Start = core::DoDecHex16(address);
    move.Draw = MemoryLockMove::Redraw::Always;
    return move;
}

}  // namespace orvex::emulator

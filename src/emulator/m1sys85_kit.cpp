/*
 * Builds and serves the two 6809 platforms, M1 and System 85, through one shared kit class and a
 * small class for each. Build joins the Emulator's records, the kit's run flags and options, the
 * services and a sound into a board, and hands that to SetMachine. Code common to both goes
 * through OnBoard, whose generic lambda works on either board type, so the debugger's position,
 * traces and memory lock are written once.
 */
#include "emulator/m1sys85_kit.h"

#include "core/common/helpers.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_sound.h"
#include "emulator/psg_sound_output.h"

namespace orvex::emulator {

// KitAs casts without a check, so the class and the facts row must belong together.
M1Kit& M1KitOf(Emulator& emu) {
    return emu.KitAs<M1Kit>(kM1Facts);
}

SYS85Kit& SYS85KitOf(Emulator& emu) {
    return emu.KitAs<SYS85Kit>(kSYS85Facts);
}

// Gives the shared base class, for code that handles either board; the kind selects the facts row
// and so the kit.
M1SYS85Kit& M1SYS85KitOf(Emulator& emu, m1sys85::Board6809 kind) {
    return emu.KitAs<M1SYS85Kit>(M1SYS85Kit::FactsOf(kind));
}

M1SYS85Kit::M1SYS85Kit(Emulator& emu, m1sys85::Board6809 kind)
    : BoardKit(emu, FactsOf(kind), RAMTiming::AtOnce,
               kind == m1sys85::Board6809::M1 ? cpu6809::RamBoard::M1 : cpu6809::RamBoard::SYS85),
      kind_(kind) {}

boards::BoardServices M1SYS85Kit::BuildServices(const BoardServiceSet& services) {
    boards::FrameSink& frames = Frames(services);
    return ServicesFor(services, frames);
}

m1sys85::ConfigFormModel& M1SYS85Kit::Config() {
    // The form is made on first use. config_ is already set when FillConfigForm runs, so a call to
    // Config() during the fill gets this form and does not start a second one.
    if (!config_) {
        const m1sys85::ConfigTargets targets{emu_.CurrentProfile, emu_.Switches,  emu_.Meters,
                                             emu_.Solenoids,      emu_.PriceKeys, M1Options(),
                                             SYS85Options(),      emu_.Layout,    emu_.Run};
        config_ = std::make_unique<m1sys85::ConfigFormModel>(kind_, targets,
                                                             [this] { RefreshSwitchWindow(); });
        config_->FillConfigForm();
    }
    return *config_;
}

// The window is discarded and loaded afresh: its fill runs each changed
// control's handling, which applies the settings (lamp times, frame rate,
// percent key, meter and coin kinds) before the ROMs load.
void M1SYS85Kit::ReloadConfigWindow() {
    // With config_ still set, Config() would return the old form and the fill would not run.
    config_.reset();
    Config();
}

DebugPosition M1SYS85Kit::DebugPositionNow() {
    const bool m1 = M1();
    return OnBoard([m1](auto& board) {
        const m1sys85::HardwareView& v = board.HardwareView();
        // The program counter is cut to 16 bits. An M1 also gives its bank in steps of 0x10000, so
        // bank 2 yields 0x20000; System 85 yields 0.
        return DebugPosition{v.Refreshes, false, board.CPU().regs.pc & 0xFFFF,
                             m1 ? v.Bank * 0x10000 : 0};
    });
}

void M1SYS85Kit::TakeTraces(const debugger::DebuggerState& s, TracePanes panes) {
    OnBoard([&](auto& board) { CopyTraces(s, board.HardwareView(), panes); });
}

// Following a register other than PC shows the lock's bank; PC shows page
// 0. The start box always redraws, even at the same address.
MemoryLockMove M1SYS85Kit::MemoryLock(const debugger::DebuggerState& s) {
    MemoryLockMove move;
    const int32_t address = OnBoard([&](auto& board) {
        const cpu6809::M6809Registers& r = board.CPU().regs;
        return LockedAddress(s, {-1, r.pc, r.X, r.Y, r.U, r.S});
    });
    // A negative address leaves the move at its defaults. Otherwise, with LockToBank 3, a
    // LockToSelect of 2 gives page "3", while 1 gives "0" whatever the bank.
    if (address < 0) return move;
    move.Page = s.LockToSelect == 1 ? std::string("0") : std::to_string(s.LockToBank);
    move.Start = core::DoDecHex16(address);
    move.Draw = MemoryLockMove::Redraw::WhenStartKept;
    return move;
}

M1Kit::M1Kit(Emulator& emu) : TypedKit(emu, m1sys85::Board6809::M1) {}

void M1Kit::Build(const BoardServiceSet& services) {
    // The sound must exist before the board, because M1Services takes it as the board is made.
    m1sys85::M1SoundChips& sound = MakeSound<m1sys85::M1SoundChips, m1sys85::RecordingM1Sound>(
        services, [](auto& system) { return std::make_unique<M1SoundBoard>(system); });
    SetMachine(std::make_unique<m1::M1Board>(m1::M1Machine{RecordsFor(emu_, Running), Options},
                                             m1::M1Services{BuildServices(services), sound}));
}

bool M1Kit::RequestOnlineGameEnd() {
    // Only leaves a request in the board's loop; nothing is ended by the time this returns.
    Board().Loop().EndOnlineGameRequest = 1;
    return true;
}

// The options name the door and refill switches (0: none); a door is
// closed while its item is clear.
CabinetSwitch M1Kit::CabinetSwitchOf(CabinetItem item) const {
    // Turns an unset option into -1: 5 stays 5, while 0 becomes -1, so switch 0 cannot be named
    // here.
    const auto named = [](int32_t number) { return number > 0 ? number : -1; };
    switch (item) {
        case CabinetItem::Door: return {named(Options.BackDoor), false, false};
        case CabinetItem::CashDoor: return {named(Options.CashDoor), false, true};
        case CabinetItem::Refill: return {named(Options.Refill), true, true};
    }
    // Reached only for a value outside the three items above.
    return {};
}

// Options left at 0 add no entry. BackDoor 3, CashDoor 0 and Refill 7 give Doors {3, 1} and
// Refills {7, 0}; with all three at 0 the result still holds a value, with nothing added to its
// lists.
std::optional<CabinetStart> M1Kit::CabinetAtLoad() const {
    CabinetStart start;
    if (Options.BackDoor != 0) start.Doors.push_back({Options.BackDoor, 1});
    if (Options.CashDoor != 0) start.Doors.push_back({Options.CashDoor, 1});
    if (Options.Refill != 0) start.Refills.push_back({Options.Refill, 0});
    return start;
}

SYS85Kit::SYS85Kit(Emulator& emu) : TypedKit(emu, m1sys85::Board6809::System85) {}

void SYS85Kit::Build(const BoardServiceSet& services) {
    boards::PSGOutput& psg = MakeSound<boards::PSGOutput, boards::RecordingPSG>(
        services, [](auto& system) { return std::make_unique<PSGSoundOutput>(system); });
    // Running and Options belong to the kit, so when InstallBoardServices builds again, the new
    // board is made from the options already set.
    SetMachine(
        std::make_unique<sys85::SYS85Board>(sys85::SYS85Machine{RecordsFor(emu_, Running), Options},
                                            sys85::SYS85Services{BuildServices(services), psg}));
}

bool SYS85Kit::RequestOnlineGameEnd() {
    Board().Loop().EndOnlineGameRequest = 1;
    return true;
}

}  // namespace orvex::emulator

#include "emulator/m1sys85_kit.h"

#include "core/common/helpers.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_sound.h"
#include "emulator/psg_sound_output.h"

namespace orvex::emulator {

M1SYS85Kit::M1SYS85Kit(Emulator& emu, m1sys85::Board6809 kind)
    : BoardKit(emu, FactsOf(kind), RAMTiming::AtOnce,
               kind == m1sys85::Board6809::M1 ? cpu6809::RamBoard::M1 : cpu6809::RamBoard::SYS85),
      kind_(kind) {}

void M1SYS85Kit::Build(const BoardServiceSet& services) {
    // The window's model works on the settings, not the board: it stays.
    boards::FrameSink& frames = Frames(services);
    if (M1()) {
        m1sys85::M1SoundChips& sound = MakeSound<m1sys85::M1SoundChips, m1sys85::RecordingM1Sound>(
            services, [](auto& system) { return std::make_unique<M1SoundBoard>(system); });
        SetMachine(std::make_unique<m1::M1Board>(
            m1::M1Machine{RecordsFor(emu_, emu_.M1Running), emu_.M1Config},
            m1::M1Services{ServicesFor(services, frames), sound}));
    } else {
        boards::PSGOutput& psg = MakeSound<boards::PSGOutput, boards::RecordingPSG>(
            services, [](auto& system) { return std::make_unique<PSGSoundOutput>(system); });
        SetMachine(std::make_unique<sys85::SYS85Board>(
            sys85::SYS85Machine{RecordsFor(emu_, emu_.SYS85Running), emu_.SYS85Config},
            sys85::SYS85Services{ServicesFor(services, frames), psg}));
    }
}

m1sys85::ConfigFormModel& M1SYS85Kit::Config() {
    if (!config_) {
        const m1sys85::ConfigTargets targets{emu_.CurrentProfile, emu_.Switches, emu_.Meters,
                                             emu_.Solenoids,      emu_.MPU4Keys, emu_.M1Config,
                                             emu_.SYS85Config,    emu_.Layout,   emu_.Run};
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
    config_.reset();
    Config();
}

machine::OptionTextError M1SYS85Kit::SetOption(std::string_view text) {
    return M1() ? machine::SetOptionText(emu_.M1Config, text)
                : machine::SetOptionText(emu_.SYS85Config, text);
}

int32_t M1SYS85Kit::FrameRateSetting() const {
    return M1() ? emu_.M1Config.FPSDefault : emu_.SYS85Config.FPSDefault;
}

void M1SYS85Kit::ApplyWizardOptions() {
    if (M1())
        SetWizardLampOptions(emu_.M1Config);
    else
        SetWizardLampOptions(emu_.SYS85Config);
}

bool M1SYS85Kit::RequestOnlineGameEnd() {
    if (M1())
        static_cast<m1::M1Board&>(Machine()).Loop().EndOnlineGameRequest = 1;
    else
        static_cast<sys85::SYS85Board&>(Machine()).Loop().EndOnlineGameRequest = 1;
    return true;
}

void M1SYS85Kit::RefreshDebugViews() {
    if (M1())
        static_cast<m1::M1Board&>(Machine()).DisplayDebug();
    else
        static_cast<sys85::SYS85Board&>(Machine()).DisplayDebug();
}

// The M1's lines carry its bank bit; the System 85 has one page.
std::optional<int32_t> M1SYS85Kit::ListingPage() {
    if (!M1()) return 0;
    return static_cast<m1::M1Board&>(Machine()).Latch().M1Bank;
}

// The M1's options name its door and refill switches (0: none); a door is
// closed while its item is clear.
CabinetSwitch M1SYS85Kit::CabinetSwitchOf(CabinetItem item) const {
    if (!M1()) return {};
    const m1sys85::M1Config& o = emu_.M1Config;
    const auto named = [](int32_t number) { return number > 0 ? number : -1; };
    switch (item) {
        case CabinetItem::Door: return {named(o.BackDoor), false, false};
        case CabinetItem::CashDoor: return {named(o.CashDoor), false, true};
        case CabinetItem::Refill: return {named(o.Refill), true, true};
    }
    return {};
}

std::optional<CabinetStart> M1SYS85Kit::CabinetAtLoad() const {
    if (!M1()) return std::nullopt;
    const m1sys85::M1Config& o = emu_.M1Config;
    CabinetStart start;
    if (o.BackDoor != 0) start.Doors.push_back({o.BackDoor, 1});
    if (o.CashDoor != 0) start.Doors.push_back({o.CashDoor, 1});
    if (o.Refill != 0) start.Refills.push_back({o.Refill, 0});
    return start;
}

DebugPosition M1SYS85Kit::DebugPositionNow() {
    const bool m1 = M1();
    return OnBoard([m1](auto& board) {
        const m1sys85::HardwareView& v = board.HardwareView();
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
    if (address < 0) return move;
    move.Page = s.LockToSelect == 1 ? std::string("0") : std::to_string(s.LockToBank);
    move.Start = core::DoDecHex16(address);
    move.Draw = MemoryLockMove::Redraw::WhenStartKept;
    return move;
}

}  // namespace orvex::emulator

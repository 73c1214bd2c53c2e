#include "emulator/scorpion_kit.h"

#include "core/common/helpers.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"
#include "emulator/scorpion_sound.h"

namespace orvex::emulator {

namespace {

bool Two(scorpion::ScorpKind kind) {
    return kind == scorpion::ScorpKind::Scorpion2;
}

}  // namespace

ScorpKit::ScorpKit(Emulator& emu, scorpion::ScorpKind kind)
    : BoardKit(emu, Two(kind) ? kScorp2Facts : kScorp1Facts, RAMTiming::AfterReset,
               Two(kind) ? cpu6809::RamBoard::Scorp2 : cpu6809::RamBoard::Scorp1),
      kind_(kind) {}

void ScorpKit::Build(const BoardServiceSet& services) {
    config_.reset();
    scorpion::ScorpSoundChips& sound =
        MakeSound<scorpion::ScorpSoundChips, scorpion::RecordingScorpSound>(
            services, [](auto& system) { return std::make_unique<ScorpSoundBoard>(system); });
    const scorpion::ScorpMachine machine{
        RecordsFor(emu_, Two(kind_) ? emu_.Scorp2Running : emu_.Scorp1Running), emu_.ScorpAlpha};
    const scorpion::ScorpServices boardServices{ServicesFor(services, Frames(services)), sound};
    if (Two(kind_)) {
        auto board =
            std::make_unique<scorpion::Scorp2Board>(machine, boardServices, emu_.Scorp2Options);
        board->SetDotMatrixPort(&emu_.DotMatrixPort());
        SetMachine(std::move(board));
    } else {
        SetMachine(
            std::make_unique<scorpion::Scorp1Board>(machine, boardServices, emu_.Scorp1Options));
    }
}

// The Scorpion 2 plays no AY-3-8910: its stream's PSG block is the carried
// record, whatever the sound it shares with the Scorpion 1 keeps.
chips::SoundChipRecords ScorpKit::SavedSoundChips() {
    chips::SoundChipRecords records = BoardKit::SavedSoundChips();
    if (Two(kind_)) records.AY = nullptr;
    return records;
}

scorpion::ScorpConfigFormModel& ScorpKit::Config() {
    if (!config_) {
        const scorpion::ScorpSettings settings =
            Two(kind_) ? scorpion::ScorpSettings::Of(emu_.Scorp2Options)
                       : scorpion::ScorpSettings::Of(emu_.Scorp1Options);
        config_ = std::make_unique<scorpion::ScorpConfigFormModel>(
            kind_,
            scorpion::ScorpConfigTargets{settings, emu_.CurrentProfile, emu_.Switches, emu_.Meters,
                                         emu_.Solenoids, emu_.MPU4Keys, emu_.Layout, emu_.Run},
            [this] { RefreshSwitchWindow(); });
    }
    return *config_;
}

void ScorpKit::ReloadConfigWindow() {
    config_.reset();
    Config().InitialiseOptionsForm();
}

// The page the processor has switched in, as the listing's lines show it.
std::optional<int32_t> ScorpKit::ListingPage() {
    const int32_t bank = Two(kind_) ? static_cast<scorpion::Scorp2Board&>(Board()).Latches().Bank
                                    : static_cast<scorpion::Scorp1Board&>(Board()).Latches().Bank;
    return bank & 3;
}

int32_t ScorpKit::FrameRateSetting() const {
    return Two(kind_) ? emu_.Scorp2Options.FPSDefault : emu_.Scorp1Options.FPSDefault;
}

void ScorpKit::ApplyWizardOptions() {
    if (Two(kind_))
        SetWizardLampOptions(emu_.Scorp2Options);
    else
        SetWizardLampOptions(emu_.Scorp1Options);
}

machine::OptionTextError ScorpKit::SetOption(std::string_view text) {
    return Two(kind_) ? machine::SetOptionText(emu_.Scorp2Options, text)
                      : machine::SetOptionText(emu_.Scorp1Options, text);
}

// The Scorpion 2's load closes both doors and opens the refill switches.
std::optional<CabinetStart> ScorpKit::CabinetAtLoad() const {
    if (!Two(kind_)) return std::nullopt;
    return CabinetStart{{{24, 1}, {25, 1}}, {{26, 0}, {13, 0}}};
}

const cpu6809::M6809Registers& ScorpKit::Registers() {
    return Two(kind_) ? static_cast<scorpion::Scorp2Board&>(Board()).CPU().regs
                      : static_cast<scorpion::Scorp1Board&>(Board()).CPU().regs;
}

// Locked to PC the view shows page 0; locked to another register, the
// chosen bank.
MemoryLockMove ScorpKit::MemoryLock(const debugger::DebuggerState& s) {
    MemoryLockMove move;
    if (s.LockMemViewToPC == 0 || s.LockToSelect < 1 || s.LockToSelect > 5) return move;
    const cpu6809::M6809Registers& r = Registers();
    const int32_t addresses[] = {r.pc, r.X, r.Y, r.U, r.S};
    move.Page = s.LockToSelect == 1 ? "0" : std::to_string(s.LockToBank);
    move.Start = core::DoDecHex16(addresses[s.LockToSelect - 1]);
    move.Draw = MemoryLockMove::Redraw::Always;
    return move;
}

}  // namespace orvex::emulator

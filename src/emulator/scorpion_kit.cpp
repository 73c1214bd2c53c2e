#include "emulator/scorpion_kit.h"

#include "emulator/board_parts.h"
#include "emulator/emulator.h"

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
    ownSound_ = &services.ScorpSound;
    const scorpion::ScorpMachine machine{
        RecordsFor(emu_, Two(kind_) ? emu_.Scorp2Running : emu_.Scorp1Running), emu_.ScorpAlpha};
    const scorpion::ScorpServices boardServices{ServicesFor(services, Frames(services)),
                                                services.ScorpSound};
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

scorpion::ScorpConfigFormModel& ScorpKit::Config() {
    if (!config_) {
        const scorpion::ScorpSettings settings =
            Two(kind_) ? scorpion::ScorpSettings::Of(emu_.Scorp2Options)
                       : scorpion::ScorpSettings::Of(emu_.Scorp1Options);
        config_ = std::make_unique<scorpion::ScorpConfigFormModel>(
            kind_,
            scorpion::ScorpConfigTargets{settings, emu_.CurrentProfile, emu_.Switches, emu_.Meters,
                                         emu_.Solenoids, emu_.MPU4Keys, emu_.Layout, emu_.Run},
            [this] {
                if (RefreshSwitchWindow) RefreshSwitchWindow();
            });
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

machine::OptionTextError ScorpKit::SetOption(std::string_view text) {
    return Two(kind_) ? machine::SetOptionText(emu_.Scorp2Options, text)
                      : machine::SetOptionText(emu_.Scorp1Options, text);
}

}  // namespace orvex::emulator

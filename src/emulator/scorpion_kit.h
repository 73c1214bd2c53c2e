#pragma once
// The Scorpion 2 and Scorpion 1 as platform packages. One class serves
// both; the platform picks the board, its settings record and its RAM file.

#include <functional>
#include <memory>

#include "boards/scorpion/scorp1_board.h"
#include "boards/scorpion/scorp2_board.h"
#include "boards/scorpion/windows/scorpion_config_form.h"
#include "emulator/board_kit.h"

namespace orvex::emulator {

inline constexpr boards::PlatformFacts kScorp2Facts{
    .Tech = core::TechType::Scorpion2,
    .Processor = boards::ProcessorKind::M6809,
    .RAMBytes = 8192,
    .ROMLimit = core::kROMSpaceSize,
    .Windows = {.Hardware = "Scorp2HWDebugFrm",
                .IO = "Scorp2IOForm",
                .Config = "Scorp2ConfigFrm",
                .SecondHardware = "DotMatrixHWDebugFrm",
                .DebugCaption = "BFM Scorpion 2 Debug Suite",
                .SecondCaption = "Dot Matrix Debug",
                .IORefreshesSwitches = false},
    .Coins = {input::CoinWiringKind::CoinLines, 6},
    .FullScreenMHz = 2.0f,
    .CyclesPerSecond = scorpion::kScorpCyclesPerSecond,
    .Test = {13, 150},
    .Test2 = {},
    .HaltOnIRQ = true,
    .HaltOnNMI = true,
    .SecondProcessor = true,
    .DotMatrixROM = true,
    .Memory = {0x1FFF, 0x2000, 0x2000, 0x4000, 0x4000},
    .Viewer = {.Alpha = true, .DotMatrix = true},
    .Reset = {"Scorpion 2 Tech Reset...", "BFM Scorpion 2 Tech Reset..."},
    .Wizard = {.Finishes = true,
               .OptoS = 6,
               .OptoE = 8,
               .BounceSpeed = 2800,
               .FadeTime = 115000,
               .GlowTime = 1000,
               .RefreshesSwitches = true,
               .ReversedDigits = true,
               .ReelOffset = -13},
    .StrobeSwitchNames = true,
    .PlainProgramOption = "MDM",
    .Panel = {render::AlphaStyle::Scorp2, render::SegStyle::Scorp2, true},
};

inline constexpr boards::PlatformFacts kScorp1Facts{
    .Tech = core::TechType::Scorpion1,
    .Processor = boards::ProcessorKind::M6809,
    .RAMBytes = 8192,
    .ROMLimit = core::kROMSpaceSize,
    .Windows = {.Hardware = "Scorp1HWDebugFrm",
                .IO = "Scorp1IOForm",
                .Config = "Scorp1ConfigFrm",
                .SecondHardware = "DotMatrixHWDebugFrm",
                .DebugCaption = "BFM Scorpion 1 Debug Suite",
                .SecondCaption = "Dot Matrix Debug",
                .IORefreshesSwitches = false},
    .Coins = {input::CoinWiringKind::CoinLines, 6},
    .FullScreenMHz = 0.0f,
    .CyclesPerSecond = scorpion::kScorpCyclesPerSecond,
    .Test = {5, 150},
    .Test2 = {},
    .HaltOnIRQ = true,
    .HaltOnNMI = true,
    .SecondProcessor = false,
    .DotMatrixROM = true,
    .Memory = {0x1FFF, 0x2000, 0x2000, 0x4000, 0x4000},
    .Viewer = {.Alpha = true, .DotMatrix = true},
    .Reset = {"BFM Scorpion 1 Tech Reset...", "BFM Scorpion 1 Tech Reset..."},
    .Wizard = {.Finishes = true,
               .OptoS = 6,
               .OptoE = 8,
               .BounceSpeed = 2800,
               .FadeTime = 115000,
               .GlowTime = 1000,
               .RefreshesSwitches = true,
               .ReversedDigits = true,
               .ReelOffset = -13},
    .StrobeSwitchNames = true,
    .PlainProgramOption = "MDM",
    .Panel = {render::AlphaStyle::Scorp2, render::SegStyle::Scorp2},
};

class ScorpKit final : public BoardKit {
  public:
    ScorpKit(Emulator& emu, scorpion::ScorpKind kind);

    void Build(const BoardServiceSet& services) override;
    scorpion::ScorpBoardBase& Board() { return static_cast<scorpion::ScorpBoardBase&>(Machine()); }

    // The configuration window's model, loaded on first use; its percent
    // key redraws the switch window.
    scorpion::ScorpConfigFormModel& Config();
    scorpion::ScorpConfigFormModel* LoadedConfig() { return config_.get(); }
    bool ConfigLoaded() const override { return config_ != nullptr; }
    void UnloadConfig() override { config_.reset(); }

    // The window unloaded and loaded afresh, so every setting it shows is
    // passed on again.
    void ReloadConfigWindow() override;
    void TickAutoSpeed() override { Config().AutoSpeedChk.Set(1); }
    bool AutoSpeedTicked() override { return Config().AutoSpeedChk.Value() != 0; }
    void SetAutoSpeedTicked(bool ticked) override { Config().AutoSpeedChk.Set(ticked ? 1 : 0); }
    void SetBackBright(std::string_view text) override {
        Config().BackBrightTxt.Set(std::string(text));
    }
    int32_t CoinDelay() const override { return config_ ? config_->CoinDelay() : 0; }
    machine::OptionTextError SetOption(std::string_view text) override;
    const render::ScorpDisplayView* CharacterDisplay() override { return &Board().DisplayView(); }
    std::optional<CabinetStart> CabinetAtLoad() const override;
    void RefreshDebugViews() override { Board().DisplayDebug(); }
    DebugPosition DebugPositionNow() override {
        return {Board().HardwareView().Refreshes, false, Registers().pc & 0xFFFF, 0};
    }
    void TakeTraces(const debugger::DebuggerState& s, TracePanes panes) override {
        CopyTraces(s, Board().HardwareView(), panes);
    }
    MemoryLockMove MemoryLock(const debugger::DebuggerState& s) override;
    std::optional<int32_t> ListingPage() override;
    int32_t FrameRateSetting() const override;
    void ApplyWizardOptions() override;
    chips::SoundChipRecords SavedSoundChips() override;

  private:
    const cpu6809::M6809Registers& Registers();

    scorpion::ScorpKind kind_;
    std::unique_ptr<scorpion::ScorpConfigFormModel> config_;
};

}  // namespace orvex::emulator

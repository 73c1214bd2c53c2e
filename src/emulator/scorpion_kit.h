#pragma once
// The Scorpion 2 and Scorpion 1 as platform packages: a kit each over one
// shared base, and the display controller the two boards share.

#include <functional>
#include <memory>

#include "boards/scorpion/scorp1_board.h"
#include "boards/scorpion/scorp2_board.h"
#include "boards/scorpion/windows/scorpion_config_form.h"
#include "chips/scorpalpha/scorp_alpha.h"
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
    .HaltOnNMI = false,  // nothing on the board raises NMI
    .SecondProcessor = true,
    .DotMatrixROM = true,
    .Memory = {0x1FFF, 0x2000, 0x2000, 0x4000, 0x4000},
    .Listing = {{{0x0000, 0x1FFF, debugger::ListingSource::RAM},
                 {0x2000, 0x5FFF, debugger::ListingSource::ROM},
                 {0x6000, 0x7FFF, debugger::ListingSource::PagedROM},
                 {0x8000, 0xFFFF, debugger::ListingSource::ROM}}},
    .Viewer = {.Alpha = true, .DotMatrix = true, .Reels = boards::ViewerReelSense::OptoLine},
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
    .StrobeSwitchNamesOnTab = true,
    .PlainProgramOption = "MDM",
    .Panel = {render::AlphaStyle::Scorp2, render::SegStyle::Scorp2, true},
    .ChipDebug = {.NEC = true, .YMZ = true},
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
    .HaltOnNMI = false,  // nothing on the board raises NMI
    .SecondProcessor = false,
    .DotMatrixROM = true,
    .Memory = {0x1FFF, 0x2000, 0x2000, 0x4000, 0x4000},
    .Listing = {{{0x0000, 0x1FFF, debugger::ListingSource::RAM},
                 {0x2000, 0x5FFF, debugger::ListingSource::ROM},
                 {0x6000, 0x7FFF, debugger::ListingSource::PagedROM},
                 {0x8000, 0xFFFF, debugger::ListingSource::ROM}}},
    .Viewer = {.Alpha = true, .DotMatrix = true, .Reels = boards::ViewerReelSense::OptoLine},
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
    .ChipDebug = {.NEC = true, .OKI = true},
};

// What the two Scorpion kits share: the alphanumeric display controller
// that both boards feed. It stands for the machine's display, not for
// either board, so whichever Scorpion runs drives the one controller and
// either board's saved state keeps it.
struct ScorpShared {
    chips::ScorpAlphaController Alpha;
};

// What the Scorpion 2 and Scorpion 1 kits share; each board's own settings
// record and bank latch are its own kit's.
class ScorpKit : public BoardKit {
  public:
    scorpion::ScorpBoardBase& Board() { return static_cast<scorpion::ScorpBoardBase&>(Machine()); }
    chips::ScorpAlphaController& Alpha() { return shared_->Alpha; }
    // The shared part, handed to the sibling kit made after this one.
    std::shared_ptr<ScorpShared> SharedPart() const { return shared_; }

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
    const render::ScorpDisplayView* CharacterDisplay() override { return &Board().DisplayView(); }
    void RefreshDebugViews() override { Board().DisplayDebug(); }
    DebugPosition DebugPositionNow() override {
        return {Board().HardwareView().Refreshes, false, Registers().pc & 0xFFFF, 0};
    }
    void TakeTraces(const debugger::DebuggerState& s, TracePanes panes) override {
        CopyTraces(s, Board().HardwareView(), panes);
    }
    MemoryLockMove MemoryLock(const debugger::DebuggerState& s) override;
    chips::SoundChipRecords SavedSoundChips() override;
    // The viewer's display line takes its colour from the controller's
    // intensity, not from the layout display's brightness.
    void ViewerDisplays(ViewerPicture& picture) const override;

  protected:
    ScorpKit(Emulator& emu, scorpion::ScorpKind kind);

    // The board's construction records, with the kit's run flags and the
    // shared display controller, and its services.
    scorpion::ScorpMachine MachineRecords();
    scorpion::ScorpServices Services(const BoardServiceSet& services);
    // The board's own settings record, as the window edits it.
    virtual scorpion::ScorpSettings Settings() = 0;
    virtual const cpu6809::M6809Registers& Registers() = 0;

  private:
    scorpion::ScorpKind kind_;
    std::shared_ptr<ScorpShared> shared_;
    std::unique_ptr<scorpion::ScorpConfigFormModel> config_;
};

class Scorp2Kit final : public TypedKit<scorpion::Scorp2Board, scorpion::Scorp2Config, ScorpKit> {
  public:
    explicit Scorp2Kit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;
    std::optional<CabinetStart> CabinetAtLoad() const override;
    std::optional<int32_t> ListingPage() override;
    // A layout cleared leaves no display port behind for the next.
    void ClearLayout() override;

  private:
    scorpion::ScorpSettings Settings() override { return scorpion::ScorpSettings::Of(Options); }
    const cpu6809::M6809Registers& Registers() override { return Board().CPU().regs; }
};

class Scorp1Kit final : public TypedKit<scorpion::Scorp1Board, scorpion::Scorp1Config, ScorpKit> {
  public:
    explicit Scorp1Kit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;
    std::optional<int32_t> ListingPage() override;

  private:
    scorpion::ScorpSettings Settings() override { return scorpion::ScorpSettings::Of(Options); }
    const cpu6809::M6809Registers& Registers() override { return Board().CPU().regs; }
};

// The Emulator's Scorpion kits, as the boards' own code reaches them.
Scorp2Kit& Scorp2KitOf(Emulator& emu);
Scorp1Kit& Scorp1KitOf(Emulator& emu);
ScorpKit& ScorpKitOf(Emulator& emu, scorpion::ScorpKind kind);

}  // namespace orvex::emulator

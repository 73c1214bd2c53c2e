#pragma once
// The MPU4 as a platform package: its board, its settings and run flags,
// its configuration window's model and its facts.

#include <memory>

#include "boards/mpu4/mpu4_board.h"
#include "boards/mpu4/mpu4_config.h"
#include "emulator/board_kit.h"

namespace orvex::emulator {

inline constexpr boards::PlatformFacts kMPU4Facts{
    .Tech = core::TechType::MPU4,
    .Processor = boards::ProcessorKind::M6809,
    .RAMBytes = 2048,
    .ROMLimit = core::kROMSpaceSize,
    .ROMSetCut = true,
    .Windows = {.Hardware = "MPU4HWDebugFrm",
                .IO = "MPU4IOForm",
                .Config = "MPU4ConfigFrm",
                .SecondHardware = "",
                .DebugCaption = "Barcrest MPU4 Debug Suite",
                .SecondCaption = "",
                .IORefreshesSwitches = true},
    .Coins = {input::CoinWiringKind::MarsPattern, 0},
    .FullScreenMHz = 1.72f,
    .CyclesPerSecond = mpu4::kMPU4CyclesPerSecond,
    .FramesPerSlice = 4,
    .Test = {21, 150},
    .Test2 = {},
    .HaltOnIRQ = true,
    .HaltOnNMI = false,
    .SecondProcessor = false,
    .DotMatrixROM = false,
    .Memory = {0x7FF, 0x800, 0x800, 0x1000, 0x1000},
    .Listing = {{{0x0000, 0x07FF, debugger::ListingSource::RAM},
                 {0x1000, 0xFFFF, debugger::ListingSource::ROM}}},
    .Viewer = {.Alpha = true, .Segments = true, .MuxCounters = true},
    .Reset = {"MPU4 Tech Reset...", "Barcrest MPU4 Tech Reset..."},
    .Wizard = {.Finishes = true,
               .OptoS = 0,
               .OptoE = 3,
               .BounceSpeed = 2800,
               .FadeTime = 175000,
               .GlowTime = 25000,
               .RefreshesSwitches = true,
               .ReversedDigits = false,
               .ReelOffset = 0},
    .KeyPlugs = true,
    .Panel = {render::AlphaStyle::MPU4, render::SegStyle::MPU4},
    .ChipDebug = {.NEC = true, .OKI = true},
};

class MPU4Kit final : public TypedKit<mpu4::MPU4Board, mpu4::MPU4Options> {
  public:
    explicit MPU4Kit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;

    // The sound settings the layout, the window and the board share.
    mpu4::MPU4SoundSettings Sound;

    // The configuration window's model. The first use loads it: its
    // controls start from their initial state and are initialised from the
    // settings, which applies the loaded key choices and lamp times.
    mpu4::MPU4ConfigModel& Config();
    bool ConfigLoaded() const override { return config_ != nullptr; }
    void UnloadConfig() override { config_.reset(); }

    void ReloadConfigWindow() override;
    void TickAutoSpeed() override { Config().AutoSpeedChk.Set(1); }
    bool AutoSpeedTicked() override { return Config().AutoSpeedChk.Value() != 0; }
    void SetAutoSpeedTicked(bool ticked) override { Config().AutoSpeedChk.Set(ticked ? 1 : 0); }
    void SetBackBright(std::string_view text) override {
        Config().BackBrightTxt.Set(std::string(text));
    }
    bool RequestOnlineGameEnd() override;
    CabinetSwitch CabinetSwitchOf(CabinetItem item) const override;
    void StoreCabinetTick(CabinetItem item, bool ticked) override;
    std::optional<CabinetStart> CabinetAtLoad() const override {
        return CabinetStart{{{23, 0}}, {{22, 0}}};
    }
    void RefreshDebugViews() override { Board().UpdateDebug(); }
    DebugPosition DebugPositionNow() override;
    void TakeTraces(const debugger::DebuggerState& s, TracePanes panes) override {
        CopyTraces(s, Board().HardwareView(), panes);
    }
    MemoryLockMove MemoryLock(const debugger::DebuggerState& s) override;
    // The listing's page is the one the debugger's page box chose.
    std::optional<int32_t> ListingPage() override { return std::nullopt; }
    void ApplyWizardOptions() override;
    void AfterStateLoad() override;

  private:
    std::unique_ptr<mpu4::MPU4ConfigModel> config_;
};

// The Emulator's MPU4 kit, as the board's own code reaches it.
MPU4Kit& MPU4KitOf(Emulator& emu);

}  // namespace orvex::emulator

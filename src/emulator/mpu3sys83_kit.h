#pragma once
// The MPU3 and the System 83 as platform packages: each board, its
// settings and run flags, its configuration window's model and its facts.

#include <memory>

#include "boards/mpu3/mpu3_board.h"
#include "boards/mpu3sys83/windows/mpu3sys83_windows.h"
#include "boards/sys83/sys83_board.h"
#include "emulator/board_kit.h"

namespace orvex::emulator {

inline constexpr boards::PlatformFacts kMPU3Facts{
    .Tech = core::TechType::MPU3,
    .Processor = boards::ProcessorKind::M6800,
    .RAMBytes = 2048,
    .ROMLimit = 0x10000,
    .Windows = {.Hardware = "MPU3HWDebugFrm",
                .IO = "MPU3IOForm",
                .Config = "MPU3ConfigFrm",
                .SecondHardware = "",
                .DebugCaption = "Barcrest MPU3 Debug Suite",
                .SecondCaption = "",
                .IORefreshesSwitches = true,
                .NamesSwitches = &mpu3sys83::NameMPU3Switches},
    .Coins = {input::CoinWiringKind::CoinLines, 6},
    .FullScreenMHz = 0.0f,
    .CyclesPerSecond = mpu3::kMPU3CyclesPerSecond,
    .Test = {},
    .Test2 = {},
    .HaltOnIRQ = true,
    .HaltOnNMI = false,  // nothing on the board raises NMI
    .SecondProcessor = false,
    .DotMatrixROM = false,
    .Memory = {0x7FF, 0x800, 0x800, 0x4000, 0x2000},
    .Viewer = {.Alpha = true,
               .Segments = true,
               .MuxCounters = true,
               .AlphaTint = boards::ViewerAlphaTint::Green,
               .Reels = boards::ViewerReelSense::PositionWindow},
    .Reset = {"MPU3 Tech Reset...", "Barcrest MPU3 Tech Reset..."},
    .Wizard = {.Finishes = true,
               .OptoS = 4,
               .OptoE = 7,
               .BounceSpeed = 1400,
               .FadeTime = 175000,
               .GlowTime = 25000,
               .RefreshesSwitches = true,
               .ReversedDigits = false,
               .ReelOffset = 0},
    .Panel = {.Alpha = render::AlphaStyle::MPU4,
              .Segs = render::SegStyle::MPU4,
              .ReelsTurnBack = true},
};

inline constexpr boards::PlatformFacts kSYS83Facts{
    .Tech = core::TechType::System83,
    .Processor = boards::ProcessorKind::M6800,
    .RAMBytes = 2048,
    .ROMLimit = 0x10000,
    .Windows = {.Hardware = "SYS83HWDebugFrm",
                .IO = "Sys83IOForm",
                .Config = "Sys83ConfigFrm",
                .SecondHardware = "",
                .DebugCaption = "BellFruit System 83 Debug Suite",
                .SecondCaption = "",
                .IORefreshesSwitches = false,
                .NamesSwitches = &mpu3sys83::NameSYS83Switches},
    .Coins = {input::CoinWiringKind::CoinLines, 6},
    .FullScreenMHz = 0.0f,
    .CyclesPerSecond = sys83::kSYS83CyclesPerSecond,
    .Test = {25, 150},
    .Test2 = {26, 150},
    .HaltOnIRQ = true,
    .HaltOnNMI = true,
    .SecondProcessor = false,
    .DotMatrixROM = false,
    .Memory = {0x7FF, 0x800, 0x800, 0x4000, 0x4000},
    .Viewer = {.Alpha = true, .Segments = true, .AlphaTint = boards::ViewerAlphaTint::Green},
    .Reset = {"BFM System 83 Tech Reset...", "BFM System 83 Tech Reset..."},
    .Wizard = {.Finishes = true,
               .OptoS = 6,
               .OptoE = 8,
               .BounceSpeed = 1400,
               .FadeTime = 115000,
               .GlowTime = 1000,
               .RefreshesSwitches = false,
               .ReversedDigits = false,
               .ReelOffset = 0},
    .Panel = {render::AlphaStyle::MPU4, render::SegStyle::Scorp2},
};

// What the two 6800 kits share: a window model loaded hidden on first use,
// whose controls start from their design values, so that putting the
// current values in runs their handlers, which apply the options, DIP and
// key switches and output kinds.
template <class Model>
class SixEightKit : public BoardKit {
  public:
    using BoardKit::BoardKit;

    Model& Config() {
        if (!config_) {
            config_ = MakeConfig();
            config_->InitialiseOptionsForm();
        }
        return *config_;
    }
    bool ConfigLoaded() const override { return config_ != nullptr; }
    void UnloadConfig() override { config_.reset(); }
    void ReloadConfigWindow() override {
        config_.reset();
        Config();
    }
    void TickAutoSpeed() override { Config().ClickAuto(true); }
    bool AutoSpeedTicked() override { return Config().Auto; }
    void SetAutoSpeedTicked(bool ticked) override { Config().ClickAuto(ticked); }
    void SetBackBright(std::string_view text) override { Config().SetBackBrightText(text); }
    int32_t CoinDelay() const override { return config_ ? config_->CoinDelay() : 0; }
    // The 6800 boards are read as they stand: their debug refresh is the
    // debugger's own poll, whenever the processor has moved.
    void RefreshDebugViews() override {}
    DebugPosition DebugPositionNow() override {
        const cpu6800::M6800Registers& r = Registers();
        return {(int64_t{r.TotalCycles} << 16) | r.PC, true, r.PC, 0};
    }
    void TakeTraces(const debugger::DebuggerState& s, TracePanes panes) override;
    MemoryLockMove MemoryLock(const debugger::DebuggerState& s) override;

  protected:
    virtual std::unique_ptr<Model> MakeConfig() = 0;
    virtual const cpu6800::M6800Registers& Registers() = 0;
    // The memory view's pages are the board's banks; the System 83's
    // memory is one page, so its lock always shows page 0.
    virtual bool BankedPages() const = 0;

  private:
    std::unique_ptr<Model> config_;
};

class MPU3Kit final : public TypedKit<mpu3::MPU3Board, mpu3sys83::MPU3Options,
                                      SixEightKit<mpu3sys83::MPU3ConfigModel>> {
  public:
    explicit MPU3Kit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;
    bool RequestOnlineGameEnd() override;
    std::string NameAddress(int32_t address, bool writes) const override;
    void ApplyWizardOptions() override;

  private:
    std::unique_ptr<mpu3sys83::MPU3ConfigModel> MakeConfig() override;
    const cpu6800::M6800Registers& Registers() override { return Board().CPU().regs; }
    bool BankedPages() const override { return true; }
};

class SYS83Kit final : public TypedKit<sys83::SYS83Board, mpu3sys83::SYS83Options,
                                       SixEightKit<mpu3sys83::SYS83ConfigModel>> {
  public:
    explicit SYS83Kit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;
    // The DIP banks as the board's sound chip's port images.
    mpu3sys83::SYS83DipPorts DipPorts;
    std::string NameAddress(int32_t address, bool writes) const override;
    CabinetSwitch CabinetSwitchOf(CabinetItem item) const override;
    void StoreCabinetTick(CabinetItem item, bool ticked) override;

  private:
    std::unique_ptr<mpu3sys83::SYS83ConfigModel> MakeConfig() override;
    const cpu6800::M6800Registers& Registers() override { return Board().CPU().regs; }
    bool BankedPages() const override { return false; }
};

// The Emulator's kits of the two boards, as each board's own code reaches
// its own.
MPU3Kit& MPU3KitOf(Emulator& emu);
SYS83Kit& SYS83KitOf(Emulator& emu);

}  // namespace orvex::emulator

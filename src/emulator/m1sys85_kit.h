#pragma once
// The M1 and the System 85 as platform packages: a kit each over one shared
// base, as their configuration windows are one model over the board's
// settings.

#include <memory>

#include "boards/m1/m1_board.h"
#include "boards/m1sys85/windows/m1sys85_config_form.h"
#include "boards/m1sys85/windows/switch_names.h"
#include "boards/sys85/sys85_board.h"
#include "emulator/board_kit.h"

namespace orvex::emulator {

inline constexpr boards::PlatformFacts kM1Facts{
    .Tech = core::TechType::M1,
    .Processor = boards::ProcessorKind::M6809,
    .RAMBytes = 8192,
    .ROMLimit = core::kROMSpaceSize,
    .Windows = {.Hardware = "M1HWDebugFrm",
                .IO = "M1IOForm",
                .Config = "M1ConfigFrm",
                .SecondHardware = "",
                .DebugCaption = "Maygay M1 Debug Suite",
                .SecondCaption = "",
                .IORefreshesSwitches = false,
                .NamesSwitches = &m1sys85::NameM1Switches},
    .Coins = {input::CoinWiringKind::CoinLines, 6},
    .FullScreenMHz = 0.0f,
    .CyclesPerSecond = m1::kM1CyclesPerSecond,
    .Test = {8, 150},
    .Test2 = {8, 2000},
    .HaltOnIRQ = true,
    .HaltOnNMI = true,
    .SecondProcessor = false,
    .DotMatrixROM = false,
    .Memory = {0x1FFF, 0x2000, 0x2000, 0x2800, 0x2800},
    .Listing = {{{0x0000, 0x1FFF, debugger::ListingSource::RAM},
                 {0x2800, 0x1FFFF, debugger::ListingSource::BankedROM}}},
    .Viewer = {.Alpha = true,
               .Segments = true,
               .DotMatrix = true,
               .AlphaTint = boards::ViewerAlphaTint::Green,
               .Reels = boards::ViewerReelSense::OptoLine},
    .Reset = {"Maygay M1 Tech Reset...", "Maygay M1 Tech Reset..."},
    .Wizard = {.Finishes = true,
               .OptoS = 6,
               .OptoE = 8,
               .BounceSpeed = 2800,
               .FadeTime = 115000,
               .GlowTime = 1000,
               .RefreshesSwitches = true,
               .ReversedDigits = false,
               .ReelOffset = 0},
    .Panel = {render::AlphaStyle::MPU4, render::SegStyle::Scorp2},
    .ChipDebug = {.NEC = true, .OKI = true},
};

inline constexpr boards::PlatformFacts kSYS85Facts{
    .Tech = core::TechType::System85,
    .Processor = boards::ProcessorKind::M6809,
    .RAMBytes = 8192,
    .ROMLimit = sys85::kSYS85ImageLimit,
    .LongTermClearResets = false,
    .Windows = {.Hardware = "SYS85HWDebugFrm",
                .IO = "SYS85IOForm",
                .Config = "SYS85ConfigFrm",
                .SecondHardware = "",
                .DebugCaption = "System 85 Debug Suite",
                .SecondCaption = "",
                .IORefreshesSwitches = true,
                .NamesSwitches = &m1sys85::NameSYS85Switches},
    .Coins = {input::CoinWiringKind::CoinLines, 4},
    .FullScreenMHz = 0.0f,
    .CyclesPerSecond = sys85::kSYS85CyclesPerSecond,
    .Test = {},
    .Test2 = {},
    .HaltOnIRQ = true,
    .HaltOnNMI = false,  // nothing on the board raises NMI
    .SecondProcessor = false,
    .DotMatrixROM = false,
    .Memory = {0x1FFF, 0x2000, 0x2000, 0x4000, 0x4000},
    .Listing = {{{0x0000, 0x1FFF, debugger::ListingSource::RAM},
                 {0x2000, 0xFFFF, debugger::ListingSource::ROM}}},
    .Viewer = {.Alpha = true, .Segments = true, .Reels = boards::ViewerReelSense::OptoLine},
    .Reset = {"System 85 Tech Reset...", "BFM System 85 Tech Reset..."},
    .Wizard = {.Finishes = true,
               .OptoS = 6,
               .OptoE = 8,
               .BounceSpeed = 2800,
               .FadeTime = 115000,
               .GlowTime = 1000,
               .RefreshesSwitches = false,
               .ReversedDigits = true,
               .ReelOffset = 0},
    .Panel = {render::AlphaStyle::MPU4, render::SegStyle::Scorp2},
};

// What the M1 and System 85 kits share: the one configuration window's
// model over the board's settings, and the debugger's questions.
class M1SYS85Kit : public BoardKit {
  public:
    static constexpr const boards::PlatformFacts& FactsOf(m1sys85::Board6809 kind) {
        return kind == m1sys85::Board6809::M1 ? kM1Facts : kSYS85Facts;
    }

    // The configuration window's model, owned here like the MPU4's: a
    // layout load discards it and loads it afresh (its fill applies the
    // settings) whether or not the window is shown.
    m1sys85::ConfigFormModel& Config();
    bool ConfigLoaded() const override { return config_ != nullptr; }
    void UnloadConfig() override { config_.reset(); }

    void ReloadConfigWindow() override;
    void TickAutoSpeed() override { Config().AutoSpeedChk.Set(1); }
    bool AutoSpeedTicked() override { return Config().AutoSpeedChk.Value() != 0; }
    void SetAutoSpeedTicked(bool ticked) override { Config().AutoSpeedChk.Set(ticked ? 1 : 0); }
    void SetBackBright(std::string_view text) override {
        Config().BackBrightTxt.Set(std::string(text));
    }
    int32_t CoinDelay() const override { return config_ ? config_->CoinDelay() : 0; }
    DebugPosition DebugPositionNow() override;
    void TakeTraces(const debugger::DebuggerState& s, TracePanes panes) override;
    MemoryLockMove MemoryLock(const debugger::DebuggerState& s) override;

  protected:
    M1SYS85Kit(Emulator& emu, m1sys85::Board6809 kind);

    // The services a Build hands its board; the window's model works on
    // the settings, not the board, so it stays.
    boards::BoardServices BuildServices(const BoardServiceSet& services);
    // The board's own settings record, which its window edits; the other
    // board's is none.
    virtual m1sys85::M1Config* M1Options() { return nullptr; }
    virtual m1sys85::SYS85Config* SYS85Options() { return nullptr; }

  private:
    bool M1() const { return kind_ == m1sys85::Board6809::M1; }
    // `f` called with the board as its own class.
    template <class F>
    decltype(auto) OnBoard(F&& f) {
        if (M1()) return f(static_cast<m1::M1Board&>(Machine()));
        return f(static_cast<sys85::SYS85Board&>(Machine()));
    }
    m1sys85::Board6809 kind_;
    std::unique_ptr<m1sys85::ConfigFormModel> config_;
};

class M1Kit final : public TypedKit<m1::M1Board, m1sys85::M1Config, M1SYS85Kit> {
  public:
    explicit M1Kit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;
    bool RequestOnlineGameEnd() override;
    CabinetSwitch CabinetSwitchOf(CabinetItem item) const override;
    std::optional<CabinetStart> CabinetAtLoad() const override;
    void RefreshDebugViews() override { Board().DisplayDebug(); }
    // The listing's lines carry the bank bit.
    std::optional<int32_t> ListingPage() override { return Board().Latch().M1Bank; }

  private:
    m1sys85::M1Config* M1Options() override { return &Options; }
};

class SYS85Kit final : public TypedKit<sys85::SYS85Board, m1sys85::SYS85Config, M1SYS85Kit> {
  public:
    explicit SYS85Kit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;
    bool RequestOnlineGameEnd() override;
    void RefreshDebugViews() override { Board().DisplayDebug(); }

  private:
    m1sys85::SYS85Config* SYS85Options() override { return &Options; }
};

// The Emulator's kits of the two boards, as each board's own code reaches
// its own; the window's code reaches either through its kind.
M1Kit& M1KitOf(Emulator& emu);
SYS85Kit& SYS85KitOf(Emulator& emu);
M1SYS85Kit& M1SYS85KitOf(Emulator& emu, m1sys85::Board6809 kind);

}  // namespace orvex::emulator

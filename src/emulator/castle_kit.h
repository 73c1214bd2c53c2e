#pragma once
// The Castle Rev 1E as a platform package. The board has no settings, no
// configuration window to fill and no RAM file.

#include "boards/castle/castle_board.h"
#include "emulator/board_kit.h"

namespace orvex::emulator {

inline constexpr boards::PlatformFacts kCastleFacts{
    .Tech = core::TechType::CastleRev1E,
    .Processor = boards::ProcessorKind::HD6303Y,
    .RAMBytes = 0,
    .ROMLimit = 0x10000,
    .Windows = {.Hardware = "Castle1HWDebugFrm",
                .IO = "",
                .Config = "",
                .SecondHardware = "",
                .DebugCaption = "Castle Rev 1E CPU1 Debug Suite",
                .SecondCaption = "Castle Rev 1E CPU2 Debug Suite",
                .IORefreshesSwitches = false},
    .Coins = {},
    .FullScreenMHz = 0.0f,
    .CyclesPerSecond = castle::kCastleCyclesPerSecond,
    .Test = {},
    .Test2 = {},
    // The map holds no device, so nothing raises either line.
    .HaltOnIRQ = false,
    .HaltOnNMI = false,
    .SecondProcessor = false,
    .DotMatrixROM = false,
    .Memory = {0x7FF, 0x800, 0x2000, 0x4000, 0x4000},
    .Viewer = {.Alpha = true,
               .Segments = true,
               .MuxCounters = true,
               .AlphaTint = boards::ViewerAlphaTint::Green},
    .Reset = {"", "Castle Rev 1E Tech Reset..."},
    .Panel = {},
};

class CastleKit final : public BoardKit {
  public:
    explicit CastleKit(Emulator& emu);

    void Build(const BoardServiceSet& services) override;
    castle::CastleBoard& Board() { return static_cast<castle::CastleBoard&>(Machine()); }

    // The configuration window's Load event does nothing.
    void ReloadConfigWindow() override {}
    void TickAutoSpeed() override {}
    // The board has no option record: every name is unknown.
    machine::OptionTextError SetOption(std::string_view text) override {
        return text.find('=') == std::string_view::npos ? machine::OptionTextError::Form
                                                        : machine::OptionTextError::Name;
    }
    bool LoopAlwaysRuns() const override { return true; }
    void RefreshDebugViews() override { Board().Castle1DisplayDebug(); }
    DebugPosition DebugPositionNow() override {
        return {Board().HardwareView().Refreshes, false, Board().CPU().regs.PC, 0};
    }
    void TakeTraces(const debugger::DebuggerState& s, TracePanes panes) override {
        CopyTraces(s, Board().HardwareView(), panes);
    }
    MemoryLockMove MemoryLock(const debugger::DebuggerState& s) override;
    int32_t FrameRateSetting() const override {
        return static_cast<const castle::CastleBoard&>(Machine()).Loop().Castle1FPSDefault;
    }
};

// The Emulator's Castle kit, as the board's own code reaches it.
CastleKit& CastleKitOf(Emulator& emu);

}  // namespace orvex::emulator

#pragma once
// What the rest of the program needs to know of a board without running
// it: its memory, its windows, its coin and test switches and its debugger
// lines. Each board's registry row holds one constexpr row of
// these; nothing outside the board asks for its platform number to learn
// them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/common/tech_type.h"
#include "debugger/state/listing_map.h"
#include "input/coin_signals.h"
#include "render/displays/board_views.h"

namespace orvex::machine {
struct SwitchMatrix;
}

namespace orvex::boards {

// How the debugger's memory view splits the processor's address space:
// RAM below one bound, ROM from another, nothing between them. The size box
// may reach further than the start and page boxes.
struct MemoryBlocks {
    int32_t RAMViewLimit = 0xFFFF;  // the highest RAM address the view shows
    int32_t RAMBelow = 0;
    int32_t RAMBelowSizeBox = 0;
    int32_t ROMFrom = 0x10000;
    int32_t ROMFromSizeBox = 0x10000;
};

// The main processor's family, which picks the debugger's disassembler.
enum class ProcessorKind { M6809, M6800, HD6303Y };

// The names of a board's windows; empty where it has none.
struct BoardWindowNames {
    std::string_view Hardware{};
    std::string_view IO{};
    std::string_view Config{};
    // The companion processor's hardware window (the dot-matrix board's,
    // the Castle's second processor).
    std::string_view SecondHardware{};
    // Debug > System Board 1 and 2: the debugger windows' captions; no
    // second caption, no System Board 2.
    std::string_view DebugCaption{};
    std::string_view SecondCaption{};
    // Layout > Small IO Viewer redraws the switch window after showing it.
    bool IORefreshesSwitches = false;
    // The names the switch window gives a profile's switches whenever it is
    // shown; none where it shows them as they stand. They are stored with
    // the layout, but the user did not write them: no edit.
    void (*NamesSwitches)(machine::SwitchMatrix& switches, int32_t profile) = nullptr;
    std::array<std::string_view, 4> All() const { return {Hardware, IO, Config, SecondHardware}; }
    // The windows that leaving a game unloads: the companion processor's
    // window stays loaded with its "Disable Debug" box.
    std::array<std::string_view, 3> ClosedByClear() const { return {Hardware, IO, Config}; }
};

// Ctrl+R's log texts in play and in edit mode; empty where the key does
// nothing in that mode.
struct ResetTexts {
    std::string_view Play{};
    std::string_view Edit{};
};

// What the new-layout wizard's finish gives a board's layout.
struct WizardDefaults {
    // The finish sets the board's lamp options and the reels' and lamps'
    // values below; a board without them keeps what the build left.
    bool Finishes = false;
    int32_t OptoS = 0;
    int32_t OptoE = 0;
    int32_t BounceSpeed = 0;
    int32_t FadeTime = 0;
    int32_t GlowTime = 0;
    // The board's switch window is redrawn after the finish.
    bool RefreshesSwitches = false;
    // Each digit's segment lamps counted down from its decimal point's.
    bool ReversedDigits = false;
    int32_t ReelOffset = 0;
};

// Switches > Test and Test2: the switch pressed and how many of the board
// loop's slow ticks it stays pressed. Switch -1: the board has no such item.
struct TestSwitch {
    int32_t Switch = -1;
    int32_t Hold = 0;
};

// The colour the peripherals viewer gives the alphanumeric text, from the
// display's brightness code b: 56000 + 256 x b as a classic colour number,
// or a plain green of 4 x b + 127.
enum class ViewerAlphaTint { Classic, Green };

// How the peripherals viewer works out a reel's opto and step: from the
// position alone (lit from position 3 on, 0-2 with the opto inverted), from
// the position inside a window (lit for positions 2 to 92, outside them with
// the opto inverted), or from the reel's own opto line with a reversed reel
// counted back from 95.
enum class ViewerReelSense { Position, PositionWindow, OptoLine };

// What the debugger's peripherals viewer shows of a board besides its
// lamps and reels: the displays the board drives.
struct ViewerDisplayKinds {
    // The serial or controller-driven alphanumeric display.
    bool Alpha = false;
    // The seven-segment digits' levels, as the board's frame update keeps them.
    bool Segments = false;
    // The 21 x 65 dots of the dot-matrix board.
    bool DotMatrix = false;
    // The eight columns of the lamp multiplex and the on-time each holds.
    bool MuxCounters = false;
    ViewerAlphaTint AlphaTint = ViewerAlphaTint::Classic;
    ViewerReelSense Reels = ViewerReelSense::Position;
};

// The sound-chip debug windows the board's frame refresh updates, each
// still only while its "Enable" box is ticked; a board whose refresh names
// none leaves them as they were.
struct ChipDebugWindows {
    bool NEC = false;
    bool OKI = false;
    bool YMZ = false;
};

struct PlatformFacts {
    core::TechType Tech = core::TechType::MPU4;
    ProcessorKind Processor = ProcessorKind::M6809;
    // Work RAM as the RAM file holds it (0: the board keeps no RAM file),
    // and the largest program image; whether a longer set of program files
    // is cut to it (or refused).
    size_t RAMBytes = 0;
    size_t ROMLimit = 0;
    bool ROMSetCut = false;
    // The statistics window's long-term clear resets the machine and clears
    // that RAM; a board without it only has its meters cleared.
    bool LongTermClearResets = true;
    BoardWindowNames Windows{};
    // How its coin inputs take a panel coin, and so whether a coin lasts as
    // long as the configuration window's "Coin Delay" says.
    input::CoinWiring Coins{};
    // The speed meter's MHz while the panel runs full screen; 0 keeps the
    // measured figure.
    float FullScreenMHz = 0.0f;
    // The main processor's cycles in an emulated second: a frame of
    // CyclesPerFrame cycles lasts CyclesPerFrame / CyclesPerSecond at real
    // time.
    int32_t CyclesPerSecond = 1000000;
    // The frames a slice runs before the board hands the event pump its
    // turn: one presented frame.
    int32_t FramesPerSlice = 1;
    TestSwitch Test{};
    TestSwitch Test2{};
    // The debugger's "halt on IRQ" and "halt on NMI" boxes have a line to
    // watch on this board.
    bool HaltOnIRQ = false;
    bool HaltOnNMI = false;
    // A second processor the debugger's second window drives (the
    // dot-matrix board a Scorpion 2 may carry).
    bool SecondProcessor = false;
    // The profile's dot-matrix ROM loads with the program.
    bool DotMatrixROM = false;
    MemoryBlocks Memory{};
    // What the debugger's 6809 listing copies before it lists; empty for
    // the other processor families, whose listings copy their own view.
    debugger::ListingMap Listing{};
    ViewerDisplayKinds Viewer{};
    ResetTexts Reset{};
    WizardDefaults Wizard{};
    // The designer names a lamp's switch by its strobe and data line.
    bool StrobeSwitchNames = false;
    // The lamp tab shows those names already when the tab is chosen; on the
    // other strobe boards only a reload of the lamp shows them.
    bool StrobeSwitchNamesOnTab = false;
    // The machine reads the layout's stake, jackpot and percent key plugs.
    bool KeyPlugs = false;
    // The option (set to 1) that loads a program without the board's
    // descrambling; empty where the board descrambles none.
    std::string_view PlainProgramOption{};
    // The panel renderers that draw its displays.
    render::PanelDisplays Panel{};
    ChipDebugWindows ChipDebug{};
};

}  // namespace orvex::boards

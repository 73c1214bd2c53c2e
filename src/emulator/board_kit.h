#pragma once
// A platform as one package: the board, its configuration window's model,
// its RAM file and its facts row, behind the questions the rest of the
// program asks every board. The registry row of a platform makes its kit;
// the application, the panel keys, the timers, the debugger and the layout
// loader reach a board only through its kit, never by its platform number.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boards/board.h"
#include "boards/common/board_services.h"
#include "boards/common/board_sound.h"
#include "boards/common/loop_board.h"
#include "boards/common/run_flags.h"
#include "boards/platform_facts.h"
#include "cpu6809/ram_image.h"
#include "debugger/state/debugger_state.h"
#include "emulator/board_setup.h"
#include "render/displays/board_views.h"

namespace orvex::render {
struct ScorpDisplayView;
}
namespace orvex::platform {
class Clock;
class MessageBoxes;
}  // namespace orvex::platform
namespace orvex::core {
class Random;
}
namespace orvex::sound {
class SoundSystem;
}

namespace orvex::emulator {

class Emulator;

// The services a board reaches outside the machine, every one resolved:
// the program's own where it installed them, the Emulator's stand-ins
// otherwise.
struct BoardServiceSet {
    const platform::Clock& Clock;
    core::Random& Random;
    platform::MessageBoxes& Boxes;
    chips::OnlineMoney& Online;
    chips::SamplePlayback& Samples;
    boards::MoneyStatistics& Statistics;
    boards::FrameSink& Frames;
    // The program's sound side, on which each kit makes its board's sound;
    // null: every board records its sound.
    sound::SoundSystem* Sound;
    // A board's sound given in place of the one its kit makes; only the kit
    // whose board plays through its kind takes it.
    boards::BoardSound* GivenSound;
};

// What the peripherals viewer shows of a board's displays: the kinds the
// board has, and for each of them what it shows now. A kind the board lacks
// keeps its blank value.
struct ViewerPicture {
    static constexpr size_t kSegmentCells = 128;  // digit x 8 + segment
    static constexpr size_t kMuxColumns = 8;

    boards::ViewerDisplayKinds Kinds;
    std::string AlphaText;        // the 16 characters in reading order
    int32_t AlphaBrightness = 0;  // the display's brightness code, 0-31
    std::array<int32_t, kSegmentCells> SegmentLevels{};
    std::array<uint8_t, render::kDotMatDots> Dots{};  // row x 65 + column; 1 lit
    std::array<int32_t, kMuxColumns> MuxCounters{};
};

// Switches > Door Switch, Cash Door and Refill Key.
enum class CabinetItem { Door, CashDoor, Refill };

// What a cabinet item works on a board: its switch, closed by a tick or
// opened by it, and whether the board's switch window is redrawn after.
// Switch -1: the item only ticks.
struct CabinetSwitch {
    int32_t Switch = -1;
    bool ClosedWhenTicked = true;
    bool RefreshesWindow = false;
};

// The door and refill switches a layout load sets, each with its state.
struct CabinetStart {
    std::vector<std::pair<int32_t, int32_t>> Doors;
    std::vector<std::pair<int32_t, int32_t>> Refills;
};

// Where the debugger's listing stands at a board's debug refresh.
struct DebugPosition {
    // Moves whenever the board has a refresh to take.
    int64_t Mark = 0;
    // The board keeps no refresh count: the mark is the processor's place,
    // and a refresh asked for by hand is taken even where it stands.
    bool AsItStands = false;
    int32_t PC = 0;
    int32_t PageBase = 0;  // the listing's page times 0x10000
};

// The debugger's three trace panes.
struct TracePanes {
    std::string& Super;
    std::string& Reads;
    std::string& Writes;
};

// How the debugger's memory view follows the register its lock names: the
// page and start boxes' new texts (none leaves a box) and whether the view
// is drawn from its start afterwards.
struct MemoryLockMove {
    enum class Redraw {
        None,
        Always,
        // Setting a changed start box draws it; an unchanged one is drawn.
        WhenStartKept
    };
    std::optional<std::string> Page;
    std::optional<std::string> Start;
    Redraw Draw = Redraw::None;
};

class BoardKit : public BoardSetup {
  public:
    ~BoardKit() override;
    const boards::PlatformFacts& Facts() const { return facts_; }
    boards::Board& Machine() { return *machine_; }
    const boards::Board& Machine() const { return *machine_; }

    // The board's run flags. They are the kit's, not the board's: a board
    // rebuilt on new services goes on with them.
    boards::RunFlags Running;

    // Builds the board afresh on the services; its state starts anew.
    virtual void Build(const BoardServiceSet& services) = 0;

    // The layout loader's calls, the same for every board.
    void LoadROMs(const ProgramRoms& roms) override;
    // Whether the last program load built its image; the board runs either
    // way, so only a caller that must tell a failed load (the headless
    // runner) asks.
    bool LastLoadBuilt() const { return lastLoadBuilt_; }
    void LoadRAM(const std::filesystem::path& folder, int32_t profile) override;
    RAMFile SaveRAM(const std::filesystem::path& folder, int32_t profile) override;
    void Reset() override;
    void Run() override;

    // The configuration window's model: unloaded, and whether one is loaded.
    virtual void UnloadConfig() {}
    virtual bool ConfigLoaded() const { return false; }
    // The emulator clear's share of the kit: the window unloaded, and what
    // the layout set that the next layout must not find.
    virtual void ClearLayout() { UnloadConfig(); }
    // The window's "Auto" box; a board without a window has none, and its
    // speed stays as it is.
    virtual bool AutoSpeedTicked() { return false; }
    virtual void SetAutoSpeedTicked(bool ticked) { (void)ticked; }
    // The window's brightness box, whose change stores the layout's
    // brightness; a board without one keeps the brightness.
    virtual void SetBackBright(std::string_view text) { (void)text; }
    // The loaded window's "Coin Delay"; 0 while no window is loaded.
    virtual int32_t CoinDelay() const { return 0; }
    // A reset has brought the machine to its power-on state with automatic
    // speed on: a loaded window's "Auto" box is ticked to agree (its click
    // handling runs when the box was clear). A window loaded later fills
    // the box from the option record the reset set.
    virtual void AfterReset() {
        if (ConfigLoaded()) SetAutoSpeedTicked(true);
    }

    // Switches > Test (second false) or Test2: the board's own switch is
    // pressed and its loop opens it again after the facts' hold. False when
    // the board has no such switch.
    bool HoldTestSwitch(bool second);
    // Leaving an online game: a board whose loop serves the end at its
    // frame boundary is asked to; false for the others, which the caller
    // serves between slices.
    virtual bool RequestOnlineGameEnd() { return false; }
    // The new-layout wizard's finish sets the board's lamp options as its
    // facts row's wizard defaults say; a board without them keeps its own.
    virtual void ApplyWizardOptions() {}
    // A loaded saved state has been stored: the board brings up to date
    // what the layout shows of it beyond the state.
    virtual void AfterStateLoad() {}

    // The speed meter's figure while the panel runs full screen.
    float ShownSpeed(bool fullScreen) const;
    // The board's loop keeps running while the machine is stopped (the
    // Castle's), so leaving an online game always hands it the end.
    virtual bool LoopAlwaysRuns() const { return false; }

    // Switches > Door Switch, Cash Door and Refill Key on this board, and
    // the item's tick kept in the board's options where it keeps one.
    virtual CabinetSwitch CabinetSwitchOf(CabinetItem item) const {
        (void)item;
        return {};
    }
    virtual void StoreCabinetTick(CabinetItem item, bool ticked) {
        (void)item;
        (void)ticked;
    }
    // The door and refill switches a layout load sets; none for a board
    // whose load leaves them and their menus as they are.
    virtual std::optional<CabinetStart> CabinetAtLoad() const { return std::nullopt; }

    // The board's switch window redrawn after the menus, the panel's keys
    // or the wizard changed a switch. The board's views install the redraw;
    // without them, or for a board whose window reads the switches as they
    // stand, nothing is redrawn.
    std::function<void()> SwitchWindowRefresh;
    void RefreshSwitchWindow() {
        if (SwitchWindowRefresh) SwitchWindowRefresh();
    }

    // The frame rate the board's settings ask for: frames per emulated
    // second as its layout or window set it (0 counts as 60).
    virtual int32_t FrameRateSetting() const = 0;
    // How far apart the running board's slices are presented. Under a
    // fixed frame rate a slice lasts as long as its frames do at real time
    // (the set rate's until the board has set its frame length). Under
    // automatic speed one slice comes each speed window: the ladder counts
    // the cycles of a window against a window's worth at real time, which
    // only holds when each window holds the same number of slices.
    std::chrono::nanoseconds FramePeriod() const;

    // The alphanumeric display controller the board feeds, as the panel
    // draws it; nullptr for a board whose displays the layout draws alone.
    virtual const render::ScorpDisplayView* CharacterDisplay() { return nullptr; }

    // The sample chips the board plays through, as the chip debug windows
    // read them; a chip the board lacks is null. They belong to the board's
    // sound, which the next Build makes anew.
    chips::SampleChipStates SampleChips() const {
        return sound_ ? sound_->ChipStates() : chips::SampleChipStates{};
    }
    // The sound chips' records the board's saved state walks; a chip the
    // board's sound keeps none of travels in the stream's carried record.
    virtual chips::SoundChipRecords SavedSoundChips() {
        return sound_ ? sound_->Records() : chips::SoundChipRecords{};
    }

    // The viewer's displays: the picture filled for the kinds the facts
    // row gives, from where the board keeps them.
    virtual void ViewerDisplays(ViewerPicture& picture) const;

    // The debugger's views of the board brought up to date, as its frame
    // refresh does.
    virtual void RefreshDebugViews() {}
    // The page number the disassembly's lines carry: the bank the
    // processor has switched in; none where the debugger's page box
    // chooses it.
    virtual std::optional<int32_t> ListingPage() { return 0; }
    // Where the debugger's listing stands, its trace panes as the board's
    // refresh wrote them (each only where its pane is on) and how its
    // memory view follows the lock.
    virtual DebugPosition DebugPositionNow() = 0;
    virtual void TakeTraces(const debugger::DebuggerState& s, TracePanes panes) = 0;
    virtual MemoryLockMove MemoryLock(const debugger::DebuggerState& s) = 0;
    // The name of an address as the debugger's traces show it; empty when
    // the board names none.
    virtual std::string NameAddress(int32_t address, bool writes) const {
        (void)address;
        (void)writes;
        return {};
    }

  protected:
    bool lastLoadBuilt_ = false;
    // The address the memory lock follows: the "Lock To" choice (Custom,
    // PC, X, Y, U, S) among the board's `choices`; -1 with the lock off or
    // where the board has no such register.
    static int32_t LockedAddress(const debugger::DebuggerState& s,
                                 const std::array<int32_t, 6>& choices);
    // The trace texts a board's refresh wrote into its hardware view.
    template <class View>
    static void CopyTraces(const debugger::DebuggerState& s, const View& v, TracePanes panes) {
        if (s.STrace) panes.Super = v.SuperTrace;
        if (s.RTrace) panes.Reads = v.MemRdTrace;
        if (s.WTrace) panes.Writes = v.MemWrTrace;
    }

    // When the RAM file is read: at once, or after the next reset (the
    // boards whose reset clears RAM, so the machine starts from what it
    // saved).
    enum class RAMTiming { None, AtOnce, AfterReset };
    BoardKit(Emulator& emu, const boards::PlatformFacts& facts, RAMTiming timing,
             cpu6809::RamBoard ram);

    // The services a board's construction hands on, with the frame sink
    // that tells this kit of each reset. Every Build passes its services
    // through here.
    boards::FrameSink& Frames(const BoardServiceSet& services);
    // The board's sound, of its own kind `Chips`: the one the services give
    // where it is of that kind, else made by `make` on the program's sound
    // side, else a `StandIn` that records. The kit keeps what it makes
    // until its next Build.
    template <class Chips, class StandIn, class Make>
    Chips& MakeSound(const BoardServiceSet& services, Make make) {
        if (auto* given = dynamic_cast<Chips*>(services.GivenSound)) {
            ownSound_.reset();
            sound_ = given;
            return *given;
        }
        std::unique_ptr<Chips> made;
        if (services.Sound != nullptr) {
            made = make(*services.Sound);
        } else {
            made = std::make_unique<StandIn>();
        }
        Chips& chips = *made;
        ownSound_ = std::move(made);
        sound_ = &chips;
        return chips;
    }
    // The lamp options every board's wizard finish sets alike.
    template <class Options>
    void SetWizardLampOptions(Options& o) const {
        o.CoinDelay = 130000;
        o.MinDimLevel = 63;
        o.GlowTime = facts_.Wizard.GlowTime;
        o.FadeTime = facts_.Wizard.FadeTime;
    }
    // Where a Build puts its board; the program ROM calls go through here.
    void SetMachine(std::unique_ptr<boards::ProgramBoard> board) { machine_ = std::move(board); }

    Emulator& emu_;

  private:
    class ResetFrames;

    struct PendingRAM {
        std::filesystem::path folder;
        int32_t profile = 0;
    };

    const boards::PlatformFacts& facts_;
    RAMTiming ramTiming_;
    cpu6809::RamBoard ram_;
    std::unique_ptr<boards::ProgramBoard> machine_;
    std::unique_ptr<ResetFrames> frames_;
    std::unique_ptr<boards::BoardSound> ownSound_;
    boards::BoardSound* sound_ = nullptr;
    std::optional<PendingRAM> pendingRAM_;
};

// What every kit of a board with an option record says alike: its board as
// its own class, the record the layout, the window and the board share, a
// typed "NAME=VALUE" set through the record's table, the record's frame
// rate, and the wizard's lamp options. `Base` is the family's shared kit
// where the board has a sibling. A kit adds only what its board does
// otherwise.
template <class BoardT, class OptionsT, class Base = BoardKit>
class TypedKit : public Base {
  public:
    using Base::Base;

    BoardT& Board() { return static_cast<BoardT&>(this->Machine()); }
    const BoardT& Board() const { return static_cast<const BoardT&>(this->Machine()); }

    // The settings the layout, the window and the board share; the board
    // holds them by reference across its rebuilds.
    OptionsT Options;

    machine::OptionTextError SetOption(std::string_view text) override {
        return machine::SetOptionText(Options, text);
    }
    int32_t FrameRateSetting() const override { return Options.FPSDefault; }
    void ApplyWizardOptions() override { this->SetWizardLampOptions(Options); }
};

}  // namespace orvex::emulator

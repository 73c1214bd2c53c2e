/*
 * Carries the program's requests to whichever board the kit holds, and does the work that is the
 * same for every board. The board must be in place before these calls, since they use it
 * unchecked. ROMs and RAM are loaded before the reset, because some kits only note the RAM file
 * and read it once the reset is done. Resets come back through a wrapped frame sink, so the kit
 * hears of those it did not start itself.
 */
#include "emulator/board_kit.h"

#include "boards/common/slice_loop.h"
#include "boards/dotmatrix/dotmatrix_board.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

// The program's frame sink, told besides of each reset of the kit's board,
// so that the window's "Auto" box follows the speed every reset chooses
// (the debugger's, the hardware window's and the watchdog's alike).
class BoardKit::ResetFrames final : public boards::FrameSink {
  public:
    ResetFrames(BoardKit& kit, boards::FrameSink& next) : kit_(kit), next_(next) {}
    void Render() override { next_.Render(); }
    // The kit goes first, so its window already agrees with the reset when the program's own sink
    // is told.
    void AfterReset() override {
        kit_.AfterReset();
        next_.AfterReset();
    }

  private:
    BoardKit& kit_;
    boards::FrameSink& next_;
};

BoardKit::BoardKit(Emulator& emu, const boards::PlatformFacts& facts, RAMTiming timing,
                   cpu6809::RamBoard ram)
    : emu_(emu), facts_(facts), ramTiming_(timing), ram_(ram) {}

// Defined here because destroying the unique_ptr to ResetFrames needs the complete class, which
// only this file has.
BoardKit::~BoardKit() = default;

boards::FrameSink& BoardKit::Frames(const BoardServiceSet& services) {
    // The board receives a plain reference, so the kit keeps the wrapper alive; the sink inside it
    // belongs to the caller.
    frames_ = std::make_unique<ResetFrames>(*this, services.Frames);
    return *frames_;
}

void BoardKit::LoadROMs(const ProgramRoms& roms) {
    // LoadROMs takes no arguments, so the folder and names must be set before it runs.
    machine_->SetRomFolder(roms.Folder);
    machine_->SetProgramRomNames(roms.Names);
    // A failed load is in the status log already; the board keeps the image
    // it had and is reset and run over it, a cleared one starting at 0000.
    lastLoadBuilt_ = machine_->LoadROMs();
}

void BoardKit::LoadRAM(const std::filesystem::path& folder, int32_t profile) {
    switch (ramTiming_) {
        case RAMTiming::None: return;
        case RAMTiming::AtOnce:
            cpu6809::LoadRAMImage(ram_, folder, profile, emu_.Memory(), emu_.Errors);
            return;
        // Only the request is kept; a second load before the reset replaces the first.
        case RAMTiming::AfterReset: pendingRAM_ = PendingRAM{folder, profile}; return;
    }
}

RAMFile BoardKit::SaveRAM(const std::filesystem::path& folder, int32_t profile) {
    if (ramTiming_ == RAMTiming::None) return {};
    return {cpu6809::RAMFilePath(folder, profile),
            cpu6809::RAMImageFileBytes(ram_, folder, profile, emu_.Memory())};
}

void BoardKit::Reset() {
    machine_->Reset();
    if (!pendingRAM_) return;
    // Copied out before the request is cleared, as clearing destroys it. The image is thus loaded
    // once, and a later reset does not bring it back.
    const PendingRAM ram = *pendingRAM_;
    pendingRAM_.reset();
    cpu6809::LoadRAMImage(ram_, ram.folder, ram.profile, emu_.Memory(), emu_.Errors);
}

void BoardKit::Run() {
    machine_->Start();
}

bool BoardKit::HoldTestSwitch(bool second) {
    const boards::TestSwitch& test = second ? facts_.Test2 : facts_.Test;
    if (test.Switch < 0) return false;
    emu_.Switches.At(test.Switch, emu_.CurrentProfile).State = 1;
    machine_->HoldTestSwitch(test.Switch, test.Hold);
    return true;
}

int32_t BoardKit::LockedAddress(const debugger::DebuggerState& s,
                                const std::array<int32_t, 6>& choices) {
    // The range is tested before the cast, since a negative choice would become a huge index.
    if (s.LockMemViewToPC == 0 || s.LockToSelect < 0 || s.LockToSelect >= 6) return -1;
    return choices[static_cast<size_t>(s.LockToSelect)];
}

float BoardKit::ShownSpeed(bool fullScreen) const {
    if (fullScreen && facts_.FullScreenMHz > 0.0f) return facts_.FullScreenMHz;
    return machine_->Speed().ShownSpeed;
}

void BoardKit::ViewerDisplays(ViewerPicture& picture) const {
    const boards::ViewerDisplayKinds& kinds = facts_.Viewer;
    picture = ViewerPicture{};
    picture.Kinds = kinds;
    if (kinds.Alpha) {
        picture.AlphaText = machine_->DisplayText();
        picture.AlphaBrightness = emu_.Layout.Alphas[0].AlphaBrightness;
    }
    if (kinds.Segments) {
        // Cells run digit by digit, eight to each: cell 19 is segment 3 of display 2, and the 128
        // cells cover displays 0 to 15.
        for (size_t cell = 0; cell < picture.SegmentLevels.size(); ++cell)
            picture.SegmentLevels[cell] = emu_.Layout.Segs7[cell / 8].Segs7SegLevel[cell % 8];
    }
    if (kinds.DotMatrix) {
        const auto& dots = emu_.DotMatrix().Dots().DotMatrixDots;
        for (size_t i = 0; i < dots.size(); ++i) picture.Dots[i] = dots[i] != 0 ? 1 : 0;
    }
    if (kinds.MuxCounters) {
        for (size_t column = 0; column < picture.MuxCounters.size(); ++column)
            picture.MuxCounters[column] = emu_.Strobe.StrobeOnTime[column];
    }
}

// The wall time of the speed window the boards' ladders measure.
constexpr std::chrono::milliseconds kSpeedWindow{20};

std::chrono::nanoseconds BoardKit::FramePeriod() const {
    using std::chrono::nanoseconds;
    constexpr int64_t kNanoseconds = 1000000000;
    if (emu_.Run.AutoSpeed) return kSpeedWindow;
    const int32_t set = boards::FixedFrameLength(facts_.CyclesPerSecond, FrameRateSetting());
    // The board's own frame length wins once it is above 0; until then the length worked out from
    // the set rate stands in.
    const int32_t length = emu_.Run.CyclesPerFrame > 0 ? emu_.Run.CyclesPerFrame : set;
    // Multiplying in 64 bits before dividing keeps the fraction and avoids overflow. A frame of
    // 40000 cycles at 2000000 cycles a second, one frame to a slice, gives 20000000 ns, or 20 ms.
    return nanoseconds(int64_t{length} * facts_.FramesPerSlice * kNanoseconds /
                       facts_.CyclesPerSecond);
}

}  // namespace orvex::emulator

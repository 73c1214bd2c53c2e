/*
 * Holds what the Scorpion boards share outside their processors: loading the program image,
 * starting and pacing the loop, inserting coins and filling the debug view. LoadScorpROM prepares
 * the byte and word images that the bus reads. StartLoop then opens the speed window,
 * CloseSpeedWindow adjusts the frame length each time it closes, and FrameWork updates the
 * peripherals and serves requests at a frame's end. The loop's counters, latches and requests live
 * in loop_, which these methods share with the run loop in the class.
 */
#include "boards/scorpion/scorpion_board_base.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "boards/common/access_watches.h"
#include "boards/common/rom_files.h"
#include "chips/descrambler/rom_descrambler.h"
#include "core/common/helpers.h"
#include "cpu6809/reset.h"

namespace orvex::scorpion {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

// Each switch's state shifted to its bit, as the column's byte.
int32_t ScorpSwitchColumn(const machine::SwitchMatrix& switches, int32_t profile, int32_t column) {
    int32_t value = 0;
    // Column 2, bit 3 is switch 2 * 8 + 3 = 19. The states are combined by OR, so each must be 0
    // or 1 to stay within its own bit.
    for (int32_t n = 0; n < 8; ++n) value |= switches.At(column * 8 + n, profile).State << n;
    return value & 0xFF;
}

}  // namespace

// Members are built in the order the class declares them, which this list relies on: columns_
// reads m_, reels_ keeps a span over reelStates_, and decoder_ takes dataPort_ and capture_. The
// span and the captured this also tie the object to its address.
ScorpBoardBase::ScorpBoardBase(ScorpMachine machine, ScorpServices services, ScorpSettings settings,
                               std::string_view boardName)
    : m_(machine),
      s_(services),
      settings_(settings),
      boardName_(boardName),
      columns_(m_.Switches, m_.CurrentProfile, ScorpSwitchColumn),
      reels_(std::span<chips::ReelDriveState, 6>(reelStates_), s_.Random, s_.Boxes),
      decoder_(dataPort_, capture_, s_.Online, m_.Errors) {
    reels_.SetStopMachine([this] { Stop(); });
}

std::vector<boards::NamedValue> ScorpRegisters(const cpu6809::M6809Registers& r) {
    return {{"A", r.A},
            {"B", r.B},
            {"DP", r.dp},
            {"X", r.X},
            {"Y", r.Y},
            {"U", r.U},
            {"S", r.S},
            {"PC", r.pc},
            {"CC", r.ComposeCC()},
            {"E", r.E},
            {"F", r.F},
            {"H", r.H},
            {"I", r.I},
            {"N", r.N},
            {"Z", r.Z},
            {"V", r.V},
            {"C", r.C},
            {"TotalCycles", r.TotalCycles},
            {"InstrCycles", r.InstrCycles}};
}

int32_t ScorpAutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    // The target is 20 ms at kScorpCyclesPerSecond: 2,000,000 * 0.02 = 40,000 cycles.
    return boards::AutoSpeedStep(cyclesPerFrame, d, 40000);
}

// A position's text is the character whose pattern it shows: a space when
// blanked or dark, '?' for a pattern no character has (a user-defined one).
std::string ScorpAlphaLine(const chips::ScorpAlphaState& state, bool reversed) {
    std::string text;
    for (int32_t i = 0; i < chips::kScorpAlphaPositions; ++i) {
        const int32_t pos = reversed ? i : chips::kScorpAlphaPositions - 1 - i;
        const auto p = static_cast<size_t>(pos);
        const int32_t pattern = state.DisplayChar[p];
        if (state.BlankChar[p] != 0 || pattern == 0) {
            text += ' ';
        } else {
            char shown = '?';
            // The search runs from pattern back to code and stops at the first match, so codes
            // that share a pattern show as the lowest of them. A code whose text is longer than
            // one character shows as '#'.
            for (int32_t code = 0; code < 64; ++code) {
                if (chips::AlphaCharToSegments(code) != pattern) continue;
                const char* t = chips::AlphaText(code);
                shown = t[1] == '\0' ? t[0] : '#';
                break;
            }
            text += shown;
        }
        // The mark follows its character as a character of its own, so the text can be longer than
        // the number of positions.
        if (state.DotChar[p] == 1) text += ',';
        if (state.DotChar[p] == 2) text += '.';
    }
    return text;
}

std::string ScorpBoardBase::AlphaText() const {
    return ScorpAlphaLine(m_.Alpha.State, m_.Layout.Alphas[0].AlphaReverse != 0);
}

bool ScorpBoardBase::InsertCoin(int32_t bit, int32_t delay) {
    // A coin holds the input for its delay, then RunCoinMechs keeps the board busy through a
    // lockout of 500,000 cycles. With the fresh delay of 200,000 that makes about 700,000 cycles,
    // or 0.35 s at 2 MHz, before another coin is taken. The delay must be above 0, since
    // RunCoinMechs clears CoinInput as it runs out.
    if (loop_.CoinBusy) return false;
    loop_.CoinBusy = 1;
    loop_.CoinInput = bit & 0xFF;
    loop_.CoinDelay = delay;
    return true;
}

bool ScorpBoardBase::LoadScorpROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading " + boardName_ + " ROM"), 0);
    if (romNames_[0].empty()) return false;
    const int32_t highest = boards::LastRomSlot(romNames_);
    try {
        // A failed load keeps the previous image, which the board still runs.
        if (!boards::ReadProgramImageInto(romFolder_, romNames_, highest, core::kROMSpaceSize,
                                          boardName_ == "Scorp1" ? "Scorpion 1" : "Scorpion 2", log,
                                          romSizeKB_, boards::RomFileLines::Plain, romImage_))
            return false;
        const std::vector<uint8_t>& image = romImage_.Bytes;
        core::MemoryImages& mem = m_.Memory;
        const size_t t = image.size();
        const bool skip = settings_.MDM != 0;
        // Only the bytes the image leaves are cleared: the whole array is
        // megabytes, and Build6809ROMSpace16 below writes every word.
        const size_t at = t < 0x10000 && skip ? 0x10000 - t : 0;
        std::fill_n(mem.ROMSpace.begin(), at, uint8_t{0});
        std::fill(mem.ROMSpace.begin() + static_cast<ptrdiff_t>(at + t), mem.ROMSpace.end(),
                  uint8_t{0});
        log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
        log.OutMSG(StatusLine(Level::Config, boards::KilobyteText(t) + "KB ROM Detected"), 0);
        std::copy(image.begin(), image.end(), mem.ROMSpace.begin() + static_cast<ptrdiff_t>(at));
        if (skip) {
            log.OutMSG(StatusLine(Level::Skipped, "ROM Descramble Skipped"), 0);
        } else {
            // Works in place on the copied image, so it must follow the copy; t - 1 is the index
            // of the image's last byte.
            chips::DescrambleROM(std::span<uint8_t>(mem.ROMSpace), static_cast<int64_t>(t) - 1,
                                 log);
            log.OutMSG(StatusLine(Level::Descrambled, "ROM Descramble Complete"), 0);
        }
        log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
        // Must come after the descrambling. The bus reads words in the fixed ROM from this view
        // and single bytes from ROMSpace, and the two would disagree if the bytes changed later.
        cpu6809::Build6809ROMSpace16(mem);
        log.OutMSG(StatusLine(Level::Success, "ROMSpace16 Loaded"), 0);
        log.OutMSG(StatusLine(Level::Success, "ROM " + romImage_.LastPath.string() + " Loaded Ok"),
                   0);
    } catch (...) {
        m_.Errors.LogCurrentException("Load" + boardName_ + "ROM");
        // The image may be part written: no program is known whole.
        programLoaded_ = false;
        return false;
    }
    programLoaded_ = true;
    return true;
}

void ScorpBoardBase::InstructionDebug(const cpu6809::M6809Registers& r) {
    // Peek is used in place of a bus read so that tracing cannot disturb a device or trip a watch.
    boards::RecordTrace(r, Peek(static_cast<uint16_t>(r.pc & 0xFFFF)), m_.Debug);
}

void ScorpBoardBase::CheckRegisters(const cpu6809::M6809Registers& r) {
    boards::CheckRegisters(r, boardName_ + "CPU", m_.Debug, m_.Log);
}

void ScorpBoardBase::ReadHooks(int32_t address, int32_t value) {
    boards::WatchRead(m_.Debug, m_.Log, {Regs().pc, Regs().TotalCycles, address, value});
}

void ScorpBoardBase::WriteHooks(int32_t address, int32_t value) {
    boards::WatchWrite(m_.Debug, m_.Log, {Regs().pc, Regs().TotalCycles, address, value});
}

void ScorpBoardBase::WriteToROM(int32_t address) {
    // Only reports the write; the ROM image is left as it is.
    m_.Log.OutMSG(StatusLine(Level::WarningBang, "Write To ROM. ADDR:" + core::DoDecHex16(address) +
                                                     "  PC:" + core::DoDecHex16(Regs().pc)),
                  1);
}

void ScorpBoardBase::PostLoad() {
    window_.Restart(s_.Clock);
    // The flag described the reels before the load. Left true, RunReels would skip restored reels
    // that are still moving, and a quiet run could be planned over them.
    reelsSettled_ = false;
    SyncReelsToLayout();
}

void ScorpBoardBase::DisplayDebug() {
    try {
        ScorpHardwareView& v = debugView_;
        ++v.Refreshes;
        // The LED rows are set before the board's refresh, which returns false and ends the method
        // while debugging is disabled.
        v.MeterLEDs = loop_.MeterLatch & 0xFF;
        v.TriacLEDs = loop_.PayoutLatch & 0xFF;
        if (!RefreshBoardDebug(v)) return;
        for (size_t i = 0; i < reelStates_.size(); ++i) {
            const chips::ReelDriveState& reel = reelStates_[i];
            v.ReelData[i] = reel.ReelCoilPattern & 0x0F;
            // The view has coil data for six reels but the other fields for four, so reels 4 and 5
            // stop here.
            if (i >= v.ReelCycles.size()) continue;
            v.ReelCycles[i] = reel.ReelSinceStep;
            v.ReelDir[i] = reel.ReelDirection;
            v.ReelSpeed[i] = reel.ReelSpeedCount;
            v.ReelInertia[i] = m_.Layout.Reels[i].ReelInertia;
            v.ReelStopped[i] = reel.ReelStopped;
        }
        v.Alpha = m_.Alpha.State;
    } catch (...) {
        m_.Errors.LogCurrentException(boardName_ + "DisplayDebug");
    }
}

void ScorpBoardBase::StartLoop(int32_t totalCycles) {
    m_.Run.CyclesPerFrame = kScorpStartCyclesPerFrame;
    m_.Running.Start();
    inLoop_ = true;
    boards::ReportStart(m_.Log, m_.Run, "m6809", boardName_);
    window_.Restart(s_.Clock);
    // The window's clock and its cycle start are set together, so the first window does not count
    // cycles run before the loop began.
    loop_.SpeedWindowStartCycles = totalCycles;
}

bool ScorpBoardBase::CloseSpeedWindow(int32_t totalCycles, bool fixedShownSpeed) {
    // Nothing changes until the window has run its time. A quiet run relies on the result: true
    // makes the current pass its last, because the frame length it was planned with may no longer
    // hold.
    if (!window_.Close(s_.Clock)) return false;
    loop_.SpeedWindowEndCycles = totalCycles;
    // A total that wrapped inside the window gives a negative count, which
    // the ladder takes as a slow window.
    const int32_t d = totalCycles - loop_.SpeedWindowStartCycles;
    // The next window starts at the cycle where this one ended, so no cycles are lost between
    // them. From 1,000,000 to 1,040,000, d is 40,000, the full speed the ladder aims for.
    loop_.SpeedWindowStartCycles = totalCycles;
    boards::SetFrameLength(m_.Run, settings_.FPSDefault, kScorpCyclesPerSecond, d,
                           ScorpAutoSpeedStep);
    loop_.ShownSpeed =
        fixedShownSpeed ? 2.0f : static_cast<float>(d) / boards::SpeedWindow::kWindowCycles;
    return true;
}

void ScorpBoardBase::StopPass() {
    // The peripheral update is passed as a callable, so LeaveLoop decides when it runs.
    boards::LeaveLoop(
        inLoop_, loop_.FrameCycles, [this] { UpdatePeripherals(); }, m_.Log, "m6809");
}

void ScorpBoardBase::FrameWork() {
    // The update goes first, so a state saved by the requests below already holds this frame's
    // peripheral work.
    UpdatePeripherals();
    if (boards::ServeFrameRequests(loop_.SaveStateRequest, loop_.GameEndRequest, saveState_))
        Stop();
}

}  // namespace orvex::scorpion

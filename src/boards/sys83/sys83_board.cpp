#include "boards/sys83/sys83_board.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "boards/mpu3sys83/auto_speed.h"
#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "boards/reel_layout_sync.h"
#include "core/common/helpers.h"
#include "cpu6800/opcode_tables.h"
#include "debugger/disasm/disassembler_6800.h"

namespace orvex::sys83 {

using core::StatusLine;

namespace {

constexpr int32_t kAlphaReadySwitch = 34;
// The switches Test and Test2 press. Their countdown opens both: a press
// of one within the other's hold shares its countdown, and a saved state
// holds the countdown but not which switch began it.
constexpr std::array<int32_t, 2> kTestSwitches = {25, 26};
// SWI's 12 cycles, with room to spare.
constexpr int32_t kLongestInstruction = 16;

}  // namespace

SYS83Board::SYS83Board(SYS83Machine machine, SYS83Services services)
    : m_(machine),
      s_(services),
      cpu_(bus_, cpu6800::CoreServices{m_.Log, m_.Debug}),
      ptm_(m_.Log),
      selectors_(*this),
      reels_(std::span<chips::ReelDriveState, 6>(reelStates_), s_.Random, s_.Boxes),
      decoder_(dataPort_, capture_, s_.Online, m_.Errors) {
    reels_.SetStopMachine([this] { m_.Running.Stop(); });
}

int32_t SYS83Board::SwitchState(int32_t sw) const {
    const machine::SwitchRecord* rec = m_.Switches.Find(sw, m_.CurrentProfile);
    return rec != nullptr ? rec->State : 0;
}

void SYS83Board::SetSwitchState(int32_t sw, int32_t state) {
    if (machine::SwitchRecord* rec = m_.Switches.Find(sw, m_.CurrentProfile)) rec->State = state;
}

int32_t SYS83Board::ReelOpto(int32_t reel) const {
    return reel >= 0 && reel < 6 ? reelStates_[static_cast<size_t>(reel)].ReelOpto : 0;
}

bool SYS83Board::Start() {
    m_.Run.CyclesPerFrame = kSYS83StartCyclesPerFrame;
    m_.Running.Start();
    inLoop_ = true;
    boards::ReportStart(m_.Log, m_.Run, "m6800", "SYS83");
    window_.Restart(s_.Clock);
    loop_.CycleMark = cpu_.regs.TotalCycles;
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    return true;
}

void SYS83Board::SingleStep() {
    m_.Run.SingleStep = 1;
    if (!Start()) m_.Run.SingleStep = 0;
}

boards::SliceEnd SYS83Board::RunSlice() {
    watchAccesses_ = mpu3sys83::WatchesAccesses(m_.Debug);
    quietCycles_ = 0;
    return boards::RunPasses([this] { return m_.Running.Running(); }, [this] { return Pass(); },
                             [this] { StopPass(); },
                             [this] {
                                 m_.Errors.LogCurrentException("RunySys83");
                                 m_.Running.Stop();
                                 m_.Run.SingleStep = 0;
                             });
}

void SYS83Board::StopPass() {
    boards::LeaveLoop(
        inLoop_, loop_.FrameCycles, [this] { UpdateSYS83Peripherals(); }, m_.Log, "m6800");
}

// One instruction and everything the board clocks by its cycles. The
// first half of a pass (the second, the sound chip's refill, the clock
// window) takes the previous instruction's cycles, the second half the
// instruction's own.
SYS83Board::PassEnd SYS83Board::Pass() {
    cpu6800::M6800Registers& r = cpu_.regs;
    SYS83LoopCounters& loop = loop_;
    if (quietCycles_ > 0) {
        QuietRun();
    } else {
        FirstHalf();
        cpu_.Execute6800();
    }
    if (r.InstrCycles == 0) {
        m_.Log.OutMSG("CORE ERR\tZERO Cycles detected" + core::DoDecHex16(r.PC), 1);
    }
    if ((m_.Debug.MainDebugState.STrace | m_.Debug.MainDebugState.CoreErrors) != 0) [[unlikely]]
        RecordAfterStep();
    const int32_t ic = r.InstrCycles;
    ptm_.ClockSYS83PTM(ic);
    acia_.RunACIA(ic);
    loop.NMICycles += ic;
    if (loop.NMICycles >= kSYS83NMIPeriod) {
        loop.NMICycles -= kSYS83NMIPeriod;
        irq_.NmiPending = 1;
    }
    m1sys85::StepLampMux(mux_, ic, m_.Strobe, lampTimes_);
    CheckInterrupts();
    if (latches_.Switch34Hold > 0) {
        SetSwitchState(kAlphaReadySwitch, 0);
        if (--latches_.Switch34Hold == 0) SetSwitchState(kAlphaReadySwitch, 1);
    }
    reels_.RunStarpointReel(ic);
    if (++loop.PassCount >= kSYS83PassTick) {
        loop.PassCount -= kSYS83PassTick;
        RunMeters();
        if (latches_.TestSwitchHold > 0 && --latches_.TestSwitchHold == 0)
            for (const int32_t test : kTestSwitches) SetSwitchState(test, 0);
    }
    RunCoinMechs(ic);
    PassEnd end = PassEnd::Continue;
    loop.FrameCycles += ic;
    if (loop.FrameCycles >= m_.Run.CyclesPerFrame) {
        loop.FrameCycles = 0;
        end = FrameWork();
    }
    if (m_.Run.SingleStep) {
        return boards::EndStep([this] { m_.Running.Stop(); }, m_.Run, inLoop_, loop.FrameCycles,
                               [this] { UpdateSYS83Peripherals(); });
    }
    if (end == PassEnd::Continue) PlanQuietRun();
    return end;
}

void SYS83Board::FirstHalf() {
    SYS83LoopCounters& loop = loop_;
    const int32_t cycles = cpu_.regs.InstrCycles;
    boards::CountSecond(loop.SpeedCycles, loop.FrameCount, loop.FramesPerEmuSecond,
                        kSYS83CyclesPerSecond, cycles);
    loop.PSGCycles += cycles;
    if (loop.PSGCycles > kSYS83PSGPeriod) {
        loop.PSGCycles -= kSYS83PSGPeriod;
        s_.PSG.AYUpdate(ay_, boards::kPSGQueueTarget);
    }
    if (window_.Due()) Pacing();
}

// Quiet runs: while no part of the second half can reach a deadline, an
// instruction that touches no device's timing only counts its cycles and
// its pass; the first one that does not is the pass's own. The first
// halves are owed the same way, but a first half that reaches one of its
// events (a refill, a second, a clock reading) is done in its place, so
// those events never end a run. What the owed halves would have done is
// handed over in one go (FlushQuietRun) before the pass goes on, and
// before any device access that depends on it. The eager pass stays the
// reference.
//
// The loop counts the run's cycles and passes in registers and makes one
// test after an instruction: whatever ends a run from inside an
// instruction (a device access that needs the time, a halt) drops the
// run's limit to 0, so that test sees it too. A first half takes the
// previous instruction's cycles, so the owed first halves stand one
// instruction ahead of the owed second halves; both are counted from marks
// on the processor's total, which an access inside an instruction sees as
// it stood before that instruction.
void SYS83Board::QuietRun() {
    // An interrupt that stands masked is taken as soon as I clears: only
    // then is every instruction asked about the mask.
    if (quietIrqHeld_)
        QuietLoop<true>();
    else
        QuietLoop<false>();
}

template <bool kWatchMask>
void SYS83Board::QuietLoop() {
    cpu6800::M6800Registers& r = cpu_.regs;
    const int32_t quietPasses = quietPasses_;
    inQuietRun_ = true;
    runStart_ = r.TotalCycles;
    runPasses_ = 0;
    firstStart_ = r.TotalCycles - r.InstrCycles;
    firstMark_ = 0;
    int32_t run = 0;     // cycles of the owed second halves
    int32_t passes = 0;  // owed passes
    // Where the owed first halves reach an event, in the run's cycles and
    // passes: the first half before the next pass holds the cycles of the
    // last instruction run.
    int32_t firstDue = 0, firstPassDue = 0;
    const auto planFirst = [&](int32_t firstRun, int32_t mark) {
        PlanFirstHalves();
        firstDue = firstRun + firstQuietCycles_;
        firstPassDue = std::min(quietPasses, mark + firstQuietPasses_ - 1);
    };
    const auto firstHalfInPlace = [&] {
        FlushFirstHalves(r.TotalCycles - r.InstrCycles - firstStart_, passes - firstMark_);
        FirstHalf();
        firstStart_ = r.TotalCycles;
        firstMark_ = passes + 1;
        planFirst(run, firstMark_);
        // The clock window may have moved the frame's end.
        quietCycles_ = std::min(quietCycles_, m_.Run.CyclesPerFrame - loop_.FrameCycles);
    };
    planFirst(-r.InstrCycles, 0);
    if (0 >= firstDue || 0 >= firstPassDue) firstHalfInPlace();
    for (;;) {
        // No run is planned while a break is set.
        cpu_.ExecuteQuiet(SYS83Read8(r.PC));
        const int32_t ic = r.InstrCycles;
        if constexpr (kWatchMask) {
            if (r.IFlag == 0) break;
        }
        const int32_t nextRun = run + ic;
        const int32_t nextPasses = passes + 1;
        const bool due = (ic <= 0) | (nextRun >= quietCycles_) | (nextRun >= firstDue) |
                         (nextPasses >= firstPassDue);
        if (due && (ic <= 0 || nextRun >= quietCycles_ || nextPasses >= quietPasses)) [[unlikely]]
            break;
        run = nextRun;
        runPasses_ = passes = nextPasses;
        if (due) [[unlikely]]
            firstHalfInPlace();
    }
    quietCycles_ = 0;
    inQuietRun_ = false;
    FlushQuietRun(r.TotalCycles - r.InstrCycles);
}

// How far the first halves can be owed: no refill, second or clock reading
// inside them.
void SYS83Board::PlanFirstHalves() {
    const SYS83LoopCounters& loop = loop_;
    firstQuietCycles_ =
        std::min(kSYS83PSGPeriod + 1 - loop.PSGCycles, kSYS83CyclesPerSecond - loop.SpeedCycles);
    firstQuietPasses_ = window_.countdown;
}

void SYS83Board::FlushFirstHalves(int32_t cycles, int32_t passes) {
    loop_.SpeedCycles += cycles;
    loop_.PSGCycles += cycles;
    window_.countdown -= passes;
}

// What every owed pass would have done, done once for their total (the
// processor's total before the first pass not owed): no deadline fell
// inside them and no interrupt was taken.
void SYS83Board::FlushQuietRun(int32_t total) {
    FlushFirstHalves(total - firstStart_, runPasses_ + 1 - firstMark_);
    const int32_t cycles = total - runStart_;
    const int32_t passes = runPasses_;
    firstStart_ = runStart_ = total;
    firstMark_ = 1;
    runPasses_ = 0;
    if (passes == 0) return;
    SYS83LoopCounters& loop = loop_;
    ptm_.ClockSYS83PTM(cycles);
    acia_.RunACIA(cycles);
    loop.NMICycles += cycles;
    m1sys85::StepLampMux(mux_, cycles, m_.Strobe, lampTimes_);
    if (quietPTMIrq_) m_.Run.IrqSource = 3;
    reels_.RunStarpointReel(cycles);
    loop.PassCount += passes;
    if (loop.CoinDelay > 0) {
        loop.CoinDelay -= cycles;
        loop.CoinLockout = kSYS83CoinLockout;
    } else if (loop.CoinLockout > 0) {
        loop.CoinLockout -= cycles;
    } else {
        loop.CoinInProgress = 0;
    }
    loop.FrameCycles += cycles;
}

// Every part of the second half asked how far it can go before something
// happens: a time-out, the NMI, a lamp strobe, a reel, a coin, the frame or
// the slow tick. Nothing is planned while the alpha-ready hold counts, an
// NMI is to be taken, or the board is single-stepped, watched, traced,
// checked at breakpoints or eager.
void SYS83Board::PlanQuietRun() {
    quietCycles_ = 0;
    const cpu6800::M6800Registers& r = cpu_.regs;
    const SYS83LoopCounters& loop = loop_;
    const debugger::DebuggerState& debug = m_.Debug.MainDebugState;
    if (eager_ || watchAccesses_ || m_.Run.SingleStep || irq_.NmiPending != 0 ||
        latches_.Switch34Hold > 0 || (debug.STrace | debug.CoreErrors) != 0 ||
        debug.AnyInstructionCheck())
        return;
    quietPTMIrq_ = (ptm_.PTMs[0].Status & 0x80) != 0;
    quietIrqHeld_ = quietPTMIrq_ || ACIAAsksForIRQ();
    if (quietIrqHeld_ && r.IFlag == 0) return;
    int64_t quiet = ptm_.QuietCycles();
    auto until = [&quiet](int64_t due) { quiet = std::min(quiet, due); };
    // The serial chip's countdowns end in an eager pass.
    for (const int32_t countdown : {acia_.State.TxCountdown, acia_.State.DelayCountdown})
        if (countdown > 0) until(countdown);
    until(int64_t{kSYS83NMIPeriod} - loop.NMICycles);
    until(int64_t{mux_.StrobePeriod} - mux_.StrobeCount);
    until(reels_.StarpointQuietCycles());
    if (loop.CoinDelay > 0) {
        until(loop.CoinDelay);
    } else if (loop.CoinLockout > 0) {
        until(loop.CoinLockout);
    }
    until(int64_t{m_.Run.CyclesPerFrame} - loop.FrameCycles);
    // The run ends short of the total's wrap: no instruction takes more
    // than kLongestInstruction cycles.
    until(int64_t{cpu6800::kTotalCyclesLimit} - r.TotalCycles - kLongestInstruction);
    const int32_t passes = kSYS83PassTick - loop.PassCount;
    if (quiet <= 1 || passes <= 1) return;
    quietCycles_ = static_cast<int32_t>(std::min<int64_t>(quiet, 1 << 30));
    quietPasses_ = passes;
}

// The 20 ms wall-time window and the automatic speed: the target is 20,000
// cycles per window, the board's 1 MHz. The ladder is the MPU3's.
void SYS83Board::Pacing() {
    if (!window_.Close(s_.Clock)) return;
    const int32_t total = cpu_.regs.TotalCycles;
    const int32_t d = total - loop_.CycleMark;
    loop_.CycleMark = total;
    boards::SetFrameLength(m_.Run, m_.Options.FPSDefault, kSYS83CyclesPerSecond, d,
                           mpu3sys83::SixEightAutoSpeedStep);
    loop_.ShownSpeed = static_cast<float>(d) / boards::SpeedWindow::kWindowCycles;
}

SYS83Board::PassEnd SYS83Board::FrameWork() {
    UpdateSYS83Peripherals();
    if (boards::ServeFrameRequests(loop_.SaveStateRequest, loop_.EndOnlineGameRequest, saveState_))
        m_.Running.Stop();
    return PassEnd::EventPump;
}

// The serial chip's and the PTM's interrupt flags are levels: they ask
// again every pass until the program clears them. The 10,000-cycle NMI is
// taken once per request. The serial chip leaves the IRQ's source as it
// was.
void SYS83Board::CheckInterrupts() {
    if (ACIAAsksForIRQ()) irq_.IrqPending = 1;
    if (ptm_.PTMs[0].Status & 0x80) {
        m_.Run.IrqSource = 3;
        irq_.IrqPending = 1;
    }
    irq_.Offer([this] { ServiceInterrupts(); });
}

void SYS83Board::ServiceInterrupts() {
    if (irq_.NmiLine) {
        cpu_.regs.WaiWait = 0;
        DoNMI();
    }
    if (irq_.IrqLine && cpu_.regs.IFlag == 0) DoIRQ();
}

void SYS83Board::DoNMI() {
    mpu3sys83::NMIEntryMessage(m_.Debug, m_.Log);
    ++nmiEntries_;
    cpu_.EnterInterrupt(cpu6800::Vector::NMI);
}

void SYS83Board::DoIRQ() {
    mpu3sys83::IRQEntryMessage(m_.Run.IrqSource, true, m_.Debug, m_.Log);
    ++irqEntries_;
    cpu_.EnterInterrupt(cpu6800::Vector::IRQ);
}

// The power-on state. All seventeen output latches start clear: the four
// the latch chips' own reset leaves would otherwise light the lamps of the
// previous run until the program rewrites them.
void SYS83Board::ResetSYS83() {
    const boards::ResetSteps step{m_.Errors, "ResetSYS83"};
    step([&] { m_.Running.Loop = 0; });
    step([&] { cpu6800::Init6800Tables(m_.OpTables, m_.Log); });
    step([&] { debugger::InitDisassemblyTables6800(m_.Debug.Tables); });
    step([&] {
        selectors_.Reset();
        latch4099_.I4099Latches.fill(0);
    });
    step([&] {
        std::fill_n(m_.Memory.RAMSpace.begin(), kSYS83RAMSize, uint8_t{0});
        // The vector comes from the ROM image's word view, not over the bus:
        // a reset shows in no watch or trace.
        cpu_.ResetRegisters(m_.Memory.ROMSpace16[cpu6800::Vector::Reset]);
        cpu_.regs.WaiWait = 0;
        latches_ = SYS83Latches{};
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6800 CPU Reset Ok"), 0);
    });
    step([&] { acia_.InitACIA(); });
    step([&] { ptm_.ResetPTMs(); });
    step([&] { InitPeripherals(); });
    step([&] { m_.Debug.INITDebug(); });
    step([&] {
        ay_.AY8912_init(chips::kAYOnSystem83);
        LoadDipSwitches();
    });
    step([&] {
        m_.Run.AutoSpeed = 1;
        m_.Options.AutoSpeed = 1;
    });
    // The interrupt requests and lines, the loop's counters (the NMI timer
    // among them), the speed meter, the coin timing and the data port are
    // left as they were: the run that follows picks them up.
    step([&] {
        quietCycles_ = 0;
        nmiEntries_ = irqEntries_ = 0;
    });
    step([&] { s_.Frames.AfterReset(); });
}

void SYS83Board::LoadDipSwitches() {
    uint16_t on = 0;
    for (int32_t i = 0; i < mpu3sys83::kSYS83DipCount; ++i) {
        const int32_t value = m_.Options.DIPs[static_cast<size_t>(i)];
        mpu3sys83::SetSYS83DipBit(m_.DipPorts, i, value);
        if (value != 0) on = static_cast<uint16_t>(on | (1u << i));
    }
    ay_.LoadSystem83Dips(on);
}

void SYS83Board::SyncReelsToLayout() {
    for (size_t i = 0; i < reelStates_.size(); ++i)
        boards::SyncReelWithLayout(reelStates_[i], m_.Layout.Reels[i]);
}

void SYS83Board::PostLoad() {
    quietCycles_ = 0;
    window_.Restart(s_.Clock);
    RebuildLampColumns();
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    SyncReelsToLayout();
}

std::vector<boards::NamedValue> SYS83Board::Registers() const {
    return RegisterList(0, false);
}

}  // namespace orvex::sys83

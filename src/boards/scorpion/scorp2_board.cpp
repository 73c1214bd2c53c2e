#include "boards/scorpion/scorp2_board.h"

#include <algorithm>

#include "boards/state_bytes.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::scorpion {

using core::StatusLine;

namespace {

constexpr int32_t kSliceCycles = 50;
constexpr int32_t kSoundTick = 10000;

}  // namespace

Scorp2Board::Scorp2Board(ScorpMachine machine, ScorpServices services, Scorp2Config& config)
    : ScorpBoardBase(machine, services, ScorpSettings::Of(config), "Scorp2"),
      config_(config),
      cpu_(bus_, cpu6809::CoreServices{m_.Log, m_.Debug}) {}

boards::SliceEnd Scorp2Board::RunSlice() {
    quietCycles_ = 0;
    return RunBoardSlice(*this);
}

// The two processors take turns of at least 50 cycles.
void Scorp2Board::AfterPass() {
    if (cpu_.regs.SliceCycles >= kSliceCycles) {
        cpu_.regs.SliceCycles -= kSliceCycles;
        if (dotMatrix_ != nullptr && dotMatrix_->Enabled()) dotMatrix_->RunTurn();
    }
}

Scorp2Board::PassEnd Scorp2Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    ScorpLoopCounters& loop = loop_;
    if (quietCycles_ > 0) {
        QuietRun();
        AfterStep(r);
    } else {
        boards::CountSecond(loop.FpsCycles, loop.FrameCount, loop.FramesPerEmuSecond,
                            kScorpCyclesPerSecond, r.InstrCycles);
        Pacing(r.TotalCycles, false);
        if (!cpu_.IsWaiting()) {
            cpu_.Execute6809();
            AfterStep(r);
            if ((m_.Debug.MainDebugState.STrace | m_.Debug.MainDebugState.CoreErrors) != 0)
                [[unlikely]]
                InstructionDebug(r);
        }
    }
    const int32_t ic = r.InstrCycles;
    CheckInterrupts();
    StepLampStrobe(ic);
    const int32_t soundType = soundType_;
    if (soundType == 2) s_.Sound.NecTick(ic);
    loop.SoundTickCycles += ic;
    if (loop.SoundTickCycles >= kSoundTick) {
        loop.SoundTickCycles -= kSoundTick;
        if (soundType == 1) {
            s_.Sound.RefillChannel(0);
            s_.Sound.RefillChannel(1);
        } else if (soundType == 2) {
            s_.Sound.RefillChannel(0);
        } else if (soundType == 4) {
            for (int32_t c = 0; c < 8; ++c) s_.Sound.RefillChannel(c);
        }
        s_.Sound.YMUpdate();
    }
    m_.Alpha.RunAlphaFlash(ic);
    RunReels(ic);
    RunCoinMechs(ic);
    PassEnd end = PassEnd::Continue;
    if (++loop.InstructionCount >= kScorpPassTick) {
        if (loop.Watchdog > 0 && --loop.Watchdog == 0) end = PassEnd::Watchdog;
        loop.InstructionCount -= kScorpPassTick;
        RunMeters();
        if (!reelsSettled_) CheckReelsSettled();
        if (loop.TestSwitchTimer > 0 && --loop.TestSwitchTimer == 0) columns_.SetSwitchState(13, 0);
    }
    loop.FrameCycles += ic;
    if (loop.FrameCycles >= m_.Run.CyclesPerFrame) {
        loop.FrameCycles -= m_.Run.CyclesPerFrame;
        FrameWork();
        if (end == PassEnd::Continue) end = PassEnd::EventPump;
    }
    if (m_.Run.SingleStep) {
        return boards::EndStep([this] { Stop(); }, m_.Run, inLoop_, loop.FrameCycles,
                               [this] { UpdatePeripherals(); });
    }
    if (end == PassEnd::Continue) PlanQuietRun();
    return end;
}

void Scorp2Board::AfterStep(const cpu6809::M6809Registers& r) {
    cpu_.regs.SliceCycles += r.InstrCycles;
    if (r.InstrCycles == 0)
        m_.Log.OutMSG(
            StatusLine("Scorp2 CORE ERR", "ZERO Cycles detected" + core::DoDecHex16(r.pc)), 1);
}

// Quiet runs: while no part of the board can reach a deadline, an
// instruction that leaves no interrupt to take and reaches no device whose
// state the passes clock only counts its pass; the first one that does not
// is the pass's own. What the owed passes would have done is handed over in
// one go (FlushQuietRun) before its pass goes on, and before an access to
// such a device. The eager pass stays the reference.
void Scorp2Board::QuietRun() {
    cpu6809::M6809Registers& r = cpu_.regs;
    // The first halves' owed cycles (the second and the speed window)
    // include the previous instruction's; the second halves' do not. Both
    // stay under the plan.
    runFirstCycles_ = r.InstrCycles;
    runStartCycles_ = r.TotalCycles;
    owedPasses_ = 0;
    inQuietRun_ = true;
    const int32_t cycleRoom = quietCycles_ - r.InstrCycles;
    const int32_t passRoom = quietPasses_ - 2;
    int32_t owed = 0;
    for (;;) {
        cpu_.Execute6809();
        const int32_t ic = r.InstrCycles;
        if (!inQuietRun_ || ic <= 0 || ic >= kSliceCycles || owed + ic >= cycleRoom ||
            owedPasses_ >= passRoom || cpu_.IsWaiting() || r.Running == 0 || InterruptDue(r))
            break;
        owed += ic;
        ++owedPasses_;
    }
    quietCycles_ = 0;
    if (inQuietRun_) FlushQuietRun(owed);
}

// The cycles of the owed instructions while one more is under way.
int32_t Scorp2Board::OwedCycles() const {
    int32_t owed = cpu_.regs.TotalCycles - runStartCycles_;
    if (owed < 0) owed += cpu6809::kTotalCyclesWrap;
    return owed;
}

// What every owed pass would have done, done once for their total: no
// deadline fell inside them and no interrupt was taken. A standing timer
// request kept its line high, as every pass would have left it.
void Scorp2Board::FlushQuietRun(int32_t cycles) {
    inQuietRun_ = false;
    ScorpLoopCounters& loop = loop_;
    loop.FpsCycles += runFirstCycles_ + cycles;
    window_.countdown -= owedPasses_ + 1;
    if (owedPasses_ == 0) return;
    cpu6809::M6809Registers& r = cpu_.regs;
    // Each pass adds under 50 and its turn takes 50 once it is reached:
    // the count stays below 50, as many turns as it reached. A fitted
    // dot-matrix board's turn is a deadline, so none falls here.
    r.SliceCycles = (r.SliceCycles + cycles) % kSliceCycles;
    irq_.TimerCycles += cycles;
    StepLampStrobe(cycles);
    loop.SoundTickCycles += cycles;
    m_.Alpha.RunAlphaFlash(cycles);
    RunCoinMechs(cycles);
    loop.InstructionCount += owedPasses_;
    loop.FrameCycles += cycles;
}

// Every part asked how far it can go before something happens: the speed
// second, the clock window, the timer, a lamp strobe, the sound tick, the
// display's flash, the coin, the slow tick, the frame and the dot-matrix
// board's turn. Nothing is planned while an interrupt is to be taken, a
// reel moves, the NEC chip is clocked, the processor waits, or the board is
// single-stepped, watched, traced or eager.
void Scorp2Board::PlanQuietRun() {
    quietCycles_ = 0;
    const cpu6809::M6809Registers& r = cpu_.regs;
    const ScorpLoopCounters& loop = loop_;
    const debugger::DebuggerState& debug = m_.Debug.MainDebugState;
    if (eager_ || accessHooks_ || m_.Run.SingleStep || cpu_.IsWaiting() || !reelsSettled_ ||
        soundType_ == 2 || (debug.STrace | debug.CoreErrors) != 0 || InterruptDue(r))
        return;
    // The turn after this pass leaves the count below 50; the owed passes
    // are summed on that.
    const int32_t slice =
        r.SliceCycles >= kSliceCycles ? r.SliceCycles - kSliceCycles : r.SliceCycles;
    if (slice < 0 || slice >= kSliceCycles) return;
    int64_t quiet = int64_t{kScorpCyclesPerSecond} - loop.FpsCycles;
    auto until = [&quiet](int64_t due) { quiet = std::min(quiet, due); };
    until(int64_t{kScorpTimerPeriod} - irq_.TimerCycles);
    until(int64_t{mux_.StrobePeriod} - mux_.StrobeCycles);
    until(int64_t{kSoundTick} - loop.SoundTickCycles);
    if (m_.Alpha.State.FlashRate != 0) until(m_.Alpha.State.FlashTimer);
    if (loop.CoinDelay > 0) {
        until(loop.CoinDelay);
    } else if (loop.CoinLockout > 0) {
        until(loop.CoinLockout);
    }
    until(int64_t{m_.Run.CyclesPerFrame} - loop.FrameCycles);
    if (dotMatrix_ != nullptr && dotMatrix_->Enabled()) until(kSliceCycles - slice);
    const int32_t passes = std::min(window_.countdown, kScorpPassTick - loop.InstructionCount);
    if (quiet <= r.InstrCycles || passes <= 1) return;
    quietCycles_ = static_cast<int32_t>(std::min<int64_t>(quiet, 1 << 30));
    quietPasses_ = passes;
}

// The timer asks every 2000 cycles; a meter write's FIRQ goes first and
// holds a timer request back to a later pass. The IRQ is level-held: it
// is taken at every pass with I clear until the program writes at
// 8000-FFFF.
void Scorp2Board::CheckInterrupts() {
    Scorp2InterruptState& q = irq_;
    q.TimerCycles += cpu_.regs.InstrCycles;
    if (q.TimerCycles >= kScorpTimerPeriod) {
        q.TimerCycles -= kScorpTimerPeriod;
        q.TimerIRQRequest = 1;
    }
    if (q.FIRQRequest) {
        q.FIRQLine = 1;
        ServiceInterrupts();
        q.FIRQRequest = 0;
        return;
    }
    if (q.TimerIRQRequest) {
        q.IRQLine = 1;
        ServiceInterrupts();
    }
}

void Scorp2Board::ServiceInterrupts() {
    Scorp2InterruptState& q = irq_;
    cpu6809::M6809Registers& r = cpu_.regs;
    if ((q.NMIPending | q.FIRQLine | q.IRQLine) == 0) return;
    r.SyncWait = 0;
    if (q.NMIPending) TakeInterrupt(cpu_, cpu6809::Interrupt::NMI);
    if (q.FIRQLine && r.F == 0) {
        TakeInterrupt(cpu_, cpu6809::Interrupt::FIRQ);
        q.FIRQLine = 0;
    }
    if (q.IRQLine && r.I == 0 && q.TimerIRQEnable != 0) TakeInterrupt(cpu_, cpu6809::Interrupt::IRQ);
}

// The power-on state. The ROM page, the timer count, the latches, the
// watchdog count and the alphanumeric controller are the program's and
// stay as they were.
void Scorp2Board::ResetScorp2() {
    const boards::ResetSteps step{m_.Errors, "ResetScorp2"};
    step([&] { s_.Sound.ClaimChannels(); });
    step([&] {
        cpu6809::InitTables(m_.OpTables, m_.Log);
        m_.Debug.Tables.Init6809();
    });
    step([&] {
        const int32_t type = s_.Sound.SoundSystemType();
        s_.Sound.SetRefillLevel(type >= 0 && type <= 2 ? 4000 : 8000);
    });
    step([&] { Stop(); });
    step([&] { s_.Sound.YmzReset(); });
    step([&] {
        cpu_.ResetRegisters(m_.Memory.ROMSpace16[0xFFFE]);
        cpu_.regs.TotalCycles = 0;
        cpu_.regs.InstrCycles = 0;
        cpu_.regs.SliceCycles = 0;
    });
    step([&] {
        irq_.FIRQRequest = irq_.TimerIRQRequest = irq_.IRQSpareB = 0;
        irq_.FIRQLine = irq_.IRQLine = irq_.NMIPending = irq_.TimerIRQEnable = 0;
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6809 Scorp2 CPUs Reset Ok"), 0);
    });
    step([&] { InitPeripherals(); });
    step([&] { m_.Debug.INITDebug(); });
    step([&] {
        m_.Run.AutoSpeed = 1;
        config_.AutoSpeed = 1;
    });
    step([&] { ResetLampCells(); });
    step([&] { s_.Sound.NecResetLine(); });
    step([&] {
        s_.Sound.YMInitialize(3579545, 64000);
        s_.Sound.YMReset();
    });
    step([&] { s_.Frames.AfterReset(); });
    DisplayDebug();
}

// The MUX box shows the lamp strobe: the Scorpion 2 keeps no other
// multiplex of its own.
bool Scorp2Board::RefreshBoardDebug(ScorpHardwareView& v) {
    if (!boards::RefreshProcessor(
            v, cpu_.regs, m_.Debug, [this](int32_t a) { return Scorp2ReadMemLookup(a); },
            [this](int32_t a) { return Scorp2WriteMemLookup(a); }))
        return false;
    v.ROMPage = latches_.Bank & 3;
    v.MuXVal = mux_.Strobe;
    v.Hz50Current = irq_.TimerCycles;
    return true;
}

}  // namespace orvex::scorpion

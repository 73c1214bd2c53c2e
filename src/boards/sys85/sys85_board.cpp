#include "boards/sys85/sys85_board.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "boards/reel_layout_sync.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::sys85 {

using core::StatusLine;

namespace {

constexpr int32_t kSoundCycles = 500;

}  // namespace

SYS85Board::SYS85Board(SYS85Machine machine, SYS85Services services)
    : Base(machine, services), cpu_(bus_, cpu6809::CoreServices{m_.Log, m_.Debug}) {}

int32_t SYS85AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    return boards::AutoSpeedStep(cyclesPerFrame, d, 20000);
}

// While nothing is watched an opcode in RAM or ROM is read straight from its
// image, as the bus would read it.
template <bool kDecoderChecks>
[[gnu::always_inline]] inline void SYS85Board::Step() {
    const int32_t pc = cpu_.regs.pc;
    if (!watchAccesses_) {
        if (pc >= 0x4000) {
            cpu_.ExecuteFetched<kDecoderChecks>(m_.Memory.ROMSpace[static_cast<size_t>(pc)]);
            return;
        }
        if (pc < 0x2000) {
            cpu_.ExecuteFetched<kDecoderChecks>(m_.Memory.RAMSpace[static_cast<size_t>(pc)]);
            return;
        }
    }
    cpu_.Execute6809<kDecoderChecks>();
}

// A pass's first half: the sound and the second, counted with the previous
// instruction's cycles, and the clock window.
[[gnu::always_inline]] inline void SYS85Board::FirstHalf() {
    SYS85LoopCounters& loop = loop_;
    const int32_t previous = cpu_.regs.InstrCycles;
    loop.SoundCycleCount += previous;
    if (loop.SoundCycleCount >= kSoundCycles) {
        loop.SoundCycleCount -= kSoundCycles;
        s_.PSG.AYUpdate(ay_, boards::kPSGQueueTarget);
    }
    boards::CountSecond(loop.SecondCycleCount, loop.FrameCounter, loop.SpeedMeterFPS,
                        kSYS85CyclesPerSecond, previous);
    if (window_.Due()) WindowStep();
}

// One instruction and everything the board clocks by its cycles; while SYNC
// or CWAI waits the last instruction's cycles stand for every pass. With a
// quiet run planned the pass's instruction is the last of the run's.
[[gnu::always_inline]] inline SYS85Board::PassEnd SYS85Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    SYS85LoopCounters& loop = loop_;
    FirstHalf();
    if (quietCycles_ > 0) {
        QuietRun();
    } else if (!cpu_.IsWaiting()) {
        if (decoderChecks_)
            Step<true>();
        else
            Step<false>();
        if (stepChecks_ || r.InstrCycles == 0) [[unlikely]]
            m1sys85::AfterStep(r, m_.Debug, m_.Log, "SYS85",
                               [this](uint16_t pc) { return Peek(pc); });
    }
    const int32_t ic = r.InstrCycles;
    CheckInterrupts(ic);
    m1sys85::StepLampMux(mux_, ic, m_.Strobe, lampTimes_);
    ClockReels(ic);
    if (loop.CoinDelay > 0 || loop.CoinLockout > 0 || loop.CoinBusy != 0) RunCoinTimer(ic);
    if (++loop.BlockCount >= kSYS85BlockPasses) {
        loop.BlockCount -= kSYS85BlockPasses;
        RunSYS85Meters();
    }
    PassEnd end = PassEnd::Continue;
    loop.FrameCycleCount += ic;
    if (loop.FrameCycleCount >= m_.Run.CyclesPerFrame) {
        loop.FrameCycleCount -= m_.Run.CyclesPerFrame;
        end = FrameWork();
    }
    if (m_.Run.SingleStep) {
        return boards::EndStep([this] { m_.Running.Stop(); }, m_.Run, inLoop_, loop.FrameCycleCount,
                               [this] {
                                   UpdatePeripherals();
                                   DisplayDebug();
                               });
    }
    if (end == PassEnd::Continue) PlanQuietRun();
    return end;
}

boards::SliceEnd SYS85Board::RunSlice() {
    watchAccesses_ = m_.Debug.DebugDisabled[0] == 0 && m_.Debug.MainDebugState.AnyAccessCheck();
    decoderChecks_ = cpu_.DecoderChecksWanted();
    const debugger::DebuggerState& state = m_.Debug.MainDebugState;
    stepChecks_ = (state.STrace | state.CoreErrors) != 0;
    // Anything may have changed between slices: the slice's first pass plans
    // afresh.
    quietCycles_ = 0;
    const boards::SwitchColumns::Slice taken(rows_);
    return boards::RunPasses([this] { return m_.Running.Running(); }, [this] { return Pass(); },
                             [this] { StopPass(); }, [this] { FatalLoopError(); });
}

// Quiet runs: while nothing a pass's second half clocks (the timer, the lamp
// multiplex, the reels, a coin, the meters' block, the frame) can reach a
// deadline,
// an instruction that leaves no interrupt to take only counts its cycles and
// its pass; the first one that does not is the pass's own, and the pass goes
// on with it as the eager pass would. What the owed second halves would have
// done is handed over in one go (FlushQuietRun) before that. The first
// halves (the sound, the second, the clock window) are owed the same way,
// but one that reaches an event is done in its place, so those never end a
// run. The eager pass stays the reference.
//
// Inside a run the I/O accesses go ahead as they would: none but the reels'
// depends on the owed cycles, and the reels driven take what the run owes
// them before the write, after which the run goes no further than the
// reels' next deadline (DriveReels); a read of their optos needs neither. A nonzero meter write
// asks for the FIRQ, which the pass of its instruction takes.
//
// The run's first pass did its first half before the run; every later first
// half takes the instruction before it, so after an instruction the owed
// first and second halves have the same cycles and passes, counted from
// where the first halves were last brought up to date. One test after an
// instruction sees either's limit (checkAt_ and the pass limit); whatever
// needs a look from inside an instruction (the FIRQ asked for, a halt, a
// reel's nearer deadline) drops checkAt_ so that the test sees it too.
void SYS85Board::QuietRun() {
    if (decoderChecks_)
        QuietLoop<true>();
    else
        QuietLoop<false>();
}

namespace {

// The opcodes after which the loop looks at the processor: those that wait
// (SYNC, CWAI).
constexpr std::array<bool, 256> kWaits = [] {
    std::array<bool, 256> ops{};
    ops[0x13] = ops[0x3C] = true;
    return ops;
}();

constexpr int32_t kMostQuietCycles = 1 << 30;

}  // namespace

template <bool kDecoderChecks>
void SYS85Board::QuietLoop() {
    cpu6809::M6809Registers& r = cpu_.regs;
    const uint8_t* const rom = m_.Memory.ROMSpace.data();
    const uint8_t* const ram = m_.Memory.RAMSpace.data();
    inQuietRun_ = true;
    runStart_ = r.TotalCycles;
    runReelCycles_ = 0;
    int32_t run = 0;     // cycles of the owed passes
    int32_t passes = 0;  // owed passes
    firstRun_ = firstPasses_ = 0;
    LookAgain();
    try {
        // The processor's pc, as the last step returned it.
        int32_t pc = r.pc;
        for (;;) {
            // An opcode in RAM or ROM is read from its image as the bus
            // would read it. The common step takes the short test; one that
            // may wait, or whose opcode is fetched through the bus, the full
            // one.
            int32_t ic;
            int32_t opcode = -1;
            if (pc >= 0x4000) {
                opcode = rom[pc];
            } else if (pc < 0x2000) {
                opcode = ram[pc];
            }
            if (opcode >= 0 && !kWaits[static_cast<size_t>(opcode)]) [[likely]] {
                pc = cpu_.ExecuteFetched<kDecoderChecks>(opcode, pc);
                ic = r.InstrCycles;
                if (run + ic < checkAt_ && passes + 1 < passAt_ && ic > 0) [[likely]] {
                    run += ic;
                    ++passes;
                    continue;
                }
            } else {
                if (opcode >= 0)
                    cpu_.ExecuteFetched<kDecoderChecks>(opcode);
                else
                    cpu_.Execute6809<kDecoderChecks>();
                ic = r.InstrCycles;
            }
            if (ic <= 0 || run + ic >= quietCycles_ || passes + 1 >= quietPasses_ ||
                cpu_.IsWaiting() || irq_.FIRQRequest != 0)
                break;
            run += ic;
            ++passes;
            // The next pass's first half takes this instruction's cycles.
            if (run - firstRun_ >= firstDue_ || passes - firstPasses_ >= firstPassDue_) {
                FlushFirstHalves(run - ic - firstRun_, passes - 1 - firstPasses_);
                firstRun_ = run;
                firstPasses_ = passes;
                FirstHalf();
            }
            LookAgain();
            pc = r.pc;
        }
    } catch (...) {
        FinishQuietRun(run, passes);
        throw;
    }
    FinishQuietRun(run, passes);
    if (r.InstrCycles == 0) m1sys85::ReportZeroCycles(r, m_.Log, "SYS85");
}

// After an instruction the loop looked at: how far the owed first halves
// reach no event, and where the loop looks next.
void SYS85Board::LookAgain() {
    const SYS85LoopCounters& loop = loop_;
    const int64_t due = std::min(int64_t{kSoundCycles} - loop.SoundCycleCount,
                                 int64_t{kSYS85CyclesPerSecond} - loop.SecondCycleCount);
    firstDue_ = static_cast<int32_t>(std::clamp<int64_t>(due, 0, kMostQuietCycles));
    firstPassDue_ = std::max(window_.countdown, 0);
    checkAt_ = std::min(quietCycles_, firstRun_ + firstDue_);
    passAt_ = std::min(quietPasses_, firstPasses_ + firstPassDue_);
}

// The run's end: what its owed halves would have done, handed over.
void SYS85Board::FinishQuietRun(int32_t run, int32_t passes) {
    inQuietRun_ = false;
    quietCycles_ = 0;
    FlushFirstHalves(run - firstRun_, passes - firstPasses_);
    FlushQuietRun(run, passes);
}

void SYS85Board::FlushFirstHalves(int32_t cycles, int32_t passes) {
    SYS85LoopCounters& loop = loop_;
    loop.SoundCycleCount += cycles;
    loop.SecondCycleCount += cycles;
    window_.countdown -= passes;
}

// What the owed second halves would have done, done once for their total:
// no deadline fell inside them and no interrupt was asked for.
void SYS85Board::FlushQuietRun(int32_t cycles, int32_t passes) {
    if (passes == 0) return;
    SYS85IRQ& q = irq_;
    q.IRQTimer += cycles;
    q.PrevIRQLine = q.IRQLine;
    q.PrevFIRQLine = q.FIRQLine;
    m1sys85::StepLampMux(mux_, cycles, m_.Strobe, lampTimes_);
    if (cycles > runReelCycles_) ClockReels(cycles - runReelCycles_);
    runReelCycles_ = 0;
    // The coin timer (RunCoinTimer): no phase of it ended inside the passes.
    if (loop_.CoinDelay > 0) {
        loop_.CoinDelay -= cycles;
        loop_.CoinLockout = m1sys85::kCoinLockout;
    } else if (loop_.CoinLockout > 0) {
        loop_.CoinLockout -= cycles;
    }
    loop_.BlockCount += passes;
    loop_.FrameCycleCount += cycles;
}

// Every part of the second half asked how far it can go before something
// happens: the timer, a lamp strobe, a reel, a coin's input or lockout, the
// meters' block or the frame. Nothing is planned while an interrupt is asked
// for, the processor waits, or the board is single-stepped, watched, traced
// or eager, nor in the pass that frees the coin slot.
void SYS85Board::PlanQuietRun() {
    quietCycles_ = 0;
    const SYS85LoopCounters& loop = loop_;
    const SYS85IRQ& q = irq_;
    if (eager_ || watchAccesses_ || stepChecks_ || m_.Run.SingleStep || cpu_.IsWaiting()) return;
    if (q.FIRQRequest != 0 || q.IRQRequest != 0) return;
    int64_t quiet = int64_t{kSYS85TimerPeriod} - q.IRQTimer;
    const auto until = [&quiet](int64_t due) { quiet = std::min(quiet, due); };
    if (loop.CoinDelay > 0) {
        until(loop.CoinDelay);
    } else if (loop.CoinLockout > 0) {
        until(loop.CoinLockout);
    } else if (loop.CoinBusy != 0) {
        return;
    }
    until(int64_t{mux_.StrobePeriod} - mux_.StrobeCount);
    until(reelsClock_.NextDue([this] { return reels_.StarpointQuietCycles(); }));
    until(int64_t{m_.Run.CyclesPerFrame} - loop.FrameCycleCount);
    const int32_t passes = kSYS85BlockPasses - loop.BlockCount;
    if (quiet <= 1 || passes <= 1) return;
    quietCycles_ = static_cast<int32_t>(std::min<int64_t>(quiet, kMostQuietCycles));
    quietPasses_ = passes;
}

// The 20 ms wall-time window and the automatic speed. A planned run goes no
// further than the frame's new end; its second halves are still owed, so
// the frame's count stands where the run started.
void SYS85Board::WindowStep() {
    if (!CloseWindow() || quietCycles_ <= 0) return;
    const int64_t frameEnd = int64_t{m_.Run.CyclesPerFrame} - loop_.FrameCycleCount;
    quietCycles_ = static_cast<int32_t>(std::clamp<int64_t>(frameEnd, 0, quietCycles_));
}

// Each request is offered in exactly one service call; a masked one is
// dropped, not held. A FIRQ due with an IRQ is offered first.
void SYS85Board::CheckInterrupts(int32_t cycles) {
    SYS85IRQ& q = irq_;
    q.IRQTimer += cycles;
    if (q.IRQTimer >= kSYS85TimerPeriod) {
        q.IRQTimer -= kSYS85TimerPeriod;
        q.IRQRequest = 1;
        q.IRQStatus |= 3;
    }
    if (q.FIRQRequest) {
        q.FIRQLine = 1;
        ServiceInterrupts();
        q.FIRQLine = 0;
        q.FIRQRequest = 0;
    }
    if (q.IRQRequest) {
        q.IRQLine = 1;
        ServiceInterrupts();
        q.IRQLine = 0;
        q.IRQRequest = 0;
        q.PrevIRQLine = 0;
        q.PrevFIRQLine = q.FIRQLine;
        return;
    }
    q.PrevIRQLine = q.IRQLine;
    q.PrevFIRQLine = q.FIRQLine;
}

void SYS85Board::ServiceInterrupts() {
    SYS85IRQ& q = irq_;
    if (q.NMILine || q.FIRQLine || q.IRQLine) cpu_.regs.SyncWait = 0;
    if (q.NMILine) DoNMI();
    if (q.PrevFIRQLine == 0 && q.FIRQLine && cpu_.regs.F == 0) DoFIRQ();
    if (q.PrevIRQLine == 0 && q.IRQLine && cpu_.regs.I == 0) DoIRQ();
}

// The power-on state; RAM keeps what the board's RAM image holds, and the
// interrupt timer keeps its count.
void SYS85Board::ResetSYS85() {
    const boards::ResetSteps step{m_.Errors, "ResetSYS85"};
    step([&] {
        cpu6809::InitTables(m_.OpTables, m_.Log);
        m_.Debug.Tables.Init6809();
        s_.Frames.AfterReset();
    });
    step([&] { m_.Running.Stop(); });
    step([&] {
        cpu_.ResetRegisters(m_.Memory.ROMSpace16[cpu6809::Vector::Reset]);
        irq_.FIRQRequest = irq_.IRQRequest = irq_.Spare = 0;
        irq_.FIRQLine = irq_.IRQLine = irq_.NMILine = 0;
        irq_.IRQStatus = 0;
        loop_.MuxRow = 0;
        mux_.LampEnable = 0;
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6809 SYS85 CPUs Reset Ok"), 0);
    });
    step([&] { render::ResetAlphaDisplay(m_.Layout.Alphas[0]); });
    step([&] { InitPeripherals(); });
    step([&] { m_.Debug.INITDebug(); });
    step([&] {
        m_.Run.AutoSpeed = 1;
        m_.Config.AutoSpeed = 1;
    });
    step([&] {
        for (render::LampRecord& lamp : m_.Layout.Lamps) {
            lamp.LampLit = lamp.LampLevel = lamp.LampPrevLevel = lamp.LampStoredLevel = 0;
            lamp.LampOnTime = lamp.LampOffTime = lamp.LampLastOnTime = 0;
        }
        lampTimes_.LoadFrom(m_.Layout.Lamps);
    });
    step([&] { ay_.AY8912_init(chips::kAYOnSystem85); });
    DisplayDebug();
}

// The LEDs are refreshed whatever the debugger's state; the rest only while
// debugging is enabled.
void SYS85Board::DisplayDebug() {
    try {
        ++view_.Refreshes;
        view_.MeterLEDs = loop_.MeterLatch & 0xFF;
        view_.TriacLEDs = loop_.TriacLatch & 0xFF;
        if (!m1sys85::RefreshProcessor(
                view_, cpu_.regs, m_.Debug, [this](int32_t a) { return SYS85ReadMemLookup(a); },
                [this](int32_t a) { return SYS85WriteMemLookup(a); }))
            return;
        view_.InMuxVal = loop_.MuxRow;
        view_.OutMuXVal = mux_.Strobe;
        view_.Hz50Current = irq_.IRQTimer;
    } catch (...) {
        m_.Errors.LogCurrentException("Sys85DisplayDebug");
    }
}

}  // namespace orvex::sys85

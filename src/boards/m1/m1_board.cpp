#include "boards/m1/m1_board.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>

#include "boards/reel_layout_sync.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::m1 {

using core::StatusLine;

namespace {

constexpr int32_t kSoundCycles = 1000;
constexpr int32_t kSampleTickPasses = 50;
constexpr int32_t kFlipLong = 18000;
constexpr int32_t kFlipShort = 2000;
constexpr int32_t kM1PSGQueueTarget = 2 * boards::kPSGQueueTarget;

// The opcodes after which the loop looks again at the processor: those
// that wait (SYNC, CWAI) and, while an interrupt stands masked, those that
// may clear the I or F mask (ANDCC, EXG, TFR, PULS, PULU, RTI). Those that
// may count no cycles (the ones the datasheet leaves out, and the prefixes,
// whose second byte may be such a one) are looked at always: no other
// opcode's count need be tested.
constexpr auto OpcodeSet(std::initializer_list<uint8_t> set) {
    std::array<bool, 256> ops{};
    for (const uint8_t op : set) ops[op] = true;
    for (size_t op = 0; op < ops.size(); ++op)
        if (cpu6809::kOpCycles[0][op] == 0 || op == 0x10 || op == 0x11) ops[op] = true;
    return ops;
}
constexpr std::array<bool, 256> kWaits = OpcodeSet({0x13, 0x3C});
constexpr std::array<bool, 256> kMayUnmaskOrWait =
    OpcodeSet({0x13, 0x3C, 0x1C, 0x1E, 0x1F, 0x35, 0x37, 0x3B});

}  // namespace

M1Board::M1Board(M1Machine machine, M1Services services)
    : Base(machine, services),
      cpu_(M1Bus{*this}, cpu6809::CoreServices{m_.Log, m_.Debug}),
      pia_(m_.Log) {
    bus_.ram = m_.Memory.RAMSpace.data();
    // NAR rising in the OKI's timer tick requests the FIRQ, as a read of
    // 2412 finding it high does.
    s_.Sound.SetOkiReady([this] { RaiseFIRQSource(); });
    chips::I8279::Hooks& keys = i8279_.BoardHooks();
    keys.matrixColumn = [this](int32_t column) { return columns_.Column(column); };
    keys.coinInputs = [this] { return loop_.CoinInputs; };
    chips::DUART68681::Hooks& duart = duart_.BoardHooks();
    duart.m1Wiring = true;
    duart.dataPortByte = [this](int32_t byte) { decoder_.ReceiveByte(byte); };
}

int32_t M1AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    return boards::AutoSpeedStep(cyclesPerFrame, d, 40000);
}

// A watchdog reset ends the slice where it happens; the board is reset and
// started afresh there, between slices, so restarts never nest.
boards::SliceEnd M1Board::RunSlice() {
    const debugger::DebuggerState& state = m_.Debug.MainDebugState;
    watchAccesses_ = m_.Debug.DebugDisabled[0] == 0 && state.AnyAccessCheck();
    bus_.ram = watchAccesses_ ? nullptr : m_.Memory.RAMSpace.data();
    stepChecks_ = (state.STrace | state.CoreErrors) != 0;
    soundType_ = s_.Sound.SoundSystemType();
    quietCycles_ = 0;
    const boards::SwitchColumns::Slice taken(columns_);
    i8279_.ReadColumnsFrom(columns_.Bytes());
    MapReadPages();
    hopperLine_ = -1;
    inSlice_ = true;
    struct Unsnap {
        M1Board& board;
        ~Unsnap() {
            board.i8279_.ReadColumnsFrom(nullptr);
            board.UnmapReadPages();
            board.hopperLine_ = -1;
            board.inSlice_ = false;
        }
    } unsnap{*this};
    return boards::RunPasses([this] { return m_.Running.Running(); }, [this] { return Pass(); },
                             [this] { StopPass(); }, [this] { FatalLoopError(); }, boards::NoHook{},
                             [this] {
                                 ++watchdogResets_;
                                 const bool stepping = m_.Run.SingleStep != 0;
                                 ResetM1();
                                 inLoop_ = false;
                                 m_.Run.SingleStep = stepping ? 1 : 0;
                                 Start();
                             });
}

// One instruction and everything the board clocks by its cycles. While SYNC
// or CWAI waits the processor is not stepped and the last instruction's
// cycles stand for every pass. A pass's first half (the sound and sample
// counts, the second, the clock window) takes the previous instruction's
// cycles, its second half the instruction's own.
M1Board::PassEnd M1Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    M1LoopCounters& loop = loop_;
    bool markNMI = false, markFIRQ = false, markIRQ = false;

    if (quietCycles_ > 0) {
        QuietRun();
    } else {
        FirstHalf();
        m1sys85::StepProcessor(cpu_, m_.Debug, m_.Log, "M1",
                               [this](uint16_t pc) { return Peek(pc); });
    }
    const int32_t ic = r.InstrCycles;

    if (piaLive_) {
        pia_.UpdateControlLines(1, 1);
        piaLive_ = !pia_.PassWouldKeep(1);
    }

    M1Latch& latch = latch_;
    latch.FlipCycles += ic;
    if (latch.FlipPhase == 1 && latch.FlipCycles > kFlipShort) {
        latch.FlipCycles -= kFlipShort;
        latch.FlipPhase = 0;
    } else if (latch.FlipPhase == 0 && latch.FlipCycles > kFlipLong) {
        latch.FlipCycles -= kFlipLong;
        latch.FlipPhase = 1;
        if (latch.Enable) irq_.NMIRequest = 1;
    }

    duart_.Tick(ic);

    if (irq_.NMIRequest) {
        irq_.NMIRequest = 0;
        markNMI = true;
    } else {
        irq_.NMILine = 0;
    }
    if (irq_.FIRQSource) {
        markFIRQ = true;
    } else {
        irq_.FIRQLine = 0;
    }
    if ((duart_.State.ISR & duart_.State.IMR) != 0) {
        markIRQ = true;
    } else {
        irq_.IRQLine = 0;
    }
    if (markNMI) {
        irq_.NMILine = 1;
        ServiceInterrupts();
    }
    if (markFIRQ) {
        irq_.FIRQLine = 1;
        ServiceInterrupts();
    }
    if (markIRQ) {
        irq_.IRQLine = 1;
        ServiceInterrupts();
    }

    m1sys85::StepLampMux(mux_, ic, m_.Strobe, lampTimes_);
    ClockReels(ic);
    if (loop.CoinDelay > 0 || loop.CoinLockout > 0 || loop.CoinBusy != 0) RunCoinTimer(ic);

    if (++loop.BlockCount >= kM1BlockPasses) {
        loop.BlockCount -= kM1BlockPasses;
        if (latch.WatchdogCount != 0 && --latch.WatchdogCount == 0) return PassEnd::Watchdog;
        hoppers_.RunM1Hopper();
        RunM1Meters();
        if (loop.TestSwitchRelease > 0 && --loop.TestSwitchRelease == 0)
            columns_.SetSwitchState(8, 0);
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

void M1Board::FirstHalf() {
    M1LoopCounters& loop = loop_;
    const int32_t type = soundType_;
    loop.SoundCycleCount += cpu_.regs.InstrCycles;
    if (loop.SoundCycleCount >= kSoundCycles) {
        loop.SoundCycleCount -= kSoundCycles;
        if (type == 1) {
            s_.Sound.RefillChannel(0);
            s_.Sound.RefillChannel(1);
        } else if (type == 2) {
            s_.Sound.RefillChannel(0);
        }
        s_.Sound.AYUpdate(ay_, kM1PSGQueueTarget);
        s_.Sound.YMUpdate();
    }
    if (++loop.SampleTickCount >= kSampleTickPasses) {
        loop.SampleTickCount = 0;
        SampleTick(type);
    }
    boards::CountSecond(loop.SecondCycleCount, loop.FrameCounter, loop.SpeedMeterFPS,
                        kM1CyclesPerSecond, cpu_.regs.InstrCycles);
    if (window_.Due()) WindowStep();
}

// The sample chip clocked with the previous instruction's cycles, every
// kSampleTickPasses passes.
inline void M1Board::SampleTick(int32_t type) {
    if (type == 1) {
        s_.Sound.TickOki(cpu_.regs.InstrCycles);
    } else if (type == 2) {
        s_.Sound.TickNec(cpu_.regs.InstrCycles);
        if (s_.Sound.NecCurrentSample() != 0 && !s_.Sound.SampleChannelPlaying(0))
            RaiseFIRQSource();
    }
}

// The sample tick and the clock reading of the first half an owed pass
// leads to, when that half reaches no other event: the two are done there
// alone, the tick with the cycles of the instruction just run, and the rest
// of the half is owed as any other. Neither reads or moves what the owed
// halves count, nor each other's state. The tick count goes round in the
// owed halves; the clock's countdown is counted down by them, so the
// reading at the run's pass `pass` leaves it where their flush brings it to
// the full count at that pass.
void M1Board::SampleTickInRun() {
    SampleTick(soundType_);
}

void M1Board::ClockInRun(int32_t pass) {
    WindowStep();
    window_.countdown += pass + 1 - firstMark_;
}

// Quiet runs: while no part of the board clocked in a pass's second half
// can reach a deadline, an instruction that touches no device's timing and
// leaves no interrupt to take only counts its cycles and its pass; the
// first one that does not is the pass's own. The first halves (the sound
// and sample counts, the second, the clock window) are owed the same way,
// but a first half that reaches one of their events is done in its place
// (the sample tick or the clock reading alone, where only they fall), so
// those events never end a run. What the owed halves would have done is
// handed over in one go (FlushQuietRun) before its pass goes on, and before
// any access that depends on it. The eager pass stays the reference.
//
// Nor does the lamp multiplex's strobe: it reads only the column bytes and
// the lamp times, which the instructions before it have set, so the run
// strobes in place after the pass's instruction that reaches it and owes
// the multiplex only the cycles since.
//
// The sample chip's FIRQ does not end a run either. Nothing else that a
// pass's second half does (the strobe aside) can happen inside one, so a
// pass whose instruction leaves the FIRQ to take enters it and nothing
// more: the run does the same and goes on with the handler. An interrupt that stands
// masked can only become due after an instruction that may clear a mask,
// so only those instructions are asked about the masks, and only while one
// stands; a masked IRQ, taken rarely, ends the run when its mask clears.
//
// The loop counts the run's cycles and passes in registers. A first half
// takes the previous instruction's cycles, so the owed first halves stand
// one instruction behind the owed second halves: both budgets are counted
// on the run's cycles, each against its own limit, and one test after an
// instruction sees either (checkAt_). Whatever needs a look from inside an
// instruction (a device access that needs the time, the FIRQ asked for, a
// halt) drops that limit to 0, so that test sees it too. The members the
// device accesses flush from are the processor's total and the pass count:
// an access inside an instruction sees the total as it stood before that
// instruction, which is what the run owes at that point.
void M1Board::QuietRun() {
    // The debugger's settings hold through a run: while it wants none of the
    // decoder's checks the processor steps without them.
    if (cpu_.DecoderChecksWanted())
        QuietLoop<true>();
    else
        QuietLoop<false>();
}

template <bool kDecoderChecks>
void M1Board::QuietLoop() {
    cpu6809::M6809Registers& r = cpu_.regs;
    const bool irqHeld = quietIRQHeld_;
    const int32_t quietPasses = quietPasses_;
    inQuietRun_ = true;
    runStart_ = r.TotalCycles;
    runPasses_ = 0;
    firstStart_ = CyclesBefore(r.TotalCycles, r.InstrCycles);
    firstMark_ = 0;
    // Settled for the run: a count that comes into its round inside it is
    // still planned tick by tick, which is as exact.
    tickRound_ = loop_.SampleTickCount >= 0 && loop_.SampleTickCount < kSampleTickPasses;
    const bool tickInRun = tickRound_ && (soundType_ == 1 || soundType_ == 2);
    // The owed passes' cycles and count, the instruction just run counted
    // in as soon as it has run: the pass that ends the run is the pass's
    // own, and what the loop counted of it is left behind.
    int32_t run = 0;
    int32_t passes = 0;
    // Where the owed first halves reach an event: in the run's cycles (the
    // first half after an owed pass holds that pass's cycles) and in the
    // run's passes, the halves' own (halfPassDue) and the two done alone
    // in their place (inRunEvents): the sample chip's tick and the clock's
    // reading. firstPassDue is the nearest of the three.
    int32_t firstDue = 0, firstPassDue = 0, halfPassDue = 0;
    int32_t tickPass = 0, clockPass = 0;
    // Where the lamp multiplex strobes, in the run's cycles: at the owed
    // pass that reaches it the strobe is done in place, after that pass's
    // instruction, as the pass's second half would do it.
    runMuxCycles_ = 0;
    int32_t muxDue = mux_.StrobePeriod - mux_.StrobeCount;
    // From the first halves flushed up to the run's pass `mark`: no sound
    // refill or second inside the cycles, the tick's count outside its round
    // left to a first half in place to restart.
    const auto planFirst = [&](int32_t firstRun, int32_t mark) {
        const M1LoopCounters& loop = loop_;
        firstDue = firstRun + std::min(kSoundCycles - loop.SoundCycleCount,
                                       kM1CyclesPerSecond - loop.SecondCycleCount);
        const int32_t tickAt = mark + kSampleTickPasses - loop.SampleTickCount - 1;
        halfPassDue = tickRound_ ? quietPasses : std::min(quietPasses, tickAt);
        tickPass = tickInRun ? tickAt : quietPasses;
        clockPass = mark + window_.countdown - 1;
        firstPassDue = std::min({halfPassDue, tickPass, clockPass});
    };
    // Done after an owed pass, whose instruction's cycles the processor
    // still holds.
    const auto firstHalfInPlace = [&] {
        FlushFirstHalves(
            m1sys85::CyclesBetween(firstStart_, CyclesBefore(r.TotalCycles, r.InstrCycles)),
            passes - firstMark_);
        FirstHalf();
        firstStart_ = r.TotalCycles;
        firstMark_ = passes + 1;
        planFirst(run, firstMark_);
    };
    // After the instruction of an owed pass: where to look next. A FIRQ
    // asked for in a first half is the next pass's to take.
    const bool* watch = kWaits.data();
    const auto lookAgain = [&] {
        const bool firq = irq_.FIRQSource != 0;
        checkAt_ = firq && r.F == 0 ? 0 : std::min({quietCycles_, firstDue, muxDue});
        watch = firq || irqHeld ? kMayUnmaskOrWait.data() : kWaits.data();
    };
    // The tick or the reading (or both) due in the first half after the
    // owed pass `passes`, where nothing else is. Neither needs a look
    // here: a FIRQ the tick asks for drops checkAt_, and so does a window
    // that closes to the run's end, so the next instruction looks.
    const auto inRunEvents = [&] {
        if (passes == tickPass) {
            SampleTickInRun();
            tickPass += kSampleTickPasses;
        }
        if (passes == clockPass) {
            ClockInRun(passes);
            clockPass += boards::SpeedWindow::kClockPasses;
        }
        firstPassDue = std::min({halfPassDue, tickPass, clockPass});
    };
    // Read as the processor reads them, one load from the board.
    const std::array<const uint8_t*, 256>& pages = cpu_.HeldBus().readPages;
    planFirst(-r.InstrCycles, 0);
    if (0 >= firstDue || 0 >= firstPassDue) firstHalfInPlace();
    lookAgain();
    // The processor's pc, as the last step returned it.
    int32_t pc = r.pc;
    for (;;) {
        // An opcode in RAM or ROM is read from its page as the bus would
        // read it. An instruction the loop need not look past takes the
        // short way, which keeps nothing of it but its cycles.
        // The passes owed before the instruction, for the device accesses
        // inside it, and, should it end the run, for the flush after it.
        runPasses_ = passes;
        if (const uint8_t* page = pages[static_cast<uint32_t>(pc) >> 8]) {
            if (const uint8_t opcode = page[pc & 0xFF]; !watch[opcode]) [[likely]] {
                pc = cpu_.ExecuteFetched<kDecoderChecks>(opcode, pc);
                run += r.InstrCycles;
                ++passes;
                if (run < checkAt_) [[likely]] {
                    if (passes < firstPassDue) [[likely]]
                        continue;
                    // Only the tick or the reading is due: none of the
                    // looks below would find anything else.
                    if (passes < halfPassDue) {
                        inRunEvents();
                        continue;
                    }
                }
            } else {
                // A watched opcode that leaves the processor running and
                // masked as it was goes on as any other: the look below
                // would find the same limits.
                pc = cpu_.ExecuteFetched<kDecoderChecks>(opcode, pc);
                run += r.InstrCycles;
                ++passes;
                if (run < checkAt_ && passes < firstPassDue && r.InstrCycles > 0 &&
                    !cpu_.IsWaiting() && !(irqHeld && r.I == 0) &&
                    !(irq_.FIRQSource != 0 && r.F == 0))
                    continue;
            }
        } else {
            cpu_.Execute6809<kDecoderChecks>();
            run += r.InstrCycles;
            ++passes;
        }
        if (r.InstrCycles <= 0 || cpu_.IsWaiting() || run >= quietCycles_ ||
            passes >= quietPasses || (irqHeld && r.I == 0))
            break;
        const bool firq = irq_.FIRQSource != 0 && r.F == 0;
        if (firq && !FIRQInRun()) break;
        runPasses_ = passes;
        if (firq) FIRQEntryInRun();
        if (run >= muxDue) {
            StepLampMuxInRun(run - runMuxCycles_);
            runMuxCycles_ = run;
            muxDue = run + mux_.StrobePeriod - mux_.StrobeCount;
        }
        if (run >= firstDue || passes >= firstPassDue) {
            if (run < firstDue && passes < halfPassDue)
                inRunEvents();
            else
                firstHalfInPlace();
        }
        lookAgain();
        pc = r.pc;
    }
    if (r.InstrCycles == 0) m1sys85::ReportZeroCycles(r, m_.Log, "M1");
    quietCycles_ = 0;
    inQuietRun_ = false;
    // The DUART's last tick is the pass's own, which its second half sets
    // next: the loop keeps no count of the last owed instruction for it.
    FlushQuietRun(CyclesBefore(r.TotalCycles, r.InstrCycles), r.InstrCycles);
}

// Kept out of the run's loop, whose registers it would take.
void M1Board::StepLampMuxInRun(int32_t cycles) {
    m1sys85::StepLampMux(mux_, cycles, m_.Strobe, lampTimes_);
}

// The FIRQ's entry inside a run: unless the debugger halts on it, and only
// while the frame it stacks lands in RAM (FIRQEntryInRun).
bool M1Board::FIRQInRun() const {
    const int32_t s = cpu_.regs.S;
    return m_.Debug.HaltOnFIRQ != 1 && s >= 3 && s <= static_cast<int32_t>(kM1RAMSize);
}

// The FIRQ's entry as DoFIRQ makes it, where FIRQInRun allows it inside a
// run: the processor neither waits nor is watched, so the frame (pc, then
// CC with E clear) goes straight into RAM, and the vector is read from its
// page.
void M1Board::FIRQEntryInRun() {
    cpu6809::M6809Registers& r = cpu_.regs;
    ++firqEntries_;
    r.E = 0;
    const int32_t s = r.S - 3;
    M1Bus& bus = cpu_.HeldBus();
    uint8_t* ram = bus.ram;
    ram[s + 1] = static_cast<uint8_t>(r.pc >> 8);
    ram[s + 2] = static_cast<uint8_t>(r.pc);
    ram[s] = static_cast<uint8_t>(r.ComposeCC());
    r.S = s;
    r.I = cpu6809::Flag::I;
    r.F = cpu6809::Flag::F;
    r.pc = bus.Read16(cpu6809::Vector::FIRQ);
}

// The first halves owed so far, done in one go. The sample tick's count goes
// round, the sample chip's tick done in the run where it falls
// (SampleTickInRun); planned without a sample chip, the count stops short of
// the tick.
void M1Board::FlushFirstHalves(int32_t cycles, int32_t passes) {
    M1LoopCounters& loop = loop_;
    loop.SoundCycleCount += cycles;
    if (tickRound_)
        loop.SampleTickCount = (loop.SampleTickCount + passes) % kSampleTickPasses;
    else
        loop.SampleTickCount += passes;
    loop.SecondCycleCount += cycles;
    window_.countdown -= passes;
}

// What every owed pass would have done, done once for their total (the
// processor's total before the first pass not owed): no deadline fell
// inside them, no interrupt was taken, and the lines stand as the last of
// them, of `lastCycles`, left them.
void M1Board::FlushQuietRun(int32_t total, int32_t lastCycles) {
    FlushFirstHalves(m1sys85::CyclesBetween(firstStart_, total), runPasses_ + 1 - firstMark_);
    const int32_t passes = runPasses_;
    const int32_t cycles = m1sys85::CyclesBetween(runStart_, total);
    firstStart_ = runStart_ = total;
    firstMark_ = 1;
    runPasses_ = 0;
    if (passes == 0) return;
    latch_.FlipCycles += cycles;
    duart_.Tick(cycles);
    duart_.State.LastTicks = lastCycles;
    irq_.NMILine = 0;
    irq_.FIRQLine = irq_.FIRQSource != 0 ? 1 : 0;
    irq_.IRQLine = (duart_.State.ISR & duart_.State.IMR) != 0 ? 1 : 0;
    // The owed passes reach no strobe past those done in place.
    m1sys85::StepLampMux(mux_, cycles - runMuxCycles_, m_.Strobe, lampTimes_);
    runMuxCycles_ = 0;
    if (cycles > runReelCycles_) ClockReels(cycles - runReelCycles_);
    runReelCycles_ = 0;
    loop_.BlockCount += passes;
    loop_.FrameCycleCount += cycles;
}

// Every part of the second half asked how far it can go before something
// happens: the flip timer, the DUART's counter, a reel, the slow tick or the
// frame (a lamp strobe is done inside the run). Nothing is planned while a coin, a transmitter or
// the PIA's control lines work, an interrupt is to be taken, the processor
// waits, or the board is single-stepped, watched, traced or eager.
void M1Board::PlanQuietRun() {
    quietCycles_ = 0;
    const cpu6809::M6809Registers& r = cpu_.regs;
    const M1LoopCounters& loop = loop_;
    const M1Latch& latch = latch_;
    const chips::DUARTState& d = duart_.State;
    if (eager_ || watchAccesses_ || stepChecks_ || m_.Run.SingleStep || cpu_.IsWaiting() ||
        piaLive_ || irq_.NMIRequest != 0 || !duart_.TransmittersIdle())
        return;
    if (loop.CoinDelay > 0 || loop.CoinLockout > 0 || loop.CoinBusy != 0) return;
    if (latch.FlipPhase != 0 && latch.FlipPhase != 1) return;
    quietIRQHeld_ = (d.ISR & d.IMR) != 0;
    if ((irq_.FIRQSource != 0 && r.F == 0) || (quietIRQHeld_ && r.I == 0)) return;
    int64_t quiet = int64_t{latch.FlipPhase == 1 ? kFlipShort : kFlipLong} - latch.FlipCycles + 1;
    auto until = [&quiet](int64_t due) { quiet = std::min(quiet, due); };
    if (duart_.Counting()) {
        // A divided count is clocked cycle by cycle; nothing is planned.
        if ((d.ACR & 0x10) != 0) return;
        until(d.CounterValue);
    }
    until(reelsClock_.NextDue([this] { return reels_.StarpointQuietCycles(); }));
    until(int64_t{m_.Run.CyclesPerFrame} - loop.FrameCycleCount);
    const int32_t passes = kM1BlockPasses - loop.BlockCount;
    if (quiet <= 1 || passes <= 1) return;
    quietCycles_ = static_cast<int32_t>(std::min<int64_t>(quiet, 1 << 30));
    quietPasses_ = passes;
}

// The 20 ms wall-time window and the automatic speed.
void M1Board::WindowStep() {
    if (!CloseWindow()) return;
    // A quiet run goes no further than the frame's new end, counted as its
    // plan is from the run's start: the frame's count holds none of the
    // run's cycles until the run is flushed. Its loop looks there.
    if (inQuietRun_ && quietCycles_ > 0) {
        const int64_t frameEnd = int64_t{m_.Run.CyclesPerFrame} - loop_.FrameCycleCount;
        quietCycles_ = static_cast<int32_t>(std::clamp<int64_t>(frameEnd, 0, quietCycles_));
        checkAt_ = std::min(checkAt_, quietCycles_);
    }
}

// At most one interrupt per call: an NMI request is taken once; a masked
// FIRQ does not hold back an unmasked IRQ. Any active line ends SYNC.
void M1Board::ServiceInterrupts() {
    if (!irq_.NMILine && !irq_.FIRQLine && !irq_.IRQLine) return;
    cpu_.regs.SyncWait = 0;
    if (irq_.NMILine) {
        DoNMI();
        irq_.NMILine = 0;
        return;
    }
    if (irq_.FIRQLine && cpu_.regs.F == 0) {
        DoFIRQ();
        return;
    }
    if (irq_.IRQLine && cpu_.regs.I == 0) DoIRQ();
}

// The power-on state. The latch (and so the ROM bank), the flip timer and
// the loop counters are left as they are.
void M1Board::ResetM1() {
    const boards::ResetSteps step{m_.Errors, "ResetM1"};
    step([&] { s_.Frames.AfterReset(); });
    step([&] {
        cpu6809::InitTables(m_.OpTables, m_.Log);
        m_.Debug.Tables.Init6809();
    });
    step([&] { m_.Running.Stop(); });
    step([&] {
        cpu_.ResetRegisters(m_.Memory.ROMSpace16[cpu6809::Vector::Reset]);
        irq_ = M1IRQ{};
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6809 M1 CPUs Reset Ok"), 0);
    });
    step([&] { InitPeripherals(); });
    step([&] {
        m_.Debug.INITDebug();
        duart_.Reset();
        i8279_.Reset(0);
        i8279_.Reset(1);
        pia_.ResetPIAs();
        piaLive_ = true;
    });
    step([&] {
        for (render::LampRecord& lamp : m_.Layout.Lamps) {
            lamp.LampLit = lamp.LampLevel = lamp.LampPrevLevel = lamp.LampStoredLevel = 0;
            lamp.LampOnTime = lamp.LampOffTime = lamp.LampLastOnTime = 0;
        }
        lampTimes_.LoadFrom(m_.Layout.Lamps);
    });
    step([&] { latch_.WatchdogCount = 0; });
    step([&] {
        const int32_t type = soundType_ = s_.Sound.SoundSystemType();
        s_.Sound.SetRefillLevel(type <= 2 ? 4000 : 8000);
        if (type == 1) s_.Sound.ResetOki();
        if (type == 2) {
            s_.Sound.ResetNec();
            s_.Sound.NecResetLine();
        }
    });
    step([&] {
        ay_.AY8912_init(chips::kAYOnM1);
        s_.Sound.YMInitialize(3579545, 64000);
        s_.Sound.YMReset();
        hoppers_.ResetM1Hopper();
    });
    step([&] {
        m_.Run.AutoSpeed = 1;
        m_.Config.AutoSpeed = 1;
    });
}

std::vector<boards::NamedValue> M1Board::Counters() const {
    std::vector<boards::NamedValue> counters = Base::Counters();
    counters.push_back({"watchdog_resets", watchdogResets_});
    return counters;
}

// The LEDs are refreshed whatever the debugger's state; the rest only while
// debugging is enabled.
void M1Board::DisplayDebug() {
    try {
        ++view_.Refreshes;
        view_.MeterLEDs = ay_.State.PortAOut & 0xFF;
        view_.TriacLEDs = pia_.PIAs[1].ORB & 0xFF;
        view_.StatusLEDs = ~duart_.State.OPR & 0x3F;
        view_.Bank = latch_.M1Bank != 0 ? 1 : 0;
        if (!m1sys85::RefreshProcessor(
                view_, cpu_.regs, m_.Debug, [this](int32_t a) { return M1ReadAddressName(a); },
                [this](int32_t a) { return M1WriteAddressName(a); }))
            return;
        view_.ROMPage = latch_.M1Bank != 0 ? 1 : 0;
    } catch (...) {
        m_.Errors.LogCurrentException("M1DisplayDebug");
    }
}

}  // namespace orvex::m1

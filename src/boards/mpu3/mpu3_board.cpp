#include "boards/mpu3/mpu3_board.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "boards/mpu3sys83/auto_speed.h"
#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "core/common/helpers.h"
#include "cpu6800/opcode_tables.h"
#include "debugger/disasm/disassembler_6800.h"

namespace orvex::mpu3 {

using core::StatusLine;

namespace {

constexpr int32_t kCyclesPerSample = 10;
// No instruction longer than a tone sample is deferred: then a pass hands
// the tone at most one sample's cycles, and a run's share is its total.
constexpr int32_t kMaxQuietStep = kCyclesPerSample;
// SWI's 12 cycles, with room to spare.
constexpr int32_t kLongestInstruction = 16;
// What a quiet run asks of an opcode, one table look-up: whether it may
// open a loop SkipLoop counts (DEX, BRA, DECA, DECB), and whether it ends
// the run after it. The 6800's cycles are its opcode's, so an instruction
// longer than kMaxQuietStep (or an undefined one's 0 cycles) is known
// before it runs; WAI is the only instruction that starts a wait.
constexpr uint8_t kLoopHead = 1;
constexpr uint8_t kEndsRun = 2;
constexpr std::array<uint8_t, 256> kQuietKinds = [] {
    std::array<uint8_t, 256> kinds{};
    kinds[0x09] = kinds[0x20] = kinds[0x4A] = kinds[0x5A] = kLoopHead;
    for (size_t op = 0; op < kinds.size(); ++op) {
        const int32_t cycles = cpu6800::Mpu3Traits::kCycles[op];
        if (cycles < 1 || cycles > kMaxQuietStep) kinds[op] |= kEndsRun;
    }
    kinds[0x3E] |= kEndsRun;
    return kinds;
}();
static_assert(cpu6800::Mpu3Traits::kWai == cpu6800::Wai::StacksAndWaits);

}  // namespace

MPU3Board::MPU3Board(MPU3Machine machine, MPU3Services services)
    : m_(machine),
      s_(services),
      cpu_(bus_, cpu6800::CoreServices{m_.Log, m_.Debug}),
      pia_(m_.Log),
      ptm_(m_.Log),
      tone_(m_.Log, m_.Errors),
      reels_(std::span<chips::ReelDriveState, 6>(reelStates_), s_.Random, s_.Boxes),
      dataLine_(s_.Online, m_.Errors, s_.Random) {
    ptm_.SetMPU3Wiring(true);
    reels_.SetStopMachine([this] { m_.Running.Stop(); });
    tone_.SetStream(&s_.Tone);
}

int32_t MPU3AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    return mpu3sys83::SixEightAutoSpeedStep(cyclesPerFrame, d);
}

bool MPU3Board::Start() {
    m_.Run.CyclesPerFrame = kMPU3StartCyclesPerFrame;
    m_.Running.Start();
    inLoop_ = true;
    boards::ReportStart(m_.Log, m_.Run, "m6800", "MPU3");
    window_.Restart(s_.Clock);
    loop_.CycleMark = cpu_.regs.TotalCycles;
    LoadLampTimes();
    return true;
}

void MPU3Board::SingleStep() {
    m_.Run.SingleStep = 1;
    if (!Start()) m_.Run.SingleStep = 0;
}

boards::SliceEnd MPU3Board::RunSlice() {
    inSlice_ = true;
    tone_.NewSlice();
    watchAccesses_ = mpu3sys83::WatchesAccesses(m_.Debug);
    const auto leave = [this](boards::SliceEnd end) {
        quietEnd_ = 0;
        try {
            SettleDeferred();
        } catch (...) {
            m_.Errors.LogCurrentException("MPU3 Main Loop");
        }
        inSlice_ = false;
        return end;
    };
    const boards::SliceEnd end =
        boards::RunPasses([this] { return m_.Running.Running(); }, [this] { return Pass(); },
                          [&] {
                              leave(boards::SliceEnd::Stopped);
                              StopPass();
                          },
                          [this] {
                              m_.Errors.LogCurrentException("MPU3 Main Loop");
                              m_.Running.Stop();
                              m_.Run.SingleStep = 0;
                          });
    return end == boards::SliceEnd::Stopped ? end : leave(end);
}

void MPU3Board::StopPass() {
    boards::LeaveLoop(
        inLoop_, loop_.FrameCycles, [this] { UpdateMPU3Peripherals(); }, m_.Log, "m6800");
}

// One instruction and everything the board clocks by its cycles. While WAI
// waits the processor is not stepped and the WAI's cycles stand for every
// pass, so the timers that will wake it keep running.
MPU3Board::PassEnd MPU3Board::Pass() {
    cpu6800::M6800Registers& r = cpu_.regs;
    if (r.WaiWait == 0) {
        if (quietEnd_ == 0) {
            cpu_.Execute6800();
        } else if (quietIrqHeld_) {
            QuietLoop<true>();
        } else {
            QuietLoop<false>();
        }
    } else {
        RunWait();
    }
    if (!r.WaiWait && r.InstrCycles == 0) {
        m_.Log.OutMSG("CORE ERR\tZERO Cycles detected" + core::DoDecHex16(r.PC), 1);
    }
    if (!r.WaiWait && DebugAfterStep()) [[unlikely]]
        RecordAfterStep();
    const int32_t ic = r.InstrCycles;
    ClockPTM(ic);
    RunReels(ic);
    RunCoinMechs();
    RunMPU3RS232();
    tone_.StepMPU3Oscillators(ic);
    const MPU3Oscillators& osc = tone_.Oscillators;
    if (osc.Osc1Toggled) {
        const int32_t level = osc.Osc1Level != 0 ? 1 : 0;
        pia_.SetCB1(1, level);
        chips::PIAState& p1 = pia_.PIAs[1];
        p1.IRA = level ? (p1.IRA | 2) : (p1.IRA & ~2);
    }
    if (osc.Osc2Toggled) pia_.SetCA1(2, osc.Osc2Level);
    CheckInterrupts();
    if (++loop_.PassCount >= kMPU3PassTick) {
        loop_.PassCount -= kMPU3PassTick;
        UpdateSegmentTimers();
        ls138_.Tick();
        RunMeters();
    }
    loop_.ToneCycles += ic;
    if (loop_.ToneCycles >= kCyclesPerSample) {
        tone_.MPU3SoundUpdate(kCyclesPerSample, pia_.PIAs[1].CB2Out);
        loop_.ToneCycles -= kCyclesPerSample;
    }
    boards::CountSecond(loop_.SpeedCycles, loop_.FrameCount, loop_.FramesPerEmuSecond,
                        kMPU3CyclesPerSecond, ic);
    if (window_.Due()) Pacing();
    TrackStrobe(ic);
    PassEnd end = PassEnd::Continue;
    loop_.FrameCycles += ic;
    if (loop_.FrameCycles >= m_.Run.CyclesPerFrame) {
        loop_.FrameCycles = 0;
        end = FrameWork();
    }
    if (m_.Run.SingleStep) {
        return boards::EndStep([this] { m_.Running.Stop(); }, m_.Run, inLoop_, loop_.FrameCycles,
                               [this] { UpdateMPU3Peripherals(); });
    }
    if (end == PassEnd::Continue) PlanQuietRun();
    return end;
}

// A quiet run's instructions, each owed while it ended inside the run and
// made no device access but light ones; the one that did not is the pass's
// own. The loop keeps the passes left in a register and makes one test
// after an instruction: the run's end is a total, which a heavy access or
// a halt drops to 0. An interrupt condition that stands masked is taken as
// soon as I clears: only then is every instruction asked about the mask.
// An owed pass reads the clock where the full pass would (when the passes
// left come down to clockAt); a window that closes there may change the
// frame's length, so that pass is the run's last and closes it itself.
template <bool kWatchMask>
void MPU3Board::QuietLoop() {
    cpu6800::M6800Registers& r = cpu_.regs;
    int32_t left = quietPasses_;
    int32_t clockAt = left + 1 - window_.countdown;
    // The passes left at which the run ends or reads the clock.
    int32_t stopAt = std::max(1, clockAt);
    runStart_ = strobeStart_ = r.TotalCycles;
    runPasses_ = 0;
    // No instruction sets it: cleared once, as the first fetch clears it.
    r.ExtraCycles = 0;
    // A device access marks it; it is cleared only where it was marked.
    io_ = IoTouched::None;
    for (;;) {
        // An opcode in the ROM's upper half is read straight from it, as the
        // bus reads it while no access is watched (no run is planned then).
        // One place steps the processor: the decode is inlined here.
        const int32_t pc = r.PC;
        int32_t opcode;
        uint8_t kind;
        if (pc >= 0xC000) {
            opcode = RomByte(pc);
            kind = kQuietKinds[static_cast<size_t>(opcode)];
            if (kind & kLoopHead) [[unlikely]] {
                const int32_t skipped = SkipLoop(opcode, left, clockAt);
                left -= skipped;
                runPasses_ += skipped;
            }
        } else {
            opcode = MPU3Read8(pc);
            kind = kQuietKinds[static_cast<size_t>(opcode)];
        }
        cpu_.ExecuteInRun(opcode);
        if constexpr (kWatchMask) {
            if (r.IFlag == 0) break;
        }
        const bool due = ((kind & kEndsRun) != 0) | (r.TotalCycles >= quietEnd_) |
                         (left <= stopAt) | (io_ != IoTouched::None);
        if (due) [[unlikely]] {
            if ((kind & kEndsRun) != 0 || r.TotalCycles >= quietEnd_ || left <= 1 ||
                io_ == IoTouched::Heavy)
                break;
            if (left <= clockAt) {
                if (!window_.Runs(s_.Clock.Now())) break;
                clockAt -= boards::SpeedWindow::kClockPasses;
                stopAt = std::max(1, clockAt);
            }
            if (io_ != IoTouched::None) {
                io_ = IoTouched::None;
                if (!QuietAfterAccess()) break;
            }
        }
        --left;
        ++runPasses_;
    }
    window_.countdown = left + 1 - clockAt;
    quietEnd_ = 0;
    FlushQuietRun(r.TotalCycles - r.InstrCycles);
}

// Loops reached inside a quiet run that touch nothing but the processor: a
// `BRA` to itself, whose turns take a pass each, and a delay loop `DECA`,
// `DECB` or `DEX` and `BNE` back to it, whose turns take two passes and
// count the register down (the next turn's decrement sets the flags
// afresh). The turns after which the run would still go on, the branch be
// taken and no clock read be due are counted in one step; the last turns,
// and the instruction that ends the run, are stepped as ever. Returns the
// passes counted.
int32_t MPU3Board::SkipLoop(int32_t opcode, int32_t left, int32_t clockAt) {
    cpu6800::M6800Registers& r = cpu_.regs;
    const int32_t pc = r.PC;
    const bool idle = opcode == 0x20;
    if (pc > 0xFFFD) return 0;
    if (idle ? RomByte(pc + 1) != 0xFE : RomByte(pc + 1) != 0x26 || RomByte(pc + 2) != 0xFD)
        return 0;
    const auto& cycles = cpu6800::kOpCycles;
    const int32_t branchCycles = cycles[0x26];
    const int32_t turnCycles = cycles[static_cast<size_t>(opcode)] + (idle ? 0 : branchCycles);
    const int32_t turnPasses = idle ? 1 : 2;
    int32_t turns = std::min({(quietEnd_ - 1 - r.TotalCycles) / turnCycles, (left - 1) / turnPasses,
                              (left - clockAt - 1) / turnPasses});
    if (opcode == 0x09) {
        turns = std::min(turns, (r.X - 1) & 0xFFFF);
        if (turns <= 0) return 0;
        r.X = (r.X - turns) & 0xFFFF;
        r.ZFlag = 0;
    } else if (!idle) {
        int32_t& counter = opcode == 0x4A ? r.A : r.B;
        turns = std::min(turns, (counter - 1) & 0xFF);
        if (turns <= 0) return 0;
        const int32_t before = (counter - turns + 1) & 0xFF;
        counter = (counter - turns) & 0xFF;
        r.VFlag = before == 0x80 ? cpu6800::Flag::V : 0;
        r.NFlag = (counter & 0x80) != 0 ? cpu6800::Flag::N : 0;
        r.ZFlag = 0;
    } else if (turns <= 0) {
        return 0;
    }
    r.InstrCycles = idle ? cycles[0x20] : branchCycles;
    r.TotalCycles += turnCycles * turns;
    return turnPasses * turns;
}

// Every part that counts instructions or cycles, asked how far it can go
// before something happens: a time-out, a reel, a coin, an oscillator
// edge, the slow tick, the tone, the speed second or the frame. Nothing is planned while the data
// port works, an interrupt is about to be taken or the board is single-stepped.
void MPU3Board::PlanQuietRun() {
    quietEnd_ = 0;
    // A watch halts at the access that hits it, so every instruction is a
    // pass of its own while the debugger checks accesses.
    if (watchAccesses_) return;
    const cpu6800::M6800Registers& r = cpu_.regs;
    if (!inSlice_ || eager_ || m_.Run.SingleStep || r.WaiWait || irq_.NmiPending) return;
    // The trace and the register check look at every instruction, and so
    // do the breaks.
    if (DebugAfterStep() || m_.Debug.MainDebugState.AnyInstructionCheck()) return;
    if (!dataLine_.Idle(pia_.PIAs[4].CA2Out)) return;
    quietIrqHeld_ = IrqConditionHolds();
    if (quietIrqHeld_ && !r.IFlag) return;
    int64_t quiet = CyclesToNextDeadline();
    const MPU3Oscillators& osc = tone_.Oscillators;
    if (loop_.ToneCycles < 0 || loop_.ToneCycles >= kCyclesPerSample) return;
    const int32_t passes = std::min(kMPU3PassTick - loop_.PassCount, osc.Osc1Count);
    if (quiet <= 0 || passes <= 1) return;
    // The run ends short of the total's wrap, so its totals need no
    // unwrapping: no instruction takes more than kLongestInstruction cycles.
    const int32_t total = r.TotalCycles;
    quiet =
        std::min<int64_t>(quiet, int64_t{cpu6800::kTotalCyclesLimit} - total - kLongestInstruction);
    if (quiet <= 0) return;
    quietEnd_ = total + static_cast<int32_t>(quiet);
    quietPasses_ = passes;
}

// A WAI wait's passes before the next one at which anything can happen,
// done in one go: while the processor waits, a pass only counts its cycles
// into the parts the board clocks, so every pass before the next deadline
// (a time-out, a reel, a coin, an oscillator edge, the slow tick, the speed
// second, the frame or a speed window that closes) does what the others
// do. The tone's samples are no deadline: the first tops its queue up and
// the others find it full. The pass at the deadline is run in full after
// them. An interrupt the mask holds off leaves the wait as it is; one it
// lets through is taken at the next pass.
void MPU3Board::RunWait() {
    if (watchAccesses_ || !inSlice_ || eager_ || m_.Run.SingleStep) return;
    if (irq_.IrqPending || irq_.NmiPending) return;
    if (DebugAfterStep() || m_.Debug.MainDebugState.AnyInstructionCheck()) return;
    const cpu6800::M6800Registers& r = cpu_.regs;
    const int32_t ic = r.InstrCycles;
    // A pass longer than a sample would owe the tone more than one.
    if (ic < 1 || ic > kCyclesPerSample) return;
    if (loop_.ToneCycles < 0 || loop_.ToneCycles >= kCyclesPerSample) return;
    if (!dataLine_.Idle(pia_.PIAs[4].CA2Out)) return;
    if (pia_.PIAs[3].ORB != reelsOptoORB_) return;
    const bool held = IrqConditionHolds();
    if (held && !r.IFlag) return;
    const int64_t quiet = CyclesToNextDeadline();
    const MPU3Oscillators& osc = tone_.Oscillators;
    const int64_t passes = std::min(
        {int64_t{kMPU3PassTick} - loop_.PassCount, int64_t{osc.Osc1Count}, (quiet - 1) / ic + 1});
    if (passes <= 1) return;
    // Every pass but the last may be owed. The clock is read where the full
    // passes would read it; a window that still runs there changes nothing
    // but its countdown, one that closes may change the frame's length, so
    // that pass is run in full.
    int64_t owed = 0;
    while (owed < passes - 1) {
        const int64_t plain = std::max(window_.countdown - 1, 0);
        if (passes - 1 - owed <= plain) {
            window_.countdown -= static_cast<int32_t>(passes - 1 - owed);
            owed = passes - 1;
            break;
        }
        owed += plain;
        window_.countdown = 1;
        if (!window_.Runs(s_.Clock.Now())) break;
        window_.countdown = boards::SpeedWindow::kClockPasses;
        ++owed;
    }
    if (owed == 0) return;
    const auto n = static_cast<int32_t>(owed);
    const int32_t cycles = n * ic;
    AdvancePasses(n, cycles, held);
    m_.Strobe.StrobeCycles[0] += cycles;
    m_.Strobe.PreviousStrobe = m_.Strobe.CurrentStrobe;
    loop_.FrameCycles += cycles;
}

// The cycles until the first thing a run of passes must not step over: a
// timer or reel deadline, the coin's pulse or lock-out, oscillator 2's edge,
// the speed second or the frame.
int64_t MPU3Board::CyclesToNextDeadline() {
    int64_t quiet = ptmClock_.NextDue([this] { return ptm_.QuietCycles(); });
    auto until = [&quiet](int64_t due) { quiet = std::min(quiet, due); };
    until(reelsClock_.NextDue([this] { return reels_.MPU3QuietCycles(); }));
    if (loop_.CoinDelay > 0) {
        until(loop_.CoinDelay);
    } else if (loop_.CoinLockout > 0) {
        until(loop_.CoinLockout);
    }
    until(tone_.Oscillators.Osc2Count);
    until(static_cast<int64_t>(kMPU3CyclesPerSecond) - loop_.SpeedCycles);
    until(static_cast<int64_t>(m_.Run.CyclesPerFrame) - loop_.FrameCycles);
    return quiet;
}

// What `passes` passes of `cycles` in all do to the timers, reels, coins,
// oscillators, tone and counters when no deadline falls inside them.
void MPU3Board::AdvancePasses(int32_t passes, int32_t cycles, bool irqHeld) {
    ClockPTM(cycles);
    RunReels(cycles);
    if (loop_.CoinDelay > 0) {
        loop_.CoinDelay -= cycles;
        loop_.CoinLockout = kMPU3CoinLockout;
    } else if (loop_.CoinLockout > 0) {
        loop_.CoinLockout -= cycles;
    }
    MPU3Oscillators& osc = tone_.Oscillators;
    osc.Osc1Count -= passes;
    osc.Osc2Count -= cycles;
    osc.Osc1Toggled = osc.Osc2Toggled = 0;
    if (irqHeld) m_.Run.IrqSource = (ptm_.PTMs[0].Status & 0x80) ? 3 : 1;
    loop_.PassCount += passes;
    loop_.ToneCycles += cycles;
    if (loop_.ToneCycles >= kCyclesPerSample) {
        // The tone tops its queue up once; the passes after the first find
        // it full.
        tone_.MPU3SoundUpdate(kCyclesPerSample, pia_.PIAs[1].CB2Out);
        loop_.ToneCycles %= kCyclesPerSample;
    }
    loop_.SpeedCycles += cycles;
}

// What every deferred pass would have done, done once for their total: no
// deadline fell inside them.
void MPU3Board::FlushQuietRun(int32_t total) {
    if (runPasses_ == 0) return;
    const int32_t cycles = total - runStart_;
    const int32_t passes = runPasses_;
    runStart_ = total;
    runPasses_ = 0;
    AdvancePasses(passes, cycles, quietIrqHeld_);
    SettleStrobeCycles(total);
    m_.Strobe.PreviousStrobe = m_.Strobe.CurrentStrobe;
    loop_.FrameCycles += cycles;
}

// A reset or a loaded state owes nothing and plans afresh.
void MPU3Board::ClearDeferred() {
    ptmClock_.Clear();
    reelsClock_.Clear();
    reelsOptoORB_ = -1;
    quietEnd_ = quietPasses_ = runStart_ = strobeStart_ = runPasses_ = 0;
}

bool MPU3Board::IrqConditionHolds() const {
    const auto& pias = pia_.PIAs;
    return (pias[2].CRA & 0x81) == 0x81 || (pias[1].CRB & 0x81) == 0x81 ||
           (pias[4].CRA & 0x81) == 0x81 || (pias[4].CRA & 0x68) == 0x48 ||
           (ptm_.PTMs[0].Status & 0x80) != 0;
}

// Clocking in one go what no time-out falls in gives what clocking it
// instruction by instruction gives.
void MPU3Board::ClockPTM(int32_t cycles) {
    if (ptmClock_.Defer(cycles)) return;
    ptm_.ClockMPU3PTM(ptmClock_.Take() + cycles);
    ptmClock_.Reopen(inSlice_ && !eager_ ? ptm_.QuietCycles() : 0);
}

void MPU3Board::SettlePTM() {
    ptmClock_.Settle([this](int32_t owed) { ptm_.ClockMPU3PTM(owed); });
}

// The reels' optos read the same until a reel moves or PIA 3's port B
// changes, which ends any deferral.
void MPU3Board::RunReels(int32_t cycles) {
    chips::PIAState& opto = pia_.PIAs[3];
    if (opto.ORB == reelsOptoORB_ && reelsClock_.Defer(cycles)) return;
    reels_.RunMPU3Reels(reelsClock_.Take() + cycles, opto);
    reelsOptoORB_ = opto.ORB;
    reelsClock_.Reopen(inSlice_ && !eager_ ? reels_.MPU3QuietCycles() : 0);
}

void MPU3Board::SettleReels() {
    reelsClock_.Settle([this](int32_t owed) { reels_.RunMPU3Reels(owed, pia_.PIAs[3]); });
}

// The 20 ms wall-time window and the automatic speed: the target is 20,000
// cycles per window, the MPU3's 1 MHz.
void MPU3Board::Pacing() {
    if (!window_.Close(s_.Clock)) return;
    const int32_t total = cpu_.regs.TotalCycles;
    int32_t d = total - loop_.CycleMark;
    if (d < 0) d += cpu6800::kTotalCyclesLimit + 1;
    loop_.CycleMark = total;
    boards::SetFrameLength(m_.Run, m_.Options.FPSDefault, kMPU3CyclesPerSecond, d,
                           MPU3AutoSpeedStep);
    loop_.ShownSpeed = static_cast<float>(d) / boards::SpeedWindow::kWindowCycles;
}

bool MPU3Board::QuietAfterAccess() {
    if (IrqConditionHolds() != quietIrqHeld_) return false;
    MoveStrobe();
    return true;
}

void MPU3Board::TrackStrobe(int32_t cycles) {
    m_.Strobe.StrobeCycles[0] += cycles;
    MoveStrobe();
}

// The lamp strobe the three CA2 lines select; the strobe just left gains
// the time it was selected.
void MPU3Board::StrobeMoved() {
    machine::LampStrobe& s = m_.Strobe;
    const int32_t total = cpu_.regs.TotalCycles;
    const int32_t elapsed = total - s.LastStrobeChange;
    // Every strobe but the one just left loses the time, with no branch on
    // which that one is; then that one, from its time kept aside, gains it.
    const int32_t left = s.PreviousStrobe;
    const bool column = static_cast<uint32_t>(left) < 8;
    int32_t kept = column ? s.StrobeOnTime[static_cast<size_t>(left)] : 0;
    for (size_t i = 0; i < 8; ++i) {
        const int32_t on = std::max(s.StrobeOnTime[i] - elapsed, 0);
        s.StrobeOnTime[i] = on > machine::LampStrobe::kMaxOnTime ? 0 : on;
    }
    if (column) {
        kept += elapsed;
        if (kept > machine::LampStrobe::kMaxOnTime) kept = 0;
        s.StrobeOnTime[static_cast<size_t>(left)] = kept;
        s.StrobeLit[static_cast<size_t>(left)] = kept > machine::LampStrobe::kLitOnTime ? 255 : 0;
    }
    s.LastStrobeChange = total;
}

MPU3Board::PassEnd MPU3Board::FrameWork() {
    UpdateMPU3Peripherals();
    if (boards::ServeFrameRequests(loop_.SaveStateRequest, loop_.EndOnlineGameRequest, saveState_))
        m_.Running.Stop();
    return PassEnd::EventPump;
}

// A PIA's interrupt flag counts while its enable bit is set; the PTM's
// status bit 7 is source 3. No device raises an NMI: only a restored state
// can hold one pending.
void MPU3Board::CheckInterrupts() {
    const auto& pias = pia_.PIAs;
    if ((pias[2].CRA & 0x81) == 0x81 || (pias[1].CRB & 0x81) == 0x81 ||
        (pias[4].CRA & 0x81) == 0x81 || (pias[4].CRA & 0x68) == 0x48) {
        irq_.IrqPending = 1;
        m_.Run.IrqSource = 1;
    }
    if (ptm_.PTMs[0].Status & 0x80) {
        m_.Run.IrqSource = 3;
        irq_.IrqPending = 1;
    }
    irq_.Offer([this] { ServiceInterrupts(); });
}

void MPU3Board::ServiceInterrupts() {
    if (irq_.NmiLine) DoNMI();
    if (irq_.IrqLine && cpu_.regs.IFlag == 0) DoIRQ();
}

// The IRQ box halts on the sources whose boxes are ticked ("MPU PIA", "Snd
// PIA", "Timer 1").
void MPU3Board::DoIRQ() {
    const int32_t source = m_.Run.IrqSource;
    mpu3sys83::IRQEntryMessage(
        source,
        source >= 1 && source <= 3 && m_.Debug.HaltIrqSource[static_cast<size_t>(source)] != 0,
        m_.Debug, m_.Log);
    ++irqEntries_;
    cpu_.EnterInterrupt(cpu6800::Vector::IRQ);
}

void MPU3Board::DoNMI() {
    mpu3sys83::NMIEntryMessage(m_.Debug, m_.Log);
    ++nmiEntries_;
    cpu_.EnterInterrupt(cpu6800::Vector::NMI);
}

// The power-on state. A reset also ends a pending WAI: the processor starts
// again at its reset vector, not stopped until an interrupt.
void MPU3Board::ResetMPU3() {
    const boards::ResetSteps step{m_.Errors, "ResetMPU3"};
    step([&] { m_.Running.Loop = 0; });
    step([&] { cpu6800::Init6800Tables(m_.OpTables, m_.Log); });
    step([&] { debugger::InitDisassemblyTables6800(m_.Debug.Tables); });
    step([&] {
        std::fill_n(m_.Memory.RAMSpace.begin(), kMPU3RAMSize, uint8_t{0});
        cpu_.ResetRegisters(MPU3Read16(cpu6800::Vector::Reset));
        // A reset inside WAI would leave the processor waiting with its IRQ
        // masked and no NMI source: the program would never start again.
        cpu_.regs.WaiWait = 0;
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6800 CPU Reset Ok"), 0);
    });
    step([&] {
        ptm_.ResetPTMs();
        pia_.ResetPIAs();
        ls138_.Reset();
        render::ResetAlphaDisplay(m_.Layout.Alphas[0]);
    });
    step([&] { InitPeripherals(); });
    step([&] { tone_.ResetMPU3Sound(); });
    step([&] { tone_.ResetMPU3Oscillators(); });
    step([&] {
        m_.Run.AutoSpeed = 1;
        m_.Options.AutoSpeed = 1;
    });
    step([&] { ResetMPU3RS232(); });
    // The interrupt requests and lines, the loop's counters, the speed
    // meter, the coin timing and the triac and meter bytes the map took at
    // the last PIA writes are left as they were.
    step([&] {
        ClearDeferred();
        nmiEntries_ = irqEntries_ = 0;
    });
    step([&] { s_.Frames.AfterReset(); });
}

// The speed window is wall time, which means nothing to another run: a
// loaded state's window starts at the load.
void MPU3Board::PostLoad() {
    ClearDeferred();
    window_.Restart(s_.Clock);
    LoadLampTimes();
    SyncReelsToLayout();
}

std::vector<boards::NamedValue> MPU3Board::Registers() const {
    // Bits 6 and 7 of the condition codes read as set on this processor.
    return RegisterList(0xC0, true);
}

}  // namespace orvex::mpu3

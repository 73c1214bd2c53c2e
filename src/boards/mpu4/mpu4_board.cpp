#include "boards/mpu4/mpu4_board.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "boards/common/slice_loop.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::mpu4 {

using core::StatusLine;

namespace {

// A lamp bank no program writes would otherwise count up until the counter
// overflowed; beyond twice the lamp-time limit every lamp step gives the
// same clamped result.
constexpr int32_t kLampTimeCap = 2 * render::kLampTimeLimit;

inline void AddLampTime(int32_t& counter, int32_t cycles) {
    if (counter < kLampTimeCap) counter += cycles;
}

}  // namespace

MPU4Board::MPU4Board(MPU4Machine machine, MPU4Services services)
    : m_(machine),
      s_(services),
      cpu_(bus_, cpu6809::CoreServices{m_.Log, m_.Debug, &m_.Errors}),
      pia_(m_.Log),
      ptm_(m_.Log),
      hoppers_(s_.Online, s_.Samples, s_.Random),
      reels_(std::span<chips::ReelDriveState, 6>(reelStates_), s_.Random, s_.Boxes),
      dataLine_(s_.Online, m_.Errors, s_.Random) {
    ptm_.SetMPU3Wiring(false);
    reels_.SetStopMachine([this] { m_.Running.Stop(); });
    pia_.BoardHooks().computeIrqOutputs = true;
    s_.SoundChips.AttachBoard(&ptm_.PTMs[1], &m_.Log);
}

bool MPU4Board::LoadROMs() {
    return LoadMPU4ROM();
}

void MPU4Board::RefreshDebugSwitches() {
    const bool debugOn = m_.Debug.DebugDisabled[0] == 0;
    const debugger::DebuggerState& state = m_.Debug.MainDebugState;
    accessChecks_ = debugOn && state.AnyAccessCheck();
    decoderChecks_ = cpu_.DecoderChecksWanted();
    instrTrace_ = debugOn && state.STrace != 0;
    coreErrors_ = debugOn && state.CoreErrors != 0;
    pia_.BoardHooks().buildIrqText = debugOn;
}

bool MPU4Board::Start() {
    loop_.SynthCycles = 0;
    if (m_.Options.FPSDefault == 0) m_.Options.FPSDefault = 60;
    m_.Run.CyclesPerFrame = MPU4CyclesPerFrame(m_.Options.FPSDefault);
    m_.Running.Start();
    inLoop_ = true;
    if (!m_.Run.SingleStep) m_.Log.OutMSG(StatusLine(core::LogLevel::Running, "m6809 STARTED"), 0);
    m_.Log.OutBoxMSG("MPU4 STARTED", 0);
    loop_.WindowStart = s_.Clock.Now();
    return true;
}

void MPU4Board::SingleStep() {
    m_.Run.SingleStep = 1;
    if (!Start()) m_.Run.SingleStep = 0;
}

boards::SliceEnd MPU4Board::RunSlice() {
    // Whatever reads the board between slices sees every step taken.
    struct SliceScope {
        MPU4Board& board;
        explicit SliceScope(MPU4Board& b) : board(b) {
            board.inSlice_ = true;
            board.maxSliceDepth_ = std::max(board.maxSliceDepth_, ++board.sliceDepth_);
        }
        ~SliceScope() {
            --board.sliceDepth_;
            board.SettlePTM();
            board.SettleReels();
            board.SettleLampBanks();
            board.inSlice_ = false;
        }
    } scope(*this);
    RefreshDebugSwitches();
    ptmClock_.Reopen(0);
    reelsClock_.Reopen(0);
    piaDirty_ = kAllPias;
    quietEnd_ = 0;
    for (;;) {
        if (!m_.Running.Running()) {
            StopPass();
            return boards::SliceEnd::Stopped;
        }
        try {
            const PassEnd end = decoderChecks_ ? Pass<true>() : Pass<false>();
            if (end == PassEnd::EventPump) return boards::SliceEnd::EventPump;
            if (end == PassEnd::Stepped) return boards::SliceEnd::Stepped;
        } catch (...) {
            m_.Errors.LogCurrentException("MPU4 Main Loop");
            m_.Running.Stop();
            m_.Run.SingleStep = 0;
        }
    }
}

void MPU4Board::StopPass() {
    EndQuietRun();
    if (!inLoop_) return;
    inLoop_ = false;
    loop_.FrameCycles = 0;
    UpdateMPU4Peripherals();
    UpdateDebug();
    m_.Log.OutMSG(StatusLine(core::LogLevel::Stopped, "m6809 STOPPED"), 0);
}

void MPU4Board::PreSave() {
    EndQuietRun();
    SettlePTM();
    SettleReels();
    SettleLampBanks();
}

void MPU4Board::PostLoad() {
    WireAltBank();
    piaDirty_ = kAllPias;
    quietEnd_ = 0;
    quietPassMark_ = quietPassesLeft_;
    ptmClock_.Clear();
    reelsClock_.Clear();
    clockCountdown_ = 0;
    loop_.WindowStart = s_.Clock.Now();
}

int32_t AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    int32_t cpf = cyclesPerFrame;
    if (d > 44400) cpf -= 5000;
    if (d > 42400) cpf -= 35;
    if (d > 40400) cpf -= 30;
    if (d > 38400) cpf -= 25;
    if (d > 36400) cpf -= 10;
    if (d > 34400)
        cpf -= 7;
    else if (d != 34400)
        cpf += 5;
    if (d < 32400) cpf += 10;
    if (d < 30400) cpf += 20;
    if (d < 28400) cpf += 30;
    if (d < 26400) cpf += 40;
    if (d < 24400) cpf += 50;
    return std::clamp(cpf, machine::kMinCyclesPerFrame, machine::kMaxCyclesPerFrame);
}

void MPU4Board::CloseSpeedWindow(int32_t d) {
    if (m_.Run.AutoSpeed) {
        m_.Run.CyclesPerFrame = AutoSpeedStep(m_.Run.CyclesPerFrame, d);
    } else if (m_.Options.FPSDefault == 0) {
        m_.Options.FPSDefault = 60;
        m_.Run.CyclesPerFrame = MPU4CyclesPerFrame(60);
    }
    loop_.ShownSpeed = static_cast<float>(d) / 20000.0f;
}

// Steps 1-3 of a pass: the speed meter and the wall-time window.
void MPU4Board::PassHead() {
    cpu6809::M6809Registers& r = cpu_.regs;
    // 1. Speed meter.
    if (loop_.SpeedCycles < kMPU4CyclesPerSecond) {
        loop_.SpeedCycles += r.InstrCycles;
    } else {
        loop_.FramesPerEmuSecond = loop_.FrameCount;
        loop_.FrameCount = 0;
        loop_.SpeedCycles -= kMPU4CyclesPerSecond;
    }
    // 2-3.
    if (--clockCountdown_ <= 0) ReadWallClock();
    if (quietEnd_ != 0) {
        const int32_t secondLeft = kMPU4CyclesPerSecond - loop_.SpeedCycles;
        quietEnd_ = secondLeft > 0 ? std::min(quietEnd_, r.TotalCycles + secondLeft) : 0;
    }
}

// The 20 ms wall-time window. Reading the clock costs as much as a few
// instructions, so it is read every kClockPasses passes: a window closes at
// most that many instructions late.
void MPU4Board::ReadWallClock() {
    clockCountdown_ = kClockPasses;
    const auto now = s_.Clock.Now();
    if (now - loop_.WindowStart < std::chrono::milliseconds(20)) return;
    const int32_t total = cpu_.regs.TotalCycles;
    loop_.CycleNow = total;
    const int32_t d = loop_.CycleNow - loop_.CycleMark;
    loop_.WindowStart = now;
    loop_.CycleMark = total;
    CloseSpeedWindow(d);
    // The frame length may have changed.
    quietEnd_ = 0;
}

// 4-5. One instruction; a processor waiting after CWAI lets time pass.
// Without access checks an opcode in the ROM window is read straight from
// the bank, as the bus would read it. A DECA or DECB may open a countdown
// loop and a BRA may branch to itself, whose quiet passes are counted in
// one go (SkipLoop). While the debugger wants none of the decoder's checks
// the processor steps without them.
template <bool kDecoderChecks>
[[gnu::always_inline]] inline int32_t MPU4Board::StepProcessor(bool directFetch, int32_t clockAt) {
    cpu6809::M6809Registers& r = cpu_.regs;
    if (cpu_.IsWaiting()) {
        r.InstrCycles = kWaitCycles;
        r.TotalCycles += kWaitCycles;
        if (r.TotalCycles > cpu6809::kTotalCyclesWrap) r.TotalCycles -= cpu6809::kTotalCyclesWrap;
    } else if (const int32_t pc = r.pc; directFetch && pc >= 0x1000) {
        const int32_t opcode = BankedROM(pc);
        if ((opcode & 0xEF) == 0x4A || opcode == 0x20) [[unlikely]]
            SkipLoop(opcode, clockAt);
        cpu_.ExecuteFetched<kDecoderChecks>(opcode);
    } else {
        cpu_.Execute6809<kDecoderChecks>();
    }
    return r.InstrCycles;
}

// Loops reached inside a quiet run that touch nothing but the processor: a
// `BRA` to itself, whose turns take 3 cycles and a pass each, and a delay
// loop `DECx / BNE` back to the DECx, whose turns decrement the register
// and take 5 cycles and two passes (the DECx sets the flags the next turn
// reads afresh). The turns after which the run would still go on, the
// branch be taken and no clock read be due are taken in one step; the last
// turns, and the instruction that ends the run, are stepped as ever.
void MPU4Board::SkipLoop(int32_t opcode, int32_t clockAt) {
    cpu6809::M6809Registers& r = cpu_.regs;
    const int32_t pc = r.pc;
    const bool idle = opcode == 0x20;
    if (quietEnd_ == 0 || piaDirty_ != 0 || (quietIrqPending_ && !r.I) || !m_.Running.Running() ||
        pc > 0xFFFD)
        return;
    if (idle ? BankedROM(pc + 1) != 0xFE : BankedROM(pc + 1) != 0x26 || BankedROM(pc + 2) != 0xFD)
        return;
    const debugger::DebuggerSettings& debug = m_.Debug;
    if (debug.DebugDisabled[0] == 0 && debug.MainDebugState.AnyInstructionCheck()) return;
    const int32_t left = quietPassesLeft_;
    const int32_t cyclesLeft = std::min(quietEnd_, quietSynthEnd_) - 1 - r.TotalCycles;
    if (idle) {
        const int32_t turns = std::min({cyclesLeft / 3, left - 1, left - clockAt - 1});
        if (turns <= 0) return;
        r.InstrCycles = 3;
        r.TotalCycles += 3 * turns;
        quietPassesLeft_ = left - turns;
        return;
    }
    int32_t& counter = opcode == 0x4A ? r.A : r.B;
    const int32_t turns =
        std::min({(counter - 1) & 0xFF, cyclesLeft / 5, (left - 1) / 2, (left - clockAt - 1) / 2});
    if (turns <= 0) return;
    const int32_t before = (counter - turns + 1) & 0xFF;
    counter = (counter - turns) & 0xFF;
    r.V = before == 0x80 ? cpu6809::Flag::V : 0;
    r.N = counter & 0x80 ? cpu6809::Flag::N : 0;
    r.Z = 0;
    r.InstrCycles = 3;
    r.TotalCycles += 5 * turns;
    quietPassesLeft_ = left - 2 * turns;
}

template <bool kDecoderChecks>
MPU4Board::PassEnd MPU4Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    PassHead();
    int32_t ic = 0;
    // The passes of a quiet run: the instruction just stepped is deferred
    // while it ends inside the run. A deferred pass's head only reads the
    // clock; the speed meter takes the run's cycles when they are flushed
    // (the run is bounded so that its second does not end inside it).
    // The clock countdown runs with the passes left: it is due when they
    // come down to clockAt.
    int32_t clockAt = quietPassesLeft_ - clockCountdown_;
    const MPU4RunFlags& running = m_.Running;
    const bool directFetch = !accessChecks_;
    for (;;) {
        ic = StepProcessor<kDecoderChecks>(directFetch, clockAt);
        if (static_cast<uint32_t>(ic - 1) >= kMaxQuietStep || r.TotalCycles >= quietEnd_ ||
            quietPassesLeft_ <= 1 || (quietIrqPending_ && !r.I) || !running.Running())
            break;
        const int32_t left = --quietPassesLeft_;
        if (piaDirty_ != 0) MoveStrobeLines();
        if (r.TotalCycles >= quietSynthEnd_) [[unlikely]]
            SoundTickInRun();
        if (left <= clockAt) {
            ReadWallClock();
            clockAt = left - clockCountdown_;
        }
    }
    clockCountdown_ = quietPassesLeft_ - clockAt;
    if (QuietPassesDeferred()) {
        int32_t before = r.TotalCycles - ic;
        if (before < 0) before += cpu6809::kTotalCyclesWrap;
        FlushQuietRun(before);
    }
    quietEnd_ = 0;
    if (ic == 0) {
        m_.Log.OutMSG(StatusLine("CORE ERR", "ZERO Cycles detected" + core::DoDecHex16(r.pc)), 1);
    }
    // 6.
    if (instrTrace_) RecordTrace();
    // 7. Timers and the sound board.
    const int32_t soundSystem = s_.SoundChips.SoundSystemType();
    ClockPTM(ic);
    auto& pias = pia_.PIAs;
    const uint32_t passDue = piaDirty_;
    piaDirty_ = 0;
    if (soundSystem == 1) {
        if (passDue) pia_.UpdateControlLines(0, 6, passDue);
        s_.SoundChips.TickOki(ic);
    } else {
        if (passDue) pia_.UpdateControlLines(1, 6, passDue);
        if (soundSystem == 2) {
            s_.SoundChips.TickNec(ic);
        } else if (pias[3].CB2Out == 0 && pias[4].CA2Out == 0 && pias[4].CB2Out != 0) {
            s_.SoundChips.AYWriteRegister(ayRegister_, ayLatch_);
        }
    }
    if (passDue) {
        // Main-board PIAs (records 1-6) before the sound-board PIA (record 0).
        piaIrqSource_ = 0;
        for (int32_t i = 1; i <= 6 && piaIrqSource_ == 0; ++i) {
            const chips::PIAState& p = pias[static_cast<size_t>(i)];
            if (p.IRQA || p.IRQB) piaIrqSource_ = 1;
        }
        if (piaIrqSource_ == 0 && (pias[0].IRQA || pias[0].IRQB)) piaIrqSource_ = 2;
    }
    // 8.
    CheckInterrupts();
    // 9. Synthesiser and sample streams.
    loop_.SynthCycles += ic;
    if (loop_.SynthCycles >= 500) {
        loop_.SynthCycles -= 500;
        SoundTick(soundSystem);
    }
    // 10. Lamp time.
    machine::LampStrobe& st = m_.Strobe;
    AddLampTime(st.StrobeCycles[0], ic);
    AddLampTime(st.StrobeCycles[1], ic);
    if (m_.Options.LampExtender == 2) {
        AddLampTime(st.StrobeCycles[3], ic);
        AddLampTime(st.StrobeCycles[2], ic);
    } else if (m_.Options.LampExtender == 1) {
        AddLampTime(st.StrobeCycles[2], ic);
    }
    // 11.
    TrackStrobe();
    // 12. The 50 Hz input and the segment holds.
    loop_.Hz50Cycles += ic;
    if (loop_.Hz50Cycles >= kHz50HalfPeriod) {
        loop_.Hz50Cycles -= kHz50HalfPeriod;
        chips::PIAState& p = pias[2];
        p.IRB ^= 0x04;
        p.CA1 = (p.IRB & 0x04) ? 1 : 0;
        piaDirty_ |= 1u << 2;
        UpdateSegmentTimers();
    }
    // 13. Slow tick.
    if (++loop_.InstrCounter >= 1000) {
        loop_.InstrCounter -= 1000;
        hoppers_.RunMPU4Hoppers();
        hoppers_.RunHopper(0);
        RunMeters();
        if (loop_.TestSwitchHold > 0 && --loop_.TestSwitchHold == 0) {
            m_.Switches.At(21, m_.CurrentProfile).State = 0;
            // The switch window shows the release as it showed the press.
            ++switchWindowRefreshes_;
        }
    }
    // 14. Prize-mechanism echo.
    if (m_.Options.PrizeEnable) {
        if (pias[6].ORB & 0x10) {
            for (int32_t b = 0; b < 4; ++b) {
                if (pias[5].ORB & (0x80 >> b)) {
                    m_.Switches.At(8 + b, m_.CurrentProfile).State = 1;
                    if (!loop_.PrizeHoldActive) {
                        loop_.PrizeHold = 20000;
                        loop_.PrizeHoldActive = 1;
                    }
                }
            }
        }
        if (loop_.PrizeHold > 0) {
            loop_.PrizeHold -= ic;
            if (loop_.PrizeHold <= 0) {
                for (int32_t s = 8; s <= 11; ++s) m_.Switches.At(s, m_.CurrentProfile).State = 0;
                loop_.PrizeHoldActive = 0;
            }
        }
    }
    // 15-16.
    RunMPU4RS232();
    AdvanceCoinMechs(ic);
    RunReels(ic);
    // 17.
    if (coreErrors_) CheckRegisters();
    // 18. Frame.
    loop_.FrameCycles += ic;
    if (loop_.FrameCycles >= m_.Run.CyclesPerFrame) {
        loop_.FrameCycles -= m_.Run.CyclesPerFrame;
        if (FrameWork() == PassEnd::EventPump && !m_.Run.SingleStep) return PassEnd::EventPump;
    }
    // 19.
    if (m_.Run.SingleStep) {
        m_.Running.Stop();
        m_.Run.SingleStep = 0;
        inLoop_ = false;
        loop_.FrameCycles = 0;
        UpdateMPU4Peripherals();
        UpdateDebug();
        return PassEnd::Stepped;
    }
    PlanQuietRun();
    return PassEnd::Continue;
}

void MPU4Board::PlanQuietRun() {
    quietEnd_ = 0;
    if (piaDirty_ != 0 || accessChecks_ || instrTrace_ || coreErrors_ || m_.Run.SingleStep ||
        m_.Options.PrizeEnable)
        return;
    const int32_t soundSystem = s_.SoundChips.SoundSystemType();
    quietSoundSystem_ = soundSystem;
    const auto& pias = pia_.PIAs;
    if (soundSystem != 1 && pias[3].CB2Out == 0 && pias[4].CA2Out == 0 && pias[4].CB2Out != 0)
        return;
    if (!dataLine_.Idle(pias[3].CA2Out)) return;
    if (loop_.SynthCycles < 0 || loop_.SynthCycles >= 500) return;
    int64_t quiet = ptmClock_.NextDue([this] { return ptm_.QuietCycles(); });
    auto until = [&quiet](int64_t due) { quiet = std::min(quiet, due); };
    // The sample chip is clocked with the run's cycles when the run is
    // flushed, and every access to it ends the run first; the run ends
    // before a line of the chip rises. The sound tick falls inside the run
    // (SoundTickInRun).
    if (soundSystem == 1) until(s_.SoundChips.OkiQuietCycles());
    if (soundSystem == 2) until(s_.SoundChips.NecQuietCycles());
    const machine::LampStrobe& st = m_.Strobe;
    const int32_t extender = m_.Options.LampExtender;
    for (size_t i = 0; i < 4; ++i) {
        const bool counted = i < 2 || (i == 2 && extender >= 1) || (i == 3 && extender == 2);
        if (counted && st.StrobeCycles[i] < kLampTimeCap) until(kLampTimeCap - st.StrobeCycles[i]);
    }
    until(kHz50HalfPeriod - loop_.Hz50Cycles);
    if (m_.Run.CoinPulseLeft > 0) {
        until(m_.Run.CoinPulseLeft);
    } else if (coins_.CoinLockout > 0) {
        until(coins_.CoinLockout);
    }
    for (const S10CoinMechState& mech : coins_.S10CoinMech) {
        if (mech.Timer > 0) until(mech.Timer);
    }
    const int32_t reelMode = m_.Options.ReelExtender[0];
    if (reelMode >= 0 && reelMode <= 2) {
        until(reelsClock_.NextDue([&] { return reels_.MPU4QuietCycles(3 + reelMode); }));
    }
    until(static_cast<int64_t>(m_.Run.CyclesPerFrame) - loop_.FrameCycles);
    quietPassesLeft_ = 1000 - loop_.InstrCounter;
    quietPassMark_ = quietPassesLeft_;
    quietIrqPending_ =
        piaIrqSource_ != 0 || (ptm_.PTMs[0].Status & 0x80) || (ptm_.PTMs[1].Status & 0x80);
    // The run ends well before the cycle total wraps, so its totals need no
    // unwrapping: no deferred instruction takes more than kMaxQuietStep.
    const int32_t total = cpu_.regs.TotalCycles;
    quietCycleMark_ = total;
    quietSoundMark_ = total;
    const int64_t end = std::min<int64_t>(
        total + quiet, cpu6809::kTotalCyclesWrap - static_cast<int64_t>(kMaxQuietStep));
    quietEnd_ = end > total ? static_cast<int32_t>(end) : 0;
    quietSynthEnd_ = m_.Sound.SoundSynthType != 0 || soundSystem != 0
                         ? total + (500 - loop_.SynthCycles)
                         : INT32_MAX;
}

// The sound's share of the run so far: the synthesiser count and the
// sample chip, which the sound tick inside a run brings up to date alone.
void MPU4Board::FlushSoundSoFar(int32_t total) {
    const int32_t cycles = total - quietSoundMark_;
    quietSoundMark_ = total;
    loop_.SynthCycles = (loop_.SynthCycles + cycles) % 500;
    if (quietSoundSystem_ == 1) {
        s_.SoundChips.TickOki(cycles);
    } else if (quietSoundSystem_ == 2) {
        s_.SoundChips.TickNec(cycles);
    }
}

void MPU4Board::SoundTick(int32_t soundSystem) {
    if (m_.Sound.SoundSynthType == 2) s_.SoundChips.YMUpdate();
    if (m_.Sound.SoundSynthType == 1) s_.SoundChips.AYUpdate();
    if (soundSystem != 0) {
        s_.SoundChips.RefillChannel(0);
        if (soundSystem == 1) s_.SoundChips.RefillChannel(1);
    }
}

// The instruction just deferred reached the sound tick. Its pass would have
// clocked the sample chip, then done the tick: the sound's share of the run
// so far is flushed (the synthesiser count passing 500 as that pass leaves
// it; nothing else the run owes is read by the tick), and the tick done. The refill may end a
// sample, which sets the chip's line timers: the run then ends before a line rises, as a run
// planned now would. What the lines show meanwhile is read only by an access, which ends the run.
void MPU4Board::SoundTickInRun() {
    const int32_t total = cpu_.regs.TotalCycles;
    FlushSoundSoFar(total);
    SoundTick(quietSoundSystem_);
    quietSynthEnd_ = total + (500 - loop_.SynthCycles);
    int64_t quiet = INT32_MAX;
    if (quietSoundSystem_ == 1) quiet = s_.SoundChips.OkiQuietCycles();
    if (quietSoundSystem_ == 2) quiet = s_.SoundChips.NecQuietCycles();
    quietEnd_ = static_cast<int32_t>(std::min<int64_t>(quietEnd_, total + quiet));
}

// Every deferred pass would have done the same: the totals of the counters
// it steps are what one step by the summed cycles gives, as no deadline
// fell inside them.
void MPU4Board::FlushQuietRun(int32_t total) {
    const int32_t cycles = total - quietCycleMark_;
    const int32_t passes = quietPassMark_ - quietPassesLeft_;
    quietCycleMark_ = total;
    quietPassMark_ = quietPassesLeft_;
    loop_.SpeedCycles += cycles;
    ClockPTM(cycles);
    m_.Run.IrqSource = 0;
    FlushSoundSoFar(total);
    machine::LampStrobe& st = m_.Strobe;
    AddLampTime(st.StrobeCycles[0], cycles);
    AddLampTime(st.StrobeCycles[1], cycles);
    if (m_.Options.LampExtender == 2) {
        AddLampTime(st.StrobeCycles[3], cycles);
        AddLampTime(st.StrobeCycles[2], cycles);
    } else if (m_.Options.LampExtender == 1) {
        AddLampTime(st.StrobeCycles[2], cycles);
    }
    // A strobe line that moves in a run is tracked at the end of its
    // instruction, by MoveStrobeLines or the full pass, never here: the
    // tracking here only notes that the strobe stood.
    st.PreviousStrobe = st.CurrentStrobe;
    loop_.Hz50Cycles += cycles;
    loop_.InstrCounter += passes;
    AdvanceCoinMechs(cycles);
    // No reel moved and the opto port is as the last full pass left it.
    const int32_t reelMode = m_.Options.ReelExtender[0];
    if (reelMode >= 0 && reelMode <= 2) TickReels(reelMode, cycles);
    loop_.FrameCycles += cycles;
}

// The run so far, flushed, with the run's bounds kept. The processor's
// total stands at the end of the last deferred instruction: between passes,
// or inside an instruction, which adds its cycles only when it ends.
void MPU4Board::FlushRunSoFar() {
    FlushQuietRun(cpu_.regs.TotalCycles);
}

// An instruction of a quiet run moved lamp strobe lines: of its pass only
// the control lines and the strobe tracking do anything beyond counting,
// and nothing counted depends on them, so the run goes on after them. Only
// lamps stepped on strobe changes read the lamp time the run owes.
void MPU4Board::MoveStrobeLines() {
    if (m_.Options.MuxDrive) FlushRunSoFar();
    pia_.UpdateControlLines(1, 6, piaDirty_);
    piaDirty_ = 0;
    TrackStrobe();
}

void MPU4Board::EndQuietRun() noexcept {
    quietEnd_ = 0;
    if (!QuietPassesDeferred()) return;
    try {
        FlushRunSoFar();
    } catch (...) {
        m_.Errors.LogCurrentException("MPU4 Main Loop");
    }
}

void MPU4Board::TrackStrobe() {
    machine::LampStrobe& st = m_.Strobe;
    const auto& pias = pia_.PIAs;
    st.PreviousStrobe = st.CurrentStrobe;
    st.CurrentStrobe = (pias[6].CA2Out & 1) * 4 + (pias[2].CA2Out & 1) * 2 + (pias[5].CA2Out & 1);
    if (st.CurrentStrobe == st.PreviousStrobe) return;
    const int32_t total = cpu_.regs.TotalCycles;
    st.ThisStrobeChange = total;
    st.StrobeSpan = st.ThisStrobeChange - st.LastStrobeChange;
    for (int32_t s = 0; s < 8; ++s) {
        int32_t& on = st.StrobeOnTime[static_cast<size_t>(s)];
        if (s == st.PreviousStrobe) {
            on += st.StrobeSpan;
            if (on > machine::LampStrobe::kMaxOnTime) on = 0;
            if (on > machine::LampStrobe::kLitOnTime) {
                st.LastLitOnTime = on;
                st.StrobeLit[static_cast<size_t>(s)] = 255;
            } else {
                st.StrobeLit[static_cast<size_t>(s)] = 0;
            }
        } else {
            on -= st.StrobeSpan;
            if (on < 0) on = 0;
            if (on > machine::LampStrobe::kMaxOnTime) on = 0;
        }
    }
    st.LastStrobeChange = total;
    if (m_.Options.MuxDrive) {
        st.StrobeBase = st.CurrentStrobe * 8;
        MainBankStep(0, st.StrobeBase, st.DriveByte[static_cast<size_t>(st.CurrentStrobe)],
                     st.StrobeCycles[0]);
        st.StrobeCycles[0] = 0;
        MainBankStep(1, 64 + st.StrobeBase, st.DriveByte[static_cast<size_t>(8 + st.CurrentStrobe)],
                     st.StrobeCycles[1]);
        st.StrobeCycles[1] = 0;
    }
}

// Clocking in one go what no timeout falls in gives what clocking it pass by
// pass gives; the board with every check on clocks every pass, as the
// reference the deferring board is held to.
void MPU4Board::ClockPTM(int32_t cycles) {
    if (ptmClock_.Defer(cycles)) return;
    ptm_.ClockMPU4PTM(ptmClock_.Take() + cycles);
    const bool lazy = inSlice_ && !accessChecks_ && !coreErrors_;
    ptmClock_.Reopen(lazy ? ptm_.QuietCycles() : 0);
}

// Before the PTM is read or written, and before anything outside the loop
// can look at it.
void MPU4Board::SettlePTM() {
    ptmClock_.Settle([this](int32_t owed) { ptm_.ClockMPU4PTM(owed); });
}

void MPU4Board::RunReels(int32_t cycles) {
    const int32_t mode = m_.Options.ReelExtender[0];
    if (mode < 0 || mode > 2) return;
    chips::PIAState& opto = pia_.PIAs[2];
    if ((opto.IRB & 0x78) == optoIRB_ && opto.ORB == optoORB_ && reelsClock_.Defer(cycles)) return;
    if (const int32_t owed = reelsClock_.Take(); owed != 0) reels_.TickMPU4Reels(3 + mode, owed);
    reels_.RunMPU4Reels(3 + mode, cycles, opto, mode);
    optoIRB_ = opto.IRB & 0x78;
    optoORB_ = opto.ORB;
    const bool lazy = inSlice_ && !accessChecks_ && !coreErrors_;
    reelsClock_.Reopen(lazy ? reels_.MPU4QuietCycles(3 + mode) : 0);
}

// The reels' share of a quiet run, which no stop or bounce falls in.
void MPU4Board::TickReels(int32_t mode, int32_t cycles) {
    if (reelsClock_.Defer(cycles)) return;
    if (const int32_t owed = reelsClock_.Take(); owed != 0) reels_.TickMPU4Reels(3 + mode, owed);
    reels_.TickMPU4Reels(3 + mode, cycles);
}

// Before a reel is driven, and before anything outside the loop can look at
// the reels.
void MPU4Board::SettleReels() {
    const int32_t mode = m_.Options.ReelExtender[0];
    reelsClock_.Settle([&](int32_t owed) {
        if (mode >= 0 && mode <= 2) reels_.TickMPU4Reels(3 + mode, owed);
    });
}

MPU4Board::PassEnd MPU4Board::FrameWork() {
    UpdateMPU4Peripherals();
    UpdateDebug();
    if (loop_.SaveStateRequest) {
        loop_.SaveStateRequest = 0;
        if (saveState_) saveState_(true);
    }
    if (loop_.EndOnlineGameRequest) {
        loop_.EndOnlineGameRequest = 0;
        if (saveState_) saveState_(false);
        m_.Running.Stop();
    }
    if (++loop_.EventPumpCounter >= 4) {
        loop_.EventPumpCounter = 0;
        return PassEnd::EventPump;
    }
    return PassEnd::Continue;
}

void MPU4Board::CheckInterrupts() {
    m_.Run.IrqSource = 0;
    if (cpu_.regs.I) return;
    int32_t source = piaIrqSource_;
    if (source == 0 && (ptm_.PTMs[0].Status & 0x80)) source = 3;
    if (source == 0 && (ptm_.PTMs[1].Status & 0x80)) source = 4;
    m_.Run.IrqSource = source;
    if (source != 0) DoIRQ();
}

void MPU4Board::DoIRQ() {
    const int32_t source = m_.Run.IrqSource;
    const debugger::DebuggerSettings& debug = m_.Debug;
    if (!cpu_.regs.CwaiWait && debug.HaltOnIRQ == 1 && source >= 1 && source <= 4 &&
        debug.HaltIrqSource[static_cast<size_t>(source)] != 0) {
        static constexpr std::string_view kTexts[] = {"IRQ Called By Mpu4 6821's ",
                                                      "IRQ Called By Sound Board 6821",
                                                      "IRQ Called By PTM1", "IRQ Called By PTM2"};
        m_.Log.OutBoxMSG(kTexts[source - 1], 0);
        m_.Running.Stop();
    }
    cpu_.EnterInterrupt(cpu6809::Interrupt::IRQ);
}

// With the alternative banking the sound-board PIA's CB2 selects the bank:
// the reset of the PIAs puts the machine in bank 1 and holds it there until
// the program first writes that PIA's control register B. The option may be
// changed while the machine runs; the next control-line pass then follows it.
void MPU4Board::WireAltBank() {
    chips::PIAm6821::Hooks& hooks = pia_.BoardHooks();
    if (m_.CurrentTech != core::TechType::MPU4 || !m_.Options.AltBank) {
        hooks.resetBank = nullptr;
        hooks.passBank = nullptr;
        return;
    }
    hooks.resetBank = [this] {
        bank_.BS0 = 1;
        bank_.BS1 = 3;
        bank_.Bank = pia_.PIAs[0].CB2Out;
        bank_.BankBase = 0x10000;
        bank_.AltBankHold = 1;
    };
    hooks.passBank = [this](int32_t cb2Out) {
        if (bank_.AltBankHold) {
            bank_.BS0 = 1;
            bank_.Bank = 1;
        } else {
            bank_.BS0 = bank_.Bank = cb2Out & 1;
        }
        bank_.BS1 = 3;
        bank_.BankBase = bank_.Bank * 0x10000;
    };
}

void MPU4Board::ResetMPU4() {
    SettleLampBanks();
    ptmClock_.Clear();
    reelsClock_.Clear();
    piaDirty_ = kAllPias;
    clockCountdown_ = 0;
    const boards::ResetSteps step{m_.Errors, "ResetMPU4"};
    step([&] { m_.Running.Stop(); });
    step([&] { s_.SoundChips.ClaimChannels(); });
    step([&] { cpu6809::InitTables(m_.OpTables, m_.Log); });
    step([&] { m_.Debug.Tables.Init6809(); });
    step([&] {
        ptm_.ResetPTMs();
        WireAltBank();
        pia_.ResetPIAs();
    });
    step([&] {
        cpu6809::ResetCPU(cpu_, bank_, m_.Options.AltBank, m_.Options.FlipBank, romSizeKB_,
                          m_.Memory, m_.Log);
        for (render::LampRecord& lamp : m_.Layout.Lamps) {
            lamp.LampLit = lamp.LampLevel = lamp.LampPrevLevel = lamp.LampStoredLevel = 0;
            lamp.LampOnTime = lamp.LampOffTime = lamp.LampLastOnTime = lamp.LampSpare = 0;
        }
    });
    step([&] { render::ResetAlphaDisplay(m_.Layout.Alphas[0]); });
    step([&] { InitPeripherals(); });
    step([&] {
        m_.Debug.INITDebug();
        UpdateDebug();
    });
    step([&] {
        const int32_t system = s_.SoundChips.SoundSystemType();
        if (system >= 0 && system <= 2) s_.SoundChips.SetRefillLevel(4000);
        if (system == 1) s_.SoundChips.ResetOki();
        if (system == 2) s_.SoundChips.ResetNec();
    });
    step([&] { s_.SoundChips.InitAY(); });
    step([&] {
        s_.SoundChips.YMInitialize(3579545, 64000);
        s_.SoundChips.YMReset();
    });
    step([&] { ResetMPU4RS232(); });
    step([&] {
        m_.Run.AutoSpeed = 1;
        m_.Options.AutoSpeed = 1;
        m_.Run.CyclesPerFrame = MPU4CyclesPerFrame(m_.Options.FPSDefault);
    });
    step([&] { s_.Frames.AfterReset(); });
}

}  // namespace orvex::mpu4

/*
 * Runs the Scorpion 1 one processor instruction at a time. Each pass executes an instruction, then
 * hands its cycle count to the timer, ACIA, lamps, reels, sound and coin mechanisms, with slower
 * work hung on a pass counter and a frame counter. Interrupt requests collect in irq_ and are
 * raised, served and dropped within one check. Cycles owed from a quiet run reach the board's own
 * parts through FlushOwnParts. A reset rebuilds this state in a fixed order and ends by refreshing
 * the debug display.
 */
#include "boards/scorpion/scorp1_board.h"

#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::scorpion {

using core::StatusLine;

Scorp1Board::Scorp1Board(ScorpMachine machine, ScorpServices services, Scorp1Config& config)
    : ScorpBoardBase(machine, services, ScorpSettings::Of(config), "Scorp1"),
      config_(config),
      cpu_(Scorp1Bus{*this, m_.Memory}, cpu6809::CoreServices{m_.Log, m_.Debug}) {}

Scorp1Board::PassEnd Scorp1Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    ScorpLoopCounters& loop = loop_;
    StepProcessor(*this);
    const int32_t ic = r.InstrCycles;
    CheckInterrupts();
    acia_.RunACIA(ic);
    StepLampStrobe(ic);
    m_.Alpha.RunAlphaFlash(ic);
    RunReels(ic);
    const int32_t soundType = soundType_;
    if (soundType == 2) s_.Sound.NecTick(ic);
    if (soundType == 1) s_.Sound.OkiTick(ic);
    RunCoinMechs(ic);
    loop.SoundTickCycles += ic;
    if (loop.SoundTickCycles >= kSoundTick) {
        // Only a tick that lands exactly on the period refills: the
        // others leave a remainder and skip it.
        loop.SoundTickCycles -= kSoundTick;
        if (loop.SoundTickCycles == 0) {
            if (soundType == 2) s_.Sound.RefillChannel(0);
            if (soundType == 1) {
                s_.Sound.RefillChannel(0);
                s_.Sound.RefillChannel(1);
            }
            s_.Sound.AYUpdate();
        }
    }
    PassEnd end = PassEnd::Continue;
    if (++loop.InstructionCount >= kScorpPassTick) {
        loop.InstructionCount -= kScorpPassTick;
        RunMeters();
        if (!reelsSettled_) CheckReelsSettled();
        // A watchdog at 0 is off; the step from 1 to 0 ends the pass once.
        if (loop.Watchdog > 0 && --loop.Watchdog == 0) end = PassEnd::Watchdog;
        // The ACIA's character-sent hand-shake: a raised TxData completes
        // the character and is taken down.
        if (acia_.State.TxData != 0) {
            acia_.ACIACharReceived();
            acia_.State.TxData = 0;
        }
        if (loop.TestSwitchTimer > 0 && --loop.TestSwitchTimer == 0) columns_.SetSwitchState(5, 0);
    }
    CheckRegistersInPass(r);
    loop.FrameCycles += ic;
    if (loop.FrameCycles >= m_.Run.CyclesPerFrame) {
        // Subtracting rather than zeroing carries the overrun into the next frame, so frames keep
        // their average length. A watchdog end is not overwritten by the event pump's turn.
        loop.FrameCycles -= m_.Run.CyclesPerFrame;
        FrameWork();
        if (end == PassEnd::Continue) end = PassEnd::EventPump;
    }
    if (m_.Run.SingleStep) {
        return boards::EndStep(
            [this] {
                Stop();
                if (stopDotMatrix_) stopDotMatrix_();
            },
            m_.Run, inLoop_, loop.FrameCycles, [this] { UpdatePeripherals(); });
    }
    // A quiet run is planned only when nothing asks the loop to leave.
    if (end == PassEnd::Continue) PlanQuietRun(*this);
    return end;
}

namespace {
// The Scorpion 1 never starts a new slice count, so the count runs past
// 2^31 after some eighteen minutes at 2 MHz: it wraps as the register it
// stands for would.
void CountSliceCycles(int32_t& count, int32_t cycles) {
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 gives
    // -2147483648.
    count = static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(cycles));
}
}  // namespace

void Scorp1Board::AfterStep(const cpu6809::M6809Registers& r) {
    CountSliceCycles(cpu_.regs.SliceCycles, r.InstrCycles);
    if (r.InstrCycles == 0)
        m_.Log.OutMSG(
            StatusLine("Scorp1 CORE ERR", "ZERO Cycles detected" + core::DoDecHex16(r.pc)), 1);
}

// The owed passes' share of the Scorpion 1's own parts: no request was
// raised and every line stayed low.
void Scorp1Board::FlushOwnParts(int32_t cycles) {
    CountSliceCycles(cpu_.regs.SliceCycles, cycles);
    // No test against the period is needed here: PlanOwnParts gives the timer's remaining cycles
    // as a deadline, and the next CheckInterrupts raises the request.
    irq_.TimerCycles += cycles;
    acia_.RunACIA(cycles);
    if (soundType_ == 1) s_.Sound.OkiTick(cycles);
}

// Each line is 1 only during its own service, and an interrupt is taken on
// the line's rise: a request whose mask is set at that pass is lost.
void Scorp1Board::CheckInterrupts() {
    Scorp1InterruptState& q = irq_;
    q.TimerCycles += cpu_.regs.InstrCycles;
    // The excess is kept: with a period of 2000, 1998 + 5 leaves 3, so the average rate holds.
    if (q.TimerCycles >= kScorpTimerPeriod) {
        q.TimerCycles -= kScorpTimerPeriod;
        q.TimerIRQRequest = 1;
    }
    if (q.FIRQRequest) {
        q.FIRQLine = 1;
        ServiceInterrupts();
        q.FIRQLine = 0;
        q.FIRQRequest = 0;
    }
    if (q.TimerIRQRequest) {
        q.IRQLine = 1;
        ServiceInterrupts();
        q.IRQLine = 0;
        q.TimerIRQRequest = 0;
        // Clearing the previous level lets the next request count as a rise; PlanOwnParts also
        // refuses to plan while one of these levels is set.
        q.PrevIRQLine = 0;
        q.PrevFIRQLine = q.FIRQLine;
        return;
    }
    q.PrevIRQLine = q.IRQLine;
    q.PrevFIRQLine = q.FIRQLine;
}

void Scorp1Board::ServiceInterrupts() {
    Scorp1InterruptState& q = irq_;
    cpu6809::M6809Registers& r = cpu_.regs;
    if ((q.NMIPending | q.FIRQLine | q.IRQLine) != 0) {
        // A 6809 waiting in SYNC goes on when an interrupt line is raised even if that interrupt
        // is masked, so this comes before the mask tests.
        r.SyncWait = 0;
        if (q.NMIPending) TakeInterrupt(cpu_, cpu6809::Interrupt::NMI);
    }
    if (q.PrevFIRQLine == 0 && q.FIRQLine == 1 && r.F == 0)
        TakeInterrupt(cpu_, cpu6809::Interrupt::FIRQ);
    if (q.PrevIRQLine == 0 && q.IRQLine == 1 && r.I == 0)
        TakeInterrupt(cpu_, cpu6809::Interrupt::IRQ);
}

void Scorp1Board::ResetScorp1() {
    const boards::ResetSteps step{m_.Errors, "ResetScorp1"};
    step([&] { s_.Sound.ClaimChannels(); });
    step([&] {
        cpu6809::InitTables(m_.OpTables, m_.Log);
        m_.Debug.Tables.Init6809();
    });
    step([&] { acia_.InitACIA(); });
    step([&] { Stop(); });
    step([&] {
        // The 6809 takes its start address from FFFE. It is read from the ROM image directly, so
        // it does not depend on the bank latch, which is set further down.
        cpu_.ResetRegisters(m_.Memory.ROMSpace16[0xFFFE]);
        cpu_.regs.TotalCycles = 0;
        cpu_.regs.InstrCycles = 0;
        cpu_.regs.SliceCycles = 0;
    });
    step([&] {
        // The timer's phase survives the reset: at 1500 cycles into a period of 2000, the next
        // request is still 500 cycles away.
        const int32_t timer = irq_.TimerCycles;
        irq_ = Scorp1InterruptState{};
        irq_.TimerCycles = timer;
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6809 Scorp1 CPUs Reset Ok"), 0);
    });
    step([&] {
        m_.Alpha.Scorp1InitAlphaCHR();
        SetAlphaBrightness();
    });
    step([&] { InitPeripherals(); });
    step([&] { m_.Debug.INITDebug(); });
    step([&] {
        latches_.Bank = 3;
        latches_.WriteGuard = 7;
    });
    step([&] {
        m_.Run.AutoSpeed = 1;
        config_.AutoSpeed = 1;
    });
    step([&] { ResetLampCells(); });
    step([&] {
        // Types 0 to 2 share one refill level, and only 1 and 2 have a sample chip to reset.
        // Another type leaves the level as it was.
        switch (s_.Sound.SoundSystemType()) {
            case 0: s_.Sound.SetRefillLevel(4000); break;
            case 1:
                s_.Sound.SetRefillLevel(4000);
                s_.Sound.OkiReset();
                break;
            case 2:
                s_.Sound.SetRefillLevel(4000);
                s_.Sound.NecResetChip();
                s_.Sound.NecResetLine();
                break;
            default: break;
        }
    });
    step([&] { s_.Sound.AYInit(); });
    step([&] { s_.Frames.AfterReset(); });
    DisplayDebug();
}

bool Scorp1Board::RefreshBoardDebug(ScorpHardwareView& v) {
    if (!boards::RefreshProcessor(
            v, cpu_.regs, m_.Debug, [this](int32_t a) { return Scorp1ReadMemLookup(a); },
            [this](int32_t a) { return Scorp1WriteMemLookup(a); }))
        return false;
    v.ROMPage = latches_.Bank & 3;
    v.MuXVal = latches_.MuxLatch1;
    v.MuxVal2 = latches_.MuxLatch2;
    v.Hz50Current = irq_.TimerCycles;
    // The rows are NMI, IRQ and FIRQ, each as request, line and previous line. NMI has only its
    // pending flag, so the two spare cells fill its other places.
    v.Interrupts = {{{irq_.IRQSpareB, irq_.NMIPending, irq_.IRQSpareA},
                     {irq_.TimerIRQRequest, irq_.IRQLine, irq_.PrevIRQLine},
                     {irq_.FIRQRequest, irq_.FIRQLine, irq_.PrevFIRQLine}}};
    return true;
}

}  // namespace orvex::scorpion

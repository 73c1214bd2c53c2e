#include "boards/scorpion/scorp2_board.h"

#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"
#include "render/model/alpha_record.h"

namespace orvex::scorpion {

using core::StatusLine;

Scorp2Board::Scorp2Board(ScorpMachine machine, ScorpServices services, Scorp2Config& config)
    : ScorpBoardBase(machine, services, ScorpSettings::Of(config), "Scorp2"),
      config_(config),
      cpu_(Scorp2Bus{*this, m_.Memory}, cpu6809::CoreServices{m_.Log, m_.Debug}) {}

// The two processors take turns of at least 50 cycles.
void Scorp2Board::AfterPass() {
    if (cpu_.regs.SliceCycles >= kSliceCycles) {
        cpu_.regs.SliceCycles -= kSliceCycles;
        if (turnTaken_) {
            turnTaken_ = false;
        } else if (dotMatrix_ != nullptr && dotMatrix_->Enabled()) {
            dotMatrix_->RunTurn();
        }
    }
}

// The quiet turns ahead are owed: the first turn after them is the one
// that runs inside the run.
int32_t Scorp2Board::FirstBusyTurn() {
    return kSliceCycles * (1 + dotMatrix_->QuietTurns()) - cpu_.regs.SliceCycles;
}

// An owed instruction adds under 50 cycles, so it completes one slice at
// most. The other parts of its pass wait for the flush, but the board sees
// none of them: the turn finds the board as the pass's turn would.
bool Scorp2Board::RunTurnInRun(int32_t owed) {
    const int32_t turns = (cpu_.regs.SliceCycles + owed) / kSliceCycles;
    if (turns - 1 > turnsCaughtUp_) dotMatrix_->RunQuietTurns(turns - 1 - turnsCaughtUp_);
    dotMatrix_->RunTurn();
    turnsCaughtUp_ = turns;
    runTurnAt_ = kSliceCycles * (turns + 1 + dotMatrix_->QuietTurns()) - cpu_.regs.SliceCycles;
    if (cpu_.regs.Running != 0 && m_.Running.Running()) return true;
    turnTaken_ = true;
    return false;
}

Scorp2Board::PassEnd Scorp2Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    ScorpLoopCounters& loop = loop_;
    StepProcessor(*this);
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
    CheckRegistersInPass(r);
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
    if (end == PassEnd::Continue) PlanQuietRun(*this);
    return end;
}

void Scorp2Board::AfterStep(const cpu6809::M6809Registers& r) {
    cpu_.regs.SliceCycles += r.InstrCycles;
    if (r.InstrCycles == 0)
        m_.Log.OutMSG(
            StatusLine("Scorp2 CORE ERR", "ZERO Cycles detected" + core::DoDecHex16(r.pc)), 1);
}

// The owed passes' share of the Scorpion 2's own parts. A standing timer
// request kept its line high, as every pass would have left it. Each pass
// adds under 50 and its turn takes 50 once it is reached: the count stays
// below 50, as many turns as it reached. The quiet turns of a fitted
// dot-matrix board that no later turn or status read has caught up run
// now. (A turn that stopped the machine left its instruction out of the
// run and counted itself: none is then owed.)
void Scorp2Board::FlushOwnParts(int32_t cycles) {
    cpu6809::M6809Registers& r = cpu_.regs;
    const int32_t reached = r.SliceCycles + cycles;
    r.SliceCycles = reached % kSliceCycles;
    irq_.TimerCycles += cycles;
    const int32_t turns = reached / kSliceCycles - turnsCaughtUp_;
    turnsCaughtUp_ = 0;
    if (turns > 0 && dotMatrix_ != nullptr && dotMatrix_->Enabled())
        dotMatrix_->RunQuietTurns(turns);
}

// The run goes on: a status read changes nothing of the board's. The run
// began with the count below 50 and adds no cycles to it until its flush.
void Scorp2Board::CatchUpDotMatrix() {
    const int32_t owed = QuietRunOwed(*this);
    if (owed <= 0) return;
    const int32_t turns = (cpu_.regs.SliceCycles + owed) / kSliceCycles;
    if (turns <= turnsCaughtUp_) return;
    dotMatrix_->RunQuietTurns(turns - turnsCaughtUp_);
    turnsCaughtUp_ = turns;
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
    if (q.IRQLine && r.I == 0 && q.TimerIRQEnable != 0)
        TakeInterrupt(cpu_, cpu6809::Interrupt::IRQ);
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
    step([&] { render::ResetAlphaDisplay(m_.Layout.Alphas[0]); });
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

#pragma once
// The Scorpion 2 board: a 6809 at 2 MHz, 8 KB of RAM, a program image of up
// to 512 KB with an 8 KB paged window, a timer interrupt every 2000 cycles,
// a FIRQ from the meter port, lamps through a 16-strobe multiplex, six
// reels, meters, payouts, the data port, the alphanumeric display (or the
// dot-matrix board), and the NEC, YMZ280B and YM2413 sound chips.
//
//   scorp2_board.cpp        the run loop, interrupts, reset, the state
//   scorp2_memory_map.cpp   the address decoder, Peek and the address names
//   scorp2_memory_map.h     the I/O registers as one table
//   scorpion_board_base.*      what both Scorpion boards share

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "boards/scorpion/scorpion_board_base.h"
#include "boards/scorpion/scorpion_options.h"
#include "cpu6809/m6809.h"

namespace orvex::scorpion {

class Scorp2Board;

using Scorp2Bus = ScorpBus<Scorp2Board>;

using Scorp2CPU = cpu6809::M6809<Scorp2Bus, cpu6809::Scorp2Traits>;

// The dot-matrix board as the Scorpion 2 map reaches it. Without one
// fitted the display bytes go to the alphanumeric controller.
class DotMatrixPort {
  public:
    virtual ~DotMatrixPort() = default;
    virtual bool Enabled() const = 0;
    virtual void SendToDotMatrix(int32_t value) = 0;
    virtual void ResetDotMatrix() = 0;
    virtual int32_t Status() const = 0;
    // One turn of the board beside the main processor's 50 cycles.
    virtual void RunTurn() = 0;
    // Whether a turn may run inside the main processor's quiet run, after
    // the instruction that completes its slice: nothing of the debugger
    // looks at either processor's steps or the board's accesses.
    virtual bool TurnsInRun() const = 0;
    // How many of the next turns change nothing the main board could see
    // before it next reaches the board: those may run late, in one go.
    virtual int32_t QuietTurns() = 0;
    // That many turns, as that many RunTurn calls would leave the board.
    virtual void RunQuietTurns(int32_t turns) = 0;
    virtual void Stop() = 0;
};

// The interrupt cells, in the order the hardware window lists them.
struct Scorp2InterruptState {
    int32_t TimerCycles = 0;  // toward the next 2000-cycle tick
    int32_t IRQLine = 0;
    int32_t FIRQLine = 0;
    int32_t NMIPending = 0;
    int32_t PrevIRQLine = 0;
    int32_t PrevFIRQLine = 0;
    int32_t IRQSpareA = 0;
    int32_t TimerIRQRequest = 0;
    int32_t FIRQRequest = 0;
    int32_t IRQSpareB = 0;
    int32_t TimerIRQEnable = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Scorp2TimerCycles", TimerCycles);
        v(1, "Scorp2IRQLine", IRQLine);
        v(2, "Scorp2FIRQLine", FIRQLine);
        v(3, "Scorp2NMIPending", NMIPending);
        v(4, "Scorp2PrevIRQLine", PrevIRQLine);
        v(5, "Scorp2PrevFIRQLine", PrevFIRQLine);
        v(6, "Scorp2IRQSpareA", IRQSpareA);
        v(7, "Scorp2TimerIRQRequest", TimerIRQRequest);
        v(8, "Scorp2FIRQRequest", FIRQRequest);
        v(9, "Scorp2IRQSpareB", IRQSpareB);
        v(10, "Scorp2TimerIRQEnable", TimerIRQEnable);
    }
};
static_assert(core::CheckedCells<Scorp2InterruptState>() == 11);

// The board's latches.
struct Scorp2Latches {
    int32_t Bank = 0;          // ROM page; only bits 0-1 select
    int32_t ControlLatch = 0;  // bit 0 set: lamp column writes ignored
    int32_t TriacLatch = 0;
    int32_t PayscsLatch = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Scorp2Bank", Bank);
        v(1, "Scorp2ControlLatch", ControlLatch);
        v(2, "Scorp2TriacLatch", TriacLatch);
        v(3, "Scorp2PayscsLatch", PayscsLatch);
    }
};
static_assert(core::CheckedCells<Scorp2Latches>() == 4);

class Scorp2Board final : public ScorpBoardBase {
  public:
    Scorp2Board(ScorpMachine machine, ScorpServices services, Scorp2Config& config);

    // Board
    core::TechType Tech() const override { return core::TechType::Scorpion2; }
    bool LoadROMs() override { return LoadScorpROM(); }
    void Reset() override { ResetScorp2(); }
    bool Start() override { return StartBoard(*this); }
    boards::SliceEnd RunSlice() override {
        // Fixed while a slice runs: the fitting changes with a load, the
        // debugger's settings between slices.
        const bool fitted = dotMatrix_ != nullptr && dotMatrix_->Enabled();
        turnsInRun_ = fitted && dotMatrix_->TurnsInRun();
        turnDeadlines_ = fitted && !turnsInRun_;
        return RunBoardSlice(*this);
    }
    void SingleStep() override { StepBoard(*this); }
    void Stop() override {
        StopBoard(*this);
        if (dotMatrix_ != nullptr) dotMatrix_->Stop();
    }
    uint8_t Peek(uint16_t address) const override;

    void SetDotMatrixPort(DotMatrixPort* port) { dotMatrix_ = port; }
    // scorp2_board.cpp
    void ResetScorp2();
    void CheckInterrupts();
    void ServiceInterrupts();

    // scorp2_memory_map.cpp
    // The processor's bus: an access through it as the processor makes it.
    Scorp2Bus& Bus() { return cpu_.HeldBus(); }
    int32_t Scorp2GetStatus();
    std::string Scorp2ReadMemLookup(int32_t address) const;
    std::string Scorp2WriteMemLookup(int32_t address) const;

    Scorp2CPU& CPU() { return cpu_; }
    const Scorp2CPU& CPU() const { return cpu_; }
    Scorp2InterruptState& Interrupts() { return irq_; }
    Scorp2Latches& Latches() { return latches_; }

  private:
    friend struct ScorpBus<Scorp2Board>;
    friend class ScorpBoardBase;
    using PassEnd = boards::PassEnd;

    PassEnd Pass();
    void AfterPass();
    void AfterStep(const cpu6809::M6809Registers& r);
    // The two processors take turns of at least this many cycles.
    static constexpr int32_t kSliceCycles = 50;
    // The quiet run's share of the board (see ScorpBoardBase::QuietRun).
    static constexpr int32_t kSoundTick = 10000;
    // A pass as long as a turn ends the run. No opcode the run owes
    // without a look is that long.
    static bool QuietStepFits(int32_t cycles) { return cycles < kSliceCycles; }
    static_assert(cpu6809::kMostUnwatchedCycles < kSliceCycles);
    // An interrupt the next pass would take or a request it would serve.
    bool InterruptDue() const {
        const cpu6809::M6809Registers& r = cpu_.regs;
        return irq_.FIRQRequest != 0 || irq_.NMIPending != 0 ||
               (irq_.TimerIRQRequest != 0 &&
                ((irq_.FIRQLine != 0 && r.F == 0) || (r.I == 0 && irq_.TimerIRQEnable != 0)));
    }
    // Inside a quiet run only a timer request standing masked can come due
    // (a flag or the timer enable lets it in): a meter write's FIRQ request
    // ends the run first, and the timer asks only at a pass.
    bool InterruptMayComeDue() const { return irq_.TimerIRQRequest != 0; }
    // The timer is a deadline. A fitted dot-matrix board's turns run inside
    // the run (RunTurnInRun), or while the debugger looks at either
    // processor the next one is a deadline too. The turn after this pass
    // (when the count reached 50) leaves the slice count below 50; the owed
    // passes are summed on that.
    template <class Until>
    bool PlanOwnParts(Until&& until) const {
        const int32_t count = cpu_.regs.SliceCycles;
        const int32_t slice = count >= kSliceCycles ? count - kSliceCycles : count;
        if (slice < 0 || slice >= kSliceCycles) return false;
        until(int64_t{kScorpTimerPeriod} - irq_.TimerCycles);
        if (turnDeadlines_) until(kSliceCycles - slice);
        return true;
    }
    // The owed cycles at which the run's first turn that is not quiet
    // falls, none when the turns are deadlines. The quiet turns before it
    // are owed, and run at the flush or before the main processor reaches
    // the board.
    int32_t FirstTurnInRun() {
        turnsCaughtUp_ = 0;
        return turnsInRun_ ? FirstBusyTurn() : INT32_MAX;
    }
    int32_t FirstBusyTurn();
    // That turn, after the owed quiet ones, and where the next such turn
    // falls. False when it stopped the machine.
    bool RunTurnInRun(int32_t owed);
    void FlushOwnParts(int32_t cycles);
    // Before the main processor reads the board's status inside a quiet
    // run: the turns of the 50-cycle slices the run has completed so far.
    void CatchUpDotMatrix();
    const cpu6809::M6809Registers& Regs() const override { return cpu_.regs; }
    bool RefreshBoardDebug(ScorpHardwareView& view) override;

    [[gnu::noinline]] uint8_t SlowRead8(int32_t address) noexcept;
    [[gnu::noinline]] uint16_t SlowRead16(int32_t address) noexcept;
    [[gnu::noinline]] void SlowWrite8(int32_t address, int32_t value) noexcept;
    [[gnu::noinline]] void SlowWrite16(int32_t address, int32_t value) noexcept;
    uint8_t ReadIO(int32_t address);
    void WriteIO(int32_t address, int32_t value);

    Scorp2Config& config_;
    Scorp2CPU cpu_;
    Scorp2InterruptState irq_;
    Scorp2Latches latches_;
    DotMatrixPort* dotMatrix_ = nullptr;
    // The dot-matrix turns of the current quiet run already run.
    int32_t turnsCaughtUp_ = 0;
    // A fitted dot-matrix board's turns run inside quiet runs, or are
    // their deadlines (see RunSlice).
    bool turnsInRun_ = false;
    bool turnDeadlines_ = false;
    // A turn inside the run stopped the machine: its pass's turn was taken.
    bool turnTaken_ = false;
};

}  // namespace orvex::scorpion

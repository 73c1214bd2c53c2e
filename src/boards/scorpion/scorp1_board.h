#pragma once
// The Scorpion 1 board: a 6809 at 2 MHz, 8 KB of RAM, the paged program
// image, a timer interrupt every 2000 cycles taken on its rising line, a
// FIRQ from the meter port, switch columns and lamp halves through two
// multiplexer latches, six reels on four ports, the serially fed
// alphanumeric display, the 6850 ACIA, and the AY-3-8910 beside an NEC or
// OKI sample chip. A guard swallows the first writes to three ports after
// a reset.
//
//   scorp1_board.cpp        the run loop, interrupts, reset, the state
//   scorp1_memory_map.cpp   the address decoder, Peek and the address names
//   scorp1_memory_map.h     the I/O registers as one table
//   scorpion_board_base.*      what both Scorpion boards share

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "boards/scorpion/scorpion_board_base.h"
#include "boards/scorpion/scorpion_options.h"
#include "chips/acia6850/acia_6850.h"
#include "chips/okim6376/oki_state.h"
#include "cpu6809/m6809.h"

namespace orvex::scorpion {

class Scorp1Board;

using Scorp1Bus = ScorpBus<Scorp1Board>;

using Scorp1CPU = cpu6809::M6809<Scorp1Bus, cpu6809::Scorp1Traits>;

struct Scorp1InterruptState {
    int32_t TimerCycles = 0;
    int32_t IRQLine = 0;
    int32_t FIRQLine = 0;
    int32_t NMIPending = 0;
    int32_t PrevIRQLine = 0;
    int32_t PrevFIRQLine = 0;
    int32_t IRQSpareA = 0;
    int32_t TimerIRQRequest = 0;
    int32_t FIRQRequest = 0;
    int32_t IRQSpareB = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Scorp1TimerCycles", TimerCycles);
        v(1, "Scorp1IRQLine", IRQLine);
        v(2, "Scorp1FIRQLine", FIRQLine);
        v(3, "Scorp1NMIPending", NMIPending);
        v(4, "Scorp1PrevIRQLine", PrevIRQLine);
        v(5, "Scorp1PrevFIRQLine", PrevFIRQLine);
        v(6, "Scorp1IRQSpareA", IRQSpareA);
        v(7, "Scorp1TimerIRQRequest", TimerIRQRequest);
        v(8, "Scorp1FIRQRequest", FIRQRequest);
        v(9, "Scorp1IRQSpareB", IRQSpareB);
    }
};
static_assert(core::CheckedCells<Scorp1InterruptState>() == 10);

struct Scorp1Latches {
    int32_t Bank = 3;        // ROM page 0-3
    int32_t MuxLatch1 = 0;   // switch column, bank A cell pair, lamp enable (bit 3)
    int32_t MuxLatch2 = 0;   // bank B cell pair, lamp enable (bit 3)
    int32_t WriteGuard = 7;  // bit 0: 2200, bit 1: 2000, bit 2: 2600

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Scorp1Bank", Bank);
        v(1, "Scorp1MuxLatch1", MuxLatch1);
        v(2, "Scorp1MuxLatch2", MuxLatch2);
        v(3, "Scorp1WriteGuard", WriteGuard);
    }
};
static_assert(core::CheckedCells<Scorp1Latches>() == 4);

class Scorp1Board final : public ScorpBoardBase {
  public:
    Scorp1Board(ScorpMachine machine, ScorpServices services, Scorp1Config& config);

    // Board
    core::TechType Tech() const override { return core::TechType::Scorpion1; }
    bool LoadROMs() override { return LoadScorpROM(); }
    void Reset() override { ResetScorp1(); }
    bool Start() override { return StartBoard(*this); }
    boards::SliceEnd RunSlice() override { return RunBoardSlice(*this); }
    void SingleStep() override { StepBoard(*this); }
    void Stop() override { StopBoard(*this); }
    uint8_t Peek(uint16_t address) const override;

    // scorp1_board.cpp
    void ResetScorp1();
    void CheckInterrupts();
    void ServiceInterrupts();

    // scorp1_memory_map.cpp
    // Switch column 0-7 as a byte; other columns read 0.
    int32_t Scorp1GetMatrix(int32_t column) const {
        return column >= 0 && column < 8 ? columns_.Column(column) : 0;
    }
    // The processor's bus: an access through it as the processor makes it.
    Scorp1Bus& Bus() { return cpu_.HeldBus(); }
    std::string Scorp1ReadMemLookup(int32_t address) const;
    std::string Scorp1WriteMemLookup(int32_t address) const;

    Scorp1CPU& CPU() { return cpu_; }
    const Scorp1CPU& CPU() const { return cpu_; }
    Scorp1InterruptState& Interrupts() { return irq_; }
    Scorp1Latches& Latches() { return latches_; }
    chips::ACIA6850& ACIA() { return acia_; }
    // A single step stops the dot-matrix board's processor too, fitted or
    // not: its run flags are the machine's.
    void SetDotMatrixStop(std::function<void()> stop) { stopDotMatrix_ = std::move(stop); }

  private:
    friend struct ScorpBus<Scorp1Board>;
    friend class ScorpBoardBase;
    using PassEnd = boards::PassEnd;

    PassEnd Pass();
    void AfterPass() {}
    void AfterStep(const cpu6809::M6809Registers& r);
    // The quiet run's share of the board (see ScorpBoardBase::QuietRun).
    static constexpr int32_t kSoundTick = 500;
    static bool QuietStepFits(int32_t) { return true; }
    // A request the next pass would serve.
    bool InterruptDue() const {
        return (irq_.FIRQRequest | irq_.TimerIRQRequest | irq_.NMIPending) != 0;
    }
    // None stands when a run starts, and none comes in one: the timer asks
    // only at a pass, and a meter write's FIRQ request ends the run first.
    static bool InterruptMayComeDue() { return false; }
    // Nothing is planned while a line is up; the timer, the ACIA's
    // countdowns and the OKI's timers are deadlines.
    template <class Until>
    bool PlanOwnParts(Until&& until) const {
        if ((irq_.IRQLine | irq_.FIRQLine | irq_.PrevIRQLine | irq_.PrevFIRQLine) != 0)
            return false;
        until(int64_t{kScorpTimerPeriod} - irq_.TimerCycles);
        if (acia_.State.TxCountdown != 0) until(acia_.State.TxCountdown);
        if (acia_.State.DelayCountdown != 0) until(acia_.State.DelayCountdown);
        if (soundType_ == 1) {
            if (const chips::OKISound* oki = s_.Sound.ChipStates().oki; oki != nullptr) {
                if (oki->NARTimer > 0) until(oki->NARTimer);
                if (oki->BusyTimer > 0) until(oki->BusyTimer);
            }
        }
        return true;
    }
    void FlushOwnParts(int32_t cycles);
    const cpu6809::M6809Registers& Regs() const override { return cpu_.regs; }
    bool RefreshBoardDebug(ScorpHardwareView& view) override;

    [[gnu::noinline]] uint8_t SlowRead8(int32_t address) noexcept;
    [[gnu::noinline]] uint16_t SlowRead16(int32_t address) noexcept;
    [[gnu::noinline]] void SlowWrite8(int32_t address, int32_t value) noexcept;
    [[gnu::noinline]] void SlowWrite16(int32_t address, int32_t value) noexcept;
    uint8_t ReadIO(int32_t address);
    // An I/O port's value as a read gives it, but for the random port's.
    uint8_t PortValue(int32_t address) const;
    void WriteIO(int32_t address, int32_t value);
    void NecCommand(int32_t value);

    Scorp1Config& config_;
    Scorp1CPU cpu_;
    Scorp1InterruptState irq_;
    Scorp1Latches latches_;
    chips::ACIA6850 acia_;
    std::function<void()> stopDotMatrix_;
};

}  // namespace orvex::scorpion

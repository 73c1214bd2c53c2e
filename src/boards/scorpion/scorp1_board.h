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
#include <span>
#include <string>
#include <vector>

#include "boards/scorpion/scorpion_board_base.h"
#include "boards/scorpion/scorpion_options.h"
#include "chips/acia6850/acia_6850.h"
#include "cpu6809/m6809.h"

namespace orvex::scorpion {

class Scorp1Board;

struct Scorp1Bus {
    Scorp1Board& board;
    uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
};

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
    boards::SliceEnd RunSlice() override;
    void SingleStep() override { StepBoard(*this); }
    void Stop() override { StopBoard(*this); }
    std::vector<uint8_t> SaveState() override { return SaveBoardState(*this); }
    bool LoadState(std::span<const uint8_t> bytes) override { return LoadBoardState(*this, bytes); }
    uint8_t Peek(uint16_t address) const override;

    // Every part clocked every pass, no quiet runs: the reference the
    // planned board is held to.
    void SetEager(bool eager) { eager_ = eager; }

    // The board's state in block order: processor, interrupts, latches,
    // ACIA, lamp multiplex, loop counters, the alphanumeric controller and
    // its serial receiver, and the 8 KB of RAM.
    template <class Visitor>
    void VisitState(Visitor&& v) {
        cpu_.regs.Visit(v);
        irq_.Visit(v);
        latches_.Visit(v);
        chips::VisitACIACells(acia_.State,
                              [&](int32_t cell, int32_t& field) { v(cell, "ACIA", field); });
        mux_.Visit(v);
        loop_.Visit(v);
        m_.Alpha.State.Visit(v);
        m_.Alpha.Receiver.Visit(v);
        std::span<uint8_t> ram(m_.Memory.RAMSpace.data(), kScorpRAMSize);
        v(0, "RAMSpace", ram);
    }

    // scorp1_board.cpp
    void ResetScorp1();
    void CheckInterrupts();
    void ServiceInterrupts();

    // scorp1_memory_map.cpp
    uint8_t Scorp1Read8(int32_t address) noexcept;
    uint16_t Scorp1Read16(int32_t address) noexcept;
    void Scorp1Write8(int32_t address, int32_t value) noexcept;
    void Scorp1Write16(int32_t address, int32_t value) noexcept;
    // Switch column 0-7 as a byte; other columns read 0.
    int32_t Scorp1GetMatrix(int32_t column) const {
        return column >= 0 && column < 8 ? columns_.Column(column) : 0;
    }
    std::string Scorp1ReadMemLookup(int32_t address) const;
    std::string Scorp1WriteMemLookup(int32_t address) const;

    Scorp1CPU& CPU() { return cpu_; }
    const Scorp1CPU& CPU() const { return cpu_; }
    Scorp1InterruptState& Interrupts() { return irq_; }
    Scorp1Latches& Latches() { return latches_; }
    chips::ACIA6850& ACIA() { return acia_; }

  private:
    friend struct Scorp1Bus;
    friend class ScorpBoardBase;
    using PassEnd = boards::PassEnd;

    PassEnd Pass();
    void AfterPass() {}
    void AfterStep(const cpu6809::M6809Registers& r);
    void QuietRun();
    int32_t OwedCycles() const;
    void FlushQuietRun(int32_t cycles);
    void PlanQuietRun();
    // Before an access whose device the quiet run's owed cycles reach:
    // the run so far, and the run ends after this instruction.
    // A request the next pass would serve.
    bool InterruptDue() const {
        return (irq_.FIRQRequest | irq_.TimerIRQRequest | irq_.NMIPending) != 0;
    }
    void TouchDevice() {
        if (inQuietRun_) FlushQuietRun(OwedCycles());
    }
    // The ROM page must name one of the four pages.
    bool StateFits() const { return SharedStateFits() && latches_.Bank >= 0 && latches_.Bank <= 3; }
    const cpu6809::M6809Registers& Regs() const override { return cpu_.regs; }
    bool RefreshBoardDebug(ScorpHardwareView& view) override;

    uint8_t SlowRead8(int32_t address) noexcept;
    void SlowWrite8(int32_t address, int32_t value) noexcept;
    uint8_t ReadIO(int32_t address);
    // An I/O port's value as a read gives it, but for the random port's.
    uint8_t PortValue(int32_t address) const;
    void WriteIO(int32_t address, int32_t value);
    void NecCommand(int32_t value);

    Scorp1Config& config_;
    Scorp1Bus bus_{*this};
    Scorp1CPU cpu_;
    Scorp1InterruptState irq_;
    Scorp1Latches latches_;
    chips::ACIA6850 acia_;
    bool accessHooks_ = false;
    // The quiet run's plan and what it owes (see QuietRun).
    int32_t quietCycles_ = 0;  // 0: no run planned
    int32_t quietPasses_ = 0;
    int32_t runFirstCycles_ = 0;  // the instruction before the run's
    int32_t runStartCycles_ = 0;  // the total when the run began
    int32_t owedPasses_ = 0;
    bool inQuietRun_ = false;  // a run owes passes; a device access ends it
    bool eager_ = false;
};

// RAM and ROM are decided inline while the debugger looks at no access;
// everything else takes the out-of-line path.
[[gnu::always_inline]] inline uint8_t Scorp1Board::Scorp1Read8(int32_t address) noexcept {
    if (!accessHooks_) {
        if (address < 0x2000) return m_.Memory.RAMSpace[static_cast<size_t>(address)];
        if (address >= 0x8000 || (address >= 0x4000 && address < 0x6000))
            return m_.Memory.ROMSpace[static_cast<size_t>(address)];
    }
    return SlowRead8(address);
}

inline uint16_t Scorp1Board::Scorp1Read16(int32_t address) noexcept {
    const int32_t high = Scorp1Read8(address);
    return static_cast<uint16_t>((high << 8) | Scorp1Read8(address + 1));
}

inline void Scorp1Board::Scorp1Write8(int32_t address, int32_t value) noexcept {
    if (address < 0x2000 && !accessHooks_) {
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
        return;
    }
    SlowWrite8(address, value);
}

inline void Scorp1Board::Scorp1Write16(int32_t address, int32_t value) noexcept {
    Scorp1Write8(address, (value >> 8) & 0xFF);
    Scorp1Write8((address + 1) & 0xFFFF, value & 0xFF);
}

[[gnu::always_inline]] inline uint8_t Scorp1Bus::Read8(uint16_t address) noexcept {
    return board.Scorp1Read8(address);
}
inline uint16_t Scorp1Bus::Read16(uint16_t address) noexcept {
    return board.Scorp1Read16(address);
}
inline void Scorp1Bus::Write8(uint16_t address, uint8_t value) noexcept {
    board.Scorp1Write8(address, value);
}
inline void Scorp1Bus::Write16(uint16_t address, uint16_t value) noexcept {
    board.Scorp1Write16(address, value);
}

}  // namespace orvex::scorpion

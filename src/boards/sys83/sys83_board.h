#pragma once
// The BFM System 83 board: a 6800 at 1 MHz, 2 KB of RAM, up to 48 KB of
// ROM whose upper 32 KB the board's sockets scramble, five 4512 input
// selectors, seventeen 4099 addressable latches for lamps, triacs and
// meters, eleven plug K output latches fed from one data latch, a PTM, an
// AY-3-8912 carrying the two DIP banks on its ports, the 16-character
// display, up to four Starpoint reels and the data port.
//
//   sys83_board.cpp        construction, reset, the run loop, interrupts,
//                          the board's state
//   sys83_memory_map.cpp   the address decoder (one table), the latch,
//                          payout and meter rules, Peek and the debugger's
//                          address names
//   sys83_rom_loader.cpp   the program image and its descrambling
//   sys83_peripherals.cpp  the display controller, meters, coin timing and
//                          the frame refresh
//   sys83_descrambler.h    the sockets' line exchange
//
// Most outputs are written in two steps: the program stores a byte in the
// data latch (0B80), then touches a strobe address; the strobe takes the
// data latch, not the byte written to it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board.h"
#include "boards/common/board_records.h"
#include "boards/common/board_services.h"
#include "boards/common/psg_output.h"
#include "boards/common/six_eight_interrupts.h"
#include "boards/common/slice_loop.h"
#include "boards/m1sys85/lamp_mux.h"
#include "boards/mpu3sys83/mpu3sys83_board.h"
#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "boards/mpu3sys83/mpu3sys83_options.h"
#include "chips/acia6850/acia_6850.h"
#include "chips/ay8910/ay_8910.h"
#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/dataport/data_port_state.h"
#include "chips/logic/logic_chips.h"
#include "chips/ptm6840/ptm_6840.h"
#include "chips/reels/reel_drivers.h"
#include "core/common/memory_images.h"
#include "core/common/opcode_tables.h"
#include "core/common/random.h"
#include "core/common/state_visit.h"
#include "core/common/status_log.h"
#include "cpu6800/m6800.h"
#include "debugger/state/debugger_state.h"
#include "machine/io_records.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "render/model/layout_model.h"

namespace orvex::sys83 {

class SYS83Board;

struct SYS83Bus {
    SYS83Board& board;
    uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
};

using SYS83CPU = cpu6800::M6800<SYS83Bus, cpu6800::Sys83Traits>;

inline constexpr int32_t kSYS83CyclesPerSecond = 1000000;
inline constexpr int32_t kSYS83StartCyclesPerFrame = 20000;
inline constexpr size_t kSYS83RAMSize = 0x800;
inline constexpr int32_t kSYS83PassTick = 1000;
inline constexpr int32_t kSYS83NMIPeriod = 10000;
inline constexpr int32_t kSYS83PSGPeriod = 500;
inline constexpr int32_t kSYS83CoinLockout = 500000;
// The frame refresh covers bank 1 only: bank 2 keeps the levels the
// set-up gave it.
inline constexpr size_t kSYS83RefreshedLamps = 128;

// The character each 6-bit display code shows, the board's own table.
inline constexpr std::array<std::string_view, 64> kSYS83AlphaChars = {
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "|", "^", "_",
    " ", "!", "'", "#", "$", "%", "&", "'", "<", ">", "*", "+", ";",  "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ";", "{",  "=", "}", "?"};

inline constexpr int32_t kSYS83PlugKLatches = 11;
// Switch 34 ("Alph Rdy") is held low this many instructions after a
// display write; the processor reset and the peripheral set-up start it.
inline constexpr int32_t kAlphaReadyHold = 31;

using SYS83RunFlags = boards::RunFlags;

// The program-wide records the board works on.
struct SYS83Machine : boards::BoardRecords {
    mpu3sys83::SYS83Options& Options;
    mpu3sys83::SYS83DipPorts& DipPorts;
};

struct SYS83Services : boards::BoardServices {
    boards::PSGOutput& PSG;
};

// The board's own latches.
struct SYS83Latches {
    int32_t DataLatch = 0;
    int32_t MuxSelect = 7;
    std::array<int32_t, kSYS83PlugKLatches> PlugK{};
    int32_t StatusLEDs = 15;
    int32_t Switch34Hold = 8;
    int32_t TestSwitchHold = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "DataLatch", DataLatch);
        v(1, "MuxSelect", MuxSelect);
        core::VisitEach(v, 2, "PlugK", PlugK);
        v(13, "StatusLEDs", StatusLEDs);
        v(14, "Switch34Hold", Switch34Hold);
        v(15, "TestSwitchHold", TestSwitchHold);
    }
};
static_assert(core::CheckedCells<SYS83Latches>() == 16);

using SYS83InterruptState = boards::SixEightInterrupts;

struct SYS83LoopCounters {
    int32_t FrameCycles = 0;
    int32_t PassCount = 0;
    int32_t PSGCycles = 0;
    int32_t NMICycles = 0;
    int32_t SpeedCycles = 0;
    int32_t FrameCount = 0;
    int32_t FramesPerEmuSecond = 0;
    int32_t CycleMark = 0;
    float ShownSpeed = 0.0f;
    int32_t SaveStateRequest = 0;
    int32_t EndOnlineGameRequest = 0;
    int32_t CoinDelay = 0;
    int32_t CoinLockout = 0;
    int32_t CoinInProgress = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "FrameCycles", FrameCycles);
        v(1, "PassCount", PassCount);
        v(2, "PSGCycles", PSGCycles);
        v(3, "NMICycles", NMICycles);
        v(4, "SpeedCycles", SpeedCycles);
        v(5, "FrameCount", FrameCount);
        v(6, "FramesPerEmuSecond", FramesPerEmuSecond);
        v(7, "CycleMark", CycleMark);
        v(8, "ShownSpeed", ShownSpeed);
        v(9, "SaveStateRequest", SaveStateRequest);
        v(10, "EndOnlineGameRequest", EndOnlineGameRequest);
        v(11, "CoinDelay", CoinDelay);
        v(12, "CoinLockout", CoinLockout);
        v(13, "CoinInProgress", CoinInProgress);
    }
};
static_assert(core::CheckedCells<SYS83LoopCounters>() == 14);

// The name of input `address` & 7 of selector `selector` (0-4), as the
// debugger's read traces show it; empty for any other selector.
std::string_view SYS83InputNameLookup(int32_t address, int32_t selector);

class SYS83Board final : public mpu3sys83::SixEightBoard<SYS83Board, kSYS83RAMSize>,
                         private chips::SelectorInputs {
  public:
    SYS83Board(SYS83Machine machine, SYS83Services services);
    SYS83Board(const SYS83Board&) = delete;
    SYS83Board& operator=(const SYS83Board&) = delete;

    core::TechType Tech() const override { return core::TechType::System83; }
    bool LoadROMs() override { return LoadSYS83ROM(); }
    void Reset() override { ResetSYS83(); }
    bool Start() override;
    boards::SliceEnd RunSlice() override;
    void SingleStep() override;
    // A halt from inside an instruction (WAI, a breakpoint) ends a quiet run
    // there, as it ends the eager pass.
    void Stop() override {
        m_.Running.Stop();
        quietCycles_ = 0;
    }
    uint8_t Peek(uint16_t address) const override;
    std::vector<boards::NamedValue> Registers() const override;
    std::vector<boards::NamedValue> Counters() const override {
        return {{"nmi_entries", nmiEntries_}, {"irq_entries", irqEntries_}};
    }
    std::string DisplayText() const override;
    void PreSave() override { lampTimes_.StoreTo(m_.Layout.Lamps); }
    void PostLoad() override;
    // Test holds switch 25, Test2 switch 26, both on the one countdown.
    void HoldTestSwitch(int32_t, int32_t ticks) override { latches_.TestSwitchHold = ticks; }

    // sys83_rom_loader.cpp
    bool LoadSYS83ROM();

    // sys83_board.cpp
    void ResetSYS83();
    void CheckInterrupts();
    void ServiceInterrupts();
    void DoNMI();
    void DoIRQ();
    // The serial chip's interrupt is enabled and its flag is up.
    bool ACIAAsksForIRQ() const {
        return (acia_.State.Control & 0x80) != 0 && (acia_.State.Status & 0x80) != 0;
    }

    // sys83_memory_map.cpp
    uint8_t SYS83Read8(int32_t address) noexcept;
    uint16_t SYS83Read16(int32_t address) noexcept;
    void SYS83Write8(int32_t address, int32_t value) noexcept;
    void SYS83Write16(int32_t address, int32_t value) noexcept;
    std::string SYS83ReadMemLookup(int32_t address) const;
    std::string SYS83WriteMemLookup(int32_t address) const;

    // sys83_peripherals.cpp
    void InitPeripherals();
    void SYS83AlphaWrite(int32_t byte);
    void ResetSYS83AlphaDisplay();
    void RunMeters();
    void RunCoinMechs(int32_t cycles);
    void UpdateSYS83Peripherals();
    // A coin from the panel on coin line `bit` (1, 2, 4, 8 or 16): its coin
    // switch closes for the coin delay. Refused while a coin is in progress.
    bool InsertCoin(int32_t bit);
    // The pulse is the signal's when it brings one (the configuration
    // window's "Coin Delay"), else the board's own.
    void DropCoin(const input::CoinSignal& signal) override {
        if (signal.Kind != input::CoinSignalKind::CoinLine) return;
        if (InsertCoin(signal.Value) && signal.Delay > 0) loop_.CoinDelay = signal.Delay;
    }
    // A coin button of the switch window: the coin's switch closes and the
    // pulse (re)starts at `delay` cycles, whatever coin is in progress.
    void PressCoinSwitch(int32_t sw, int32_t delay);
    // The DIP banks into the sound chip's port images.
    void LoadDipSwitches();

    SYS83CPU& CPU() { return cpu_; }
    const SYS83CPU& CPU() const { return cpu_; }
    chips::PTMm6840& PTM() { return ptm_; }
    chips::ACIA6850& ACIA() { return acia_; }
    const chips::ACIA6850& ACIA() const { return acia_; }
    chips::AY8910& PSG() { return ay_; }
    chips::I4099Latch& OutputLatches() { return latch4099_; }
    const chips::I4099Latch& OutputLatches() const { return latch4099_; }
    chips::I4512& Selectors() { return selectors_; }
    chips::DataPortState& DataPort() { return dataPort_; }
    chips::DataCaptureModel& DataCapture() { return capture_; }
    std::array<chips::ReelDriveState, 6>& ReelStates() { return reelStates_; }
    m1sys85::LampMux& Mux() { return mux_; }
    SYS83Latches& Latches() { return latches_; }
    const SYS83Latches& Latches() const { return latches_; }
    SYS83InterruptState& Interrupts() { return irq_; }
    SYS83LoopCounters& Loop() { return loop_; }
    const SYS83Machine& Machine() const { return m_; }
    int64_t NMIEntries() const { return nmiEntries_; }
    int64_t IRQEntries() const { return irqEntries_; }
    // The lamp columns follow their latches; a loaded state rebuilds them.
    void RebuildLampColumns();
    // Every part clocked every pass, no quiet runs: the reference the lazy
    // board is held to.
    void SetEager(bool eager) { eager_ = eager; }

  private:
    friend struct SYS83Bus;
    friend class boards::LoopBoard<SYS83Board>;
    friend class mpu3sys83::SixEightBoard<SYS83Board, kSYS83RAMSize>;
    using PassEnd = boards::PassEnd;

    // chips::SelectorInputs
    int32_t SwitchState(int32_t sw) const override;
    void SetSwitchState(int32_t sw, int32_t state) override;
    int32_t ReelOpto(int32_t reel) const override;

    PassEnd Pass();
    // A pass's first half: the second, the sound chip's refill and the
    // clock window, on the previous instruction's cycles.
    void FirstHalf();
    // Quiet runs (see QuietRun in sys83_board.cpp).
    void QuietRun();
    template <bool kWatchMask>
    void QuietLoop();
    void PlanQuietRun();
    void PlanFirstHalves();
    void FlushFirstHalves(int32_t cycles, int32_t passes);
    void FlushQuietRun(int32_t total);
    // A device access whose answer or effect depends on the time: the run
    // so far is handed over and the instruction is its pass's own.
    void EndQuietRunHere() {
        if (!inQuietRun_) return;
        FlushQuietRun(cpu_.regs.TotalCycles);
        quietCycles_ = 0;
    }
    void Pacing();
    PassEnd FrameWork();
    void StopPass();
    void SyncReelsToLayout();

    // The device half of the bus, kept out of line so that RAM and ROM
    // accesses inline into the processor.
    [[gnu::noinline]] uint8_t ReadDevice(int32_t address) noexcept;
    [[gnu::noinline]] void WriteDevice(int32_t address, int32_t value) noexcept;
    uint8_t ReadIO(int32_t address);
    void WriteIO(int32_t address, int32_t value);
    void WriteOutputLatch(int32_t latch, int32_t code, int32_t column);
    void StatusAndMuxRule(bool fromWrite);
    void PayoutRule();
    void MeterRule();

    SYS83Machine m_;
    SYS83Services s_;
    SYS83Bus bus_{*this};
    SYS83CPU cpu_;
    chips::PTMm6840 ptm_;
    // The map answers the serial chip's two addresses itself; the chip
    // still counts its transmit time and asks for the IRQ.
    chips::ACIA6850 acia_;
    chips::AY8910 ay_;
    chips::I4099Latch latch4099_;
    chips::I4512 selectors_;
    std::array<chips::ReelDriveState, 6> reelStates_{};
    chips::ReelDrivers<chips::ReelDriveState> reels_;
    chips::DataPortState dataPort_;
    chips::DataCaptureModel capture_;
    chips::DataPortDecoder decoder_;
    SYS83Latches latches_;
    SYS83InterruptState irq_;
    SYS83LoopCounters loop_;
    m1sys85::LampMux mux_;
    m1sys85::LampTimes lampTimes_{.ClampedDarkening = true};
    boards::SpeedWindow window_;
    int64_t nmiEntries_ = 0;
    int64_t irqEntries_ = 0;
    bool inLoop_ = false;
    bool watchAccesses_ = false;
    bool eager_ = false;
    // The quiet run's plan and what it owes (see QuietRun). The owed cycles
    // are counted from marks on the processor's total, which a run never
    // carries across its wrap.
    int32_t quietCycles_ = 0;  // 0: no run planned
    int32_t quietPasses_ = 0;
    int32_t firstQuietCycles_ = 0;
    int32_t firstQuietPasses_ = 0;
    int32_t runStart_ = 0;    // the total the owed second halves start at
    int32_t firstStart_ = 0;  // the total the owed first halves start at
    int32_t runPasses_ = 0;   // second halves owed
    int32_t firstMark_ = 0;   // passes at which the owed first halves start, plus 1
    bool inQuietRun_ = false;
    bool quietIrqHeld_ = false;  // an interrupt stands, masked by I
    bool quietPTMIrq_ = false;   // the PTM's among them
};

[[gnu::always_inline]] inline uint8_t SYS83Board::SYS83Read8(int32_t address) noexcept {
    address &= 0xFFFF;
    uint8_t value;
    if (address < 0x0800)
        value = m_.Memory.RAMSpace[static_cast<size_t>(address)];
    else if (address >= 0x4000)
        value = m_.Memory.ROMSpace[static_cast<size_t>(address)];
    else
        value = ReadDevice(address);
    if (watchAccesses_) [[unlikely]]
        mpu3sys83::AccessHooks(cpu_.regs, address, value, false, m_.Debug, m_.Log);
    return value;
}

[[gnu::always_inline]] inline uint16_t SYS83Board::SYS83Read16(int32_t address) noexcept {
    const int32_t high = SYS83Read8(address);
    return static_cast<uint16_t>(high << 8 | SYS83Read8((address + 1) & 0xFFFF));
}

[[gnu::always_inline]] inline void SYS83Board::SYS83Write8(int32_t address,
                                                           int32_t value) noexcept {
    address &= 0xFFFF;
    value &= 0xFF;
    if (address < 0x0800)
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
    else if (address < 0x4000)
        WriteDevice(address, value);
    if (watchAccesses_) [[unlikely]]
        mpu3sys83::AccessHooks(cpu_.regs, address, value, true, m_.Debug, m_.Log);
}

inline void SYS83Board::SYS83Write16(int32_t address, int32_t value) noexcept {
    SYS83Write8(address, (value >> 8) & 0xFF);
    SYS83Write8((address + 1) & 0xFFFF, value & 0xFF);
}

[[gnu::always_inline]] inline uint8_t SYS83Bus::Read8(uint16_t address) noexcept {
    return board.SYS83Read8(address);
}
[[gnu::always_inline]] inline uint16_t SYS83Bus::Read16(uint16_t address) noexcept {
    return board.SYS83Read16(address);
}
[[gnu::always_inline]] inline void SYS83Bus::Write8(uint16_t address, uint8_t value) noexcept {
    board.SYS83Write8(address, value);
}
inline void SYS83Bus::Write16(uint16_t address, uint16_t value) noexcept {
    board.SYS83Write16(address, value);
}

}  // namespace orvex::sys83

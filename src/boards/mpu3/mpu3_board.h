#pragma once
// The Barcrest-style MPU3 board: a 6800 at 1 MHz, four PIAs, one PTM, 2 KB of
// RAM, a 32 KB ROM window, lamps, seven-segment and alphanumeric displays,
// four reels, meters, coins, the data port and a timer-made tone.
//
//   mpu3_board.cpp        construction, reset, the run loop, interrupts,
//                         the board's state
//   mpu3_memory_map.cpp   the address decoder, the PIA wiring, the payout and
//                         meter rules, Peek and the debugger's address names
//   mpu3_rom_loader.cpp   the program image from the profile's ROM files
//   mpu3_peripherals.cpp  lamp multiplex, segments, alphanumeric display,
//                         meters, coin timing, the data port, frame refresh
//   mpu3_tone.cpp         the tone made by the timer copy, the oscillators
//   mpu3_memory_map.h     the device ranges as one table
//
// The chips' lines and what consumes them:
//   PIA 1 (9000)  A in bits 2-7: switch column of the lamp strobe; A in bit
//                 1: oscillator 1; B out: triacs and coin payouts 0-7;
//                 CA2 out: strobe bit 0 and LS138 input 0; CB1: oscillator 1;
//                 CB2 out: the tone; CB IRQ: interrupt source 1
//   PIA 2 (9800)  A out: segments, meters or BWB segments by the Display
//                 option; A in bit 7: the LS138 pulse; B out: lamp data;
//                 CA1: oscillator 2; CA2 out: strobe bit 1, LS138 input 1;
//                 CA IRQ: interrupt source 1
//   PIA 3 (A000)  A out: reel coils, two bits per reel; B out bit 7: opto
//                 enable; B in bits 0-3: reel optos; CA2 out: strobe bit 2,
//                 LS138 input 2
//   PIA 4 (A800)  A out bits 3-5: alphanumeric reset, clock, data; B in:
//                 coin inputs; CA2 out: data port to the outside; CB1: data
//                 port to the machine; CA IRQ: interrupt source 1
//   PTM (8800)    status bit 7: interrupt source 3; every write also goes to
//                 the tone's timer copy

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "boards/board.h"
#include "boards/common/board_records.h"
#include "boards/common/board_services.h"
#include "boards/common/data_port_line.h"
#include "boards/common/six_eight_interrupts.h"
#include "boards/common/slice_loop.h"
#include "boards/mpu3/mpu3_tone.h"
#include "boards/mpu3sys83/mpu3sys83_board.h"
#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "boards/mpu3sys83/mpu3sys83_options.h"
#include "chips/deferred_clock.h"
#include "chips/logic/logic_chips.h"
#include "chips/pia6821/pia_6821.h"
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

namespace orvex::mpu3 {

class MPU3Board;

// The 6800's view of the board: every access goes to the board's decoder.
// The core holds it by value, with the RAM's and the ROM's bytes at hand.
struct MPU3Bus {
    static constexpr bool kHeldByValue = true;
    MPU3Board& board;
    uint8_t* ram;
    const uint8_t* rom;
    uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
};

using MPU3CPU = cpu6800::M6800<MPU3Bus, cpu6800::Mpu3Traits>;

inline constexpr int32_t kMPU3CyclesPerSecond = 1000000;
inline constexpr int32_t kMPU3StartCyclesPerFrame = 34400;
inline constexpr size_t kMPU3RAMSize = 0x800;
inline constexpr int32_t kMPU3PassTick = 1000;
// Cycles after a coin pulse during which the panel refuses another coin.
inline constexpr int32_t kMPU3CoinLockout = 500000;

using MPU3RunFlags = boards::RunFlags;

// The program-wide records the board works on.
struct MPU3Machine : boards::BoardRecords {
    mpu3sys83::MPU3Options& Options;
};

struct MPU3Services : boards::BoardServices {
    ToneStream& Tone;
};

using MPU3InterruptState = boards::SixEightInterrupts;

// The loop's counters and the board's own latches.
struct MPU3LoopCounters {
    int32_t FrameCycles = 0;  // cycles since the last frame refresh
    int32_t PassCount = 0;    // passes since the last 1000-pass tick
    int32_t ToneCycles = 0;   // cycles not yet handed to the tone
    int32_t SpeedCycles = 0;  // cycles toward the next emulated second
    int32_t FrameCount = 0;
    int32_t FramesPerEmuSecond = 0;
    int32_t CycleMark = 0;  // total cycles at the last 20 ms window's end
    float ShownSpeed = 0.0f;
    int32_t SaveStateRequest = 0;
    int32_t EndOnlineGameRequest = 0;
    int32_t TriacByte = 0;     // PIA 1 port B as last written, for the switch window
    int32_t MeterLEDByte = 0;  // PIA 2 port A as last written
    int32_t CoinDelay = 0;     // cycles left of the coin pulse
    int32_t CoinLockout = 0;   // cycles left of the follow-up lockout
    int32_t CoinInProgress = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "FrameCycles", FrameCycles);
        v(1, "PassCount", PassCount);
        v(2, "ToneCycles", ToneCycles);
        v(3, "SpeedCycles", SpeedCycles);
        v(4, "FrameCount", FrameCount);
        v(5, "FramesPerEmuSecond", FramesPerEmuSecond);
        v(6, "CycleMark", CycleMark);
        v(7, "ShownSpeed", ShownSpeed);
        v(8, "SaveStateRequest", SaveStateRequest);
        v(9, "EndOnlineGameRequest", EndOnlineGameRequest);
        v(10, "TriacByte", TriacByte);
        v(11, "MeterLEDByte", MeterLEDByte);
        v(12, "CoinDelay", CoinDelay);
        v(13, "CoinLockout", CoinLockout);
        v(14, "CoinInProgress", CoinInProgress);
    }
};
static_assert(core::CheckedCells<MPU3LoopCounters>() == 15);

// The automatic-speed ladder: the next CyclesPerFrame after a 20 ms window
// in which d cycles ran (20,000 is the board's real speed). The rules add up.
int32_t MPU3AutoSpeedStep(int32_t cyclesPerFrame, int32_t d);

class MPU3Board final : public mpu3sys83::SixEightBoard<MPU3Board, kMPU3RAMSize> {
  public:
    MPU3Board(MPU3Machine machine, MPU3Services services);
    MPU3Board(const MPU3Board&) = delete;
    MPU3Board& operator=(const MPU3Board&) = delete;

    // Board
    core::TechType Tech() const override { return core::TechType::MPU3; }
    bool LoadROMs() override { return LoadMPU3ROM(); }
    void Reset() override { ResetMPU3(); }
    bool Start() override;
    boards::SliceEnd RunSlice() override;
    void SingleStep() override;
    // A halt from inside an instruction (a breakpoint) ends a quiet run
    // there, as it ends the eager pass.
    void Stop() override {
        m_.Running.Stop();
        quietEnd_ = 0;
    }
    uint8_t Peek(uint16_t address) const override;
    std::vector<boards::NamedValue> Registers() const override;
    std::vector<boards::NamedValue> Counters() const override {
        return {{"nmi_entries", nmiEntries_}, {"irq_entries", irqEntries_}};
    }
    std::string DisplayText() const override { return AlphaText(); }

    // Settles the deferred parts and puts the lamp times back into the
    // lamp records.
    void PreSave() override {
        SettleDeferred();
        StoreLampTimes();
    }
    // After the records were replaced: nothing owed, the lamp times from
    // the records, the reels shown, the speed window from now.
    void PostLoad() override;

    // mpu3_rom_loader.cpp
    bool LoadMPU3ROM();

    // mpu3_board.cpp
    void ResetMPU3();
    void CheckInterrupts();
    void ServiceInterrupts();
    void DoIRQ();
    void DoNMI();

    // mpu3_memory_map.cpp
    uint8_t DecodeRead(uint8_t* ram, const uint8_t* rom, int32_t address) noexcept;
    void DecodeWrite(uint8_t* ram, int32_t address, int32_t value) noexcept;
    uint8_t MPU3Read8(int32_t address) noexcept;
    uint16_t MPU3Read16(int32_t address) noexcept;
    void MPU3Write8(int32_t address, int32_t value) noexcept;
    void MPU3Write16(int32_t address, int32_t value) noexcept;
    int32_t ReadSwitchColumn(int32_t strobe) const;
    int32_t SwitchInputA() const;
    std::string MPU3ReadMemLookup(int32_t address) const;
    std::string MPU3WriteMemLookup(int32_t address) const;

    // mpu3_peripherals.cpp
    void InitPeripherals();
    void Seg7Lamping(int32_t bank, int32_t value);
    void Seg7LampingBWB(int32_t bank, int32_t value);
    void Lamping();
    void MPU3AlphaInput();
    void UpdateSegmentTimers();
    void RunMeters();
    void RunCoinMechs();
    void ResetMPU3RS232();
    void RunMPU3RS232();
    void UpdateMPU3Peripherals();
    // A coin from the panel: its bit (1, 2, 4, 8, 16 or 32) in PIA 4's port
    // B input for the coin delay. Refused while a coin is in progress.
    bool InsertCoin(int32_t bit);
    // The pulse is the signal's when it brings one (the configuration
    // window's "Coin Delay"), else the board's own.
    void DropCoin(const input::CoinSignal& signal) override {
        if (signal.Kind != input::CoinSignalKind::CoinLine) return;
        if (InsertCoin(signal.Value) && signal.Delay > 0) loop_.CoinDelay = signal.Delay;
    }
    // A coin from the switch window: its bit for `delay` cycles.
    void PressCoinBit(int32_t bit, int32_t delay);
    // The display's 16 characters as plain text, in reading order.
    std::string AlphaText() const;

    // The machine's parts, for the debugger windows, tests and tools.
    MPU3CPU& CPU() { return cpu_; }
    const MPU3CPU& CPU() const { return cpu_; }
    chips::PIAm6821& PIA() { return pia_; }
    chips::PTMm6840& PTM() { return ptm_; }
    MPU3Tone& Tone() { return tone_; }
    chips::LS138WithRetrigger& LS138() { return ls138_; }
    chips::DataPortState& DataPort() { return dataLine_.State(); }
    chips::DataCaptureModel& DataCapture() { return dataLine_.Capture(); }
    std::array<chips::ReelDriveState, 6>& ReelStates() { return reelStates_; }
    MPU3InterruptState& Interrupts() { return irq_; }
    MPU3LoopCounters& Loop() { return loop_; }
    const MPU3Machine& Machine() const { return m_; }
    // Every part clocked every pass, no quiet runs: the reference the lazy
    // board is held to.
    void SetEager(bool eager) { eager_ = eager; }
    // Interrupt entries taken since the reset, for tests and tools.
    int64_t NmiEntries() const { return nmiEntries_; }
    int64_t IrqEntries() const { return irqEntries_; }

  private:
    friend struct MPU3Bus;
    friend class boards::LoopBoard<MPU3Board>;
    friend class mpu3sys83::SixEightBoard<MPU3Board, kMPU3RAMSize>;

    using PassEnd = boards::PassEnd;

    // mpu3_board.cpp
    PassEnd Pass();
    // Quiet runs: while no part of the board can reach a deadline, an
    // instruction that touches no device only counts its cycles and its
    // pass; the counts are handed over in one go (FlushQuietRun, with the
    // processor's total before the first pass not owed) before anything
    // reads them. The eager pass stays the reference.
    template <bool kWatchMask>
    void QuietLoop();
    [[gnu::noinline]] int32_t SkipLoop(int32_t opcode, int32_t left, int32_t clockAt);
    // A byte of the ROM's upper half (C000-FFFF), as the bus reads it.
    int32_t RomByte(int32_t address) const {
        return m_.Memory.ROMSpace[static_cast<size_t>((address & 0x7FFF) + 0x8000)];
    }
    void PlanQuietRun();
    // The passes of a WAI wait before its next deadline, in one go.
    void RunWait();
    void FlushQuietRun(int32_t total);
    void AdvancePasses(int32_t passes, int32_t cycles, bool irqHeld);
    int64_t CyclesToNextDeadline();
    bool IrqConditionHolds() const;
    void ClearDeferred();
    void ClockPTM(int32_t cycles);
    void SettlePTM();
    void RunReels(int32_t cycles);
    void SettleReels();
    // Before anything outside the loop looks.
    void SettleDeferred() {
        FlushQuietRun(cpu_.regs.TotalCycles);
        SettlePTM();
        SettleReels();
    }
    // Before a device access: the run so far, and the device's own part.
    // The reels read PIA 3's port B and are driven from its port A, never
    // from its control registers. Only PIA 1's and PIA 2's registers,
    // PIA 3's control registers and PIA 4's port B (the coins, which only
    // the coin pulse's end, a deadline, changes) leave a quiet run's
    // deadlines as they stood: any other access ends the run. Of the run so far such a light
    // access needs only the strobe's cycles, which the lamps integrate;
    // PIA 1's control register B drives the tone's line, which the tone
    // takes with the run's cycles. Of the light accesses, a write to a
    // data register (which sets an output or direction register) and a
    // read of a control register move no interrupt flag, enable or CA2
    // line, so the run goes on after them without asking.
    template <bool kWrite>
    void SettleFor(int32_t address) {
        const int32_t block = address & 0xF800;
        const bool control = (address & 1) != 0;
        const bool light = block == 0x9000 || block == 0x9800 || (block == 0xA000 && control) ||
                           (block == 0xA800 && (address & 3) == 2);
        if (light && address != 0x9003) {
            if (runPasses_ != 0) SettleStrobeCycles(cpu_.regs.TotalCycles);
        } else {
            FlushQuietRun(cpu_.regs.TotalCycles);
        }
        if (block == 0x8800) SettlePTM();
        if (block == 0xA000 && !control) SettleReels();
        if (light && control != kWrite) return;
        io_ = std::max(io_, light ? IoTouched::Light : IoTouched::Heavy);
    }
    void SettleStrobeCycles(int32_t total) {
        m_.Strobe.StrobeCycles[0] += total - strobeStart_;
        strobeStart_ = total;
    }
    // After an instruction of a quiet run that made only light accesses:
    // true when its pass may be owed like any other. An interrupt condition
    // the access raised or dropped ends the run; strobe lines it moved are
    // tracked at once.
    bool QuietAfterAccess();
    void Pacing();
    void TrackStrobe(int32_t cycles);
    // After every pass and light access; the strobe seldom moves, so only
    // the test is made in place.
    void MoveStrobe() {
        machine::LampStrobe& s = m_.Strobe;
        s.PreviousStrobe = s.CurrentStrobe;
        // One bit of each line: a restored state may hold any word there,
        // and the strobe indexes the switch columns.
        s.CurrentStrobe = (pia_.PIAs[3].CA2Out & 1) * 4 + (pia_.PIAs[2].CA2Out & 1) * 2 +
                          (pia_.PIAs[1].CA2Out & 1);
        if (s.CurrentStrobe != s.PreviousStrobe) StrobeMoved();
    }
    void StrobeMoved();
    PassEnd FrameWork();
    void StopPass();
    // The debugger's per-instruction work is due: the trace or the
    // register check is ticked.
    bool DebugAfterStep() const {
        return (m_.Debug.MainDebugState.STrace | m_.Debug.MainDebugState.CoreErrors) != 0;
    }
    void LoadLampTimes();
    void StoreLampTimes();
    void SyncReelsToLayout();

    // mpu3_memory_map.cpp
    // The device half of the bus, kept out of line so that RAM and ROM
    // accesses inline into the processor.
    [[gnu::noinline]] uint8_t ReadDevice(int32_t address) noexcept;
    [[gnu::noinline]] void WriteDevice(int32_t address, int32_t value) noexcept;
    // Inlined into the device accesses, their only callers.
    [[gnu::always_inline]] uint8_t ReadIO(int32_t address);
    [[gnu::always_inline]] void WriteIO(int32_t address, int32_t value);
    void PayoutRule();
    void MeterRule(int32_t value);

    MPU3Machine m_;
    MPU3Services s_;
    MPU3Bus bus_{*this, m_.Memory.RAMSpace.data(), m_.Memory.ROMSpace.data()};
    MPU3CPU cpu_;
    chips::PIAm6821 pia_;
    chips::PTMm6840 ptm_;
    chips::LS138WithRetrigger ls138_;
    MPU3Tone tone_;
    std::array<chips::ReelDriveState, 6> reelStates_{};
    chips::ReelDrivers<chips::ReelDriveState> reels_;
    boards::DataPortLine dataLine_;
    MPU3InterruptState irq_;
    MPU3LoopCounters loop_;
    // The multiplexed lamps' times, kept packed while the loop runs and put
    // back into the lamp records before anything outside the loop reads
    // them. Every PIA 2 write darkens the lamps outside the strobe's column
    // by the same cycles: those cycles are counted once (Dark) and each
    // column takes what it has not yet taken (Dark - Mark) when it is next
    // integrated or read. The limits compose, as the cycles only add.
    struct LampTimes {
        std::array<int32_t, 64> On{};
        std::array<int32_t, 64> Off{};
        std::array<int32_t, 64> Held{};
        std::array<int32_t, 64> Last{};
        std::array<int64_t, 8> Mark{};
        int64_t Dark = 0;
    };
    void SettleLampColumn(size_t column);
    LampTimes lampTimes_;
    chips::DeferredClock ptmClock_;
    chips::DeferredClock reelsClock_;
    int32_t reelsOptoORB_ = -1;  // PIA 3's port B as the reels last saw it
    // The lamps' fade time as the payout rule last set it, and the FadeTime
    // option it was set under; none once the lamp records were loaded from
    // outside the board.
    struct LampFade {
        int32_t fade;
        int32_t option;
        bool operator==(const LampFade&) const = default;
    };
    std::optional<LampFade> lampFade_;
    int32_t quietEnd_ = 0;       // the total a quiet run ends at; 0: no run planned
    int32_t quietPasses_ = 0;    // passes it may defer
    int32_t runStart_ = 0;       // the total the owed passes start at
    int32_t strobeStart_ = 0;    // the total the strobe's owed cycles start at
    int32_t runPasses_ = 0;      // passes owed, not yet handed over
    bool quietIrqHeld_ = false;  // an interrupt condition stands, masked by I
    // The instruction's device accesses, the heaviest.
    enum class IoTouched : uint8_t { None, Light, Heavy };
    IoTouched io_ = IoTouched::None;
    bool inSlice_ = false;
    // The debugger checks accesses this slice (watches or traces on).
    bool watchAccesses_ = false;
    bool eager_ = false;
    boards::SpeedWindow window_;
    int64_t nmiEntries_ = 0;
    int64_t irqEntries_ = 0;
    bool inLoop_ = false;
};

// The address decoder, over the RAM's and the ROM's bytes as the caller
// holds them.
[[gnu::always_inline]] inline uint8_t MPU3Board::DecodeRead(uint8_t* ram, const uint8_t* rom,
                                                            int32_t address) noexcept {
    uint8_t value;
    // The ROM's upper half first: every opcode and operand the program
    // fetches is read from it.
    if (address >= 0xC000)
        value = rom[static_cast<size_t>((address & 0x7FFF) + 0x8000)];
    else if (address < 0x0800 || (address & 0xF800) == 0x8000)
        value = ram[static_cast<size_t>(address & 0x07FF)];
    else if ((address & 0xC000) != 0x8000)
        value = rom[static_cast<size_t>((address & 0x7FFF) + 0x8000)];
    else
        value = ReadDevice(address);
    if (watchAccesses_) [[unlikely]]
        mpu3sys83::AccessHooks(cpu_.regs, address, value, false, m_.Debug, m_.Log);
    return value;
}

[[gnu::always_inline]] inline void MPU3Board::DecodeWrite(uint8_t* ram, int32_t address,
                                                          int32_t value) noexcept {
    if (address < 0x0800 || (address & 0xF800) == 0x8000)
        ram[static_cast<size_t>(address & 0x07FF)] = static_cast<uint8_t>(value);
    else if ((address & 0xC000) == 0x8000)
        WriteDevice(address, value & 0xFF);
    if (watchAccesses_) [[unlikely]]
        mpu3sys83::AccessHooks(cpu_.regs, address, value & 0xFF, true, m_.Debug, m_.Log);
}

[[gnu::always_inline]] inline uint8_t MPU3Board::MPU3Read8(int32_t address) noexcept {
    return DecodeRead(m_.Memory.RAMSpace.data(), m_.Memory.ROMSpace.data(), address);
}

[[gnu::always_inline]] inline uint16_t MPU3Board::MPU3Read16(int32_t address) noexcept {
    const int32_t high = MPU3Read8(address);
    return static_cast<uint16_t>((high << 8) | MPU3Read8((address + 1) & 0xFFFF));
}

[[gnu::always_inline]] inline void MPU3Board::MPU3Write8(int32_t address, int32_t value) noexcept {
    DecodeWrite(m_.Memory.RAMSpace.data(), address, value);
}

inline void MPU3Board::MPU3Write16(int32_t address, int32_t value) noexcept {
    MPU3Write8(address, (value >> 8) & 0xFF);
    MPU3Write8((address + 1) & 0xFFFF, value & 0xFF);
}

[[gnu::always_inline]] inline uint8_t MPU3Bus::Read8(uint16_t address) noexcept {
    return board.DecodeRead(ram, rom, address);
}
[[gnu::always_inline]] inline uint16_t MPU3Bus::Read16(uint16_t address) noexcept {
    const int32_t high = Read8(address);
    return static_cast<uint16_t>((high << 8) | Read8(static_cast<uint16_t>(address + 1)));
}
[[gnu::always_inline]] inline void MPU3Bus::Write8(uint16_t address, uint8_t value) noexcept {
    board.DecodeWrite(ram, address, value);
}
inline void MPU3Bus::Write16(uint16_t address, uint16_t value) noexcept {
    Write8(address, static_cast<uint8_t>(value >> 8));
    Write8(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

}  // namespace orvex::mpu3

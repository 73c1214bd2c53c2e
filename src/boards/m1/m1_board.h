#pragma once
// The M1 board: a 6809 at 2 MHz, 8 KB of RAM, a program ROM of up to two
// 64 KB banks seen at 2800-FFFF, two 8279s carrying the lamp and switch
// matrices, a 68681 DUART (reel optos in, hopper out, the data port), an
// AY-3-8912 whose port A drives the meters, a PIA for the alphanumeric
// display and the payout solenoids, the control latch, a YM2413 and the
// OKI or NEC sample chip.
//
//   m1_board.cpp        construction, reset, the run loop, interrupts, the
//                       watchdog, the board's state
//   m1_memory_map.cpp   the address decoder, the PIA, meter and payout
//                       rules, Peek and the debugger's address names
//   m1_peripherals.cpp  set-up, alphanumeric display, meters, coin timing,
//                       the frame refresh
//   m1_rom_loader.cpp   the program image from the profile's ROM files
//
// Interrupts: NMI from the 50 Hz flip timer (gated by the latch's Enable
// bit), FIRQ from the sample chip, IRQ from the DUART.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "boards/board.h"
#include "boards/common/board_records.h"
#include "boards/common/board_services.h"
#include "boards/common/loop_board.h"
#include "boards/common/slice_loop.h"
#include "boards/common/switch_columns.h"
#include "boards/m1sys85/m1sys85_board.h"
#include "boards/m1sys85/m1sys85_options.h"
#include "boards/m1sys85/rom_files.h"
#include "boards/m1sys85/sound_services.h"
#include "chips/ay8910/ay_8910.h"
#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/dataport/data_port_state.h"
#include "chips/deferred_clock.h"
#include "chips/duart68681/duart_68681.h"
#include "chips/hoppers/hoppers.h"
#include "chips/i8279/i8279.h"
#include "chips/pia6821/pia_6821.h"
#include "chips/reels/reel_drivers.h"
#include "core/common/memory_images.h"
#include "core/common/opcode_tables.h"
#include "core/common/random.h"
#include "core/common/state_visit.h"
#include "core/common/status_log.h"
#include "cpu6809/m6809.h"
#include "debugger/state/debugger_state.h"
#include "machine/io_records.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "render/model/layout_model.h"

namespace orvex::m1 {

class M1Board;

// What RAM and ROM accesses need is kept in the bus itself, which the
// processor holds as its own copy: a page is one load from the processor,
// not two. The board reaches that copy (M1Board::bus_), and maps it.
struct M1Bus {
    static constexpr bool kHeldByValue = true;
    M1Board& board;
    // The pages of RAM and of the selected ROM bank, read straight from
    // their images while a slice runs unwatched (the bank bit is written only
    // through the latch, which maps them again); no page outside a slice.
    std::array<const uint8_t*, 256> readPages{};
    // RAM, written straight while accesses go unwatched; null while the
    // debugger watches them.
    uint8_t* ram = nullptr;
    uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
};

using M1CPU = cpu6809::M6809<M1Bus, cpu6809::M1Traits>;

inline constexpr int32_t kM1CyclesPerSecond = 2000000;
inline constexpr size_t kM1RAMSize = 0x2000;
inline constexpr size_t kM1ImageLimit = 0x80000;
inline constexpr int32_t kM1BlockPasses = 1000;
inline constexpr int32_t kWatchdogStart = 50;

using M1RunFlags = boards::RunFlags;

// The program-wide records the board works on.
struct M1Machine : boards::BoardRecords {
    m1sys85::M1Config& Config;
};

struct M1Services : boards::BoardServices {
    m1sys85::M1SoundChips& Sound;
};

// The interrupt state, `M1IRQ`.
struct M1IRQ {
    int32_t NMIRequest = 0;
    int32_t FIRQSource = 0;
    int32_t NMILine = 0;
    int32_t FIRQLine = 0;
    int32_t IRQLine = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "NMIRequest", NMIRequest);
        v(1, "FIRQSource", FIRQSource);
        v(2, "NMILine", NMILine);
        v(3, "FIRQLine", FIRQLine);
        v(4, "IRQLine", IRQLine);
    }
};
static_assert(core::CheckedCells<M1IRQ>() == 5);

// The control latch at 20C0-20C7 and the flip timer kept beside it.
struct M1Latch {
    int32_t RAMEnable = 0;
    int32_t AlarmEnable = 0;
    int32_t Enable = 0;
    int32_t PSURelay = 0;
    int32_t WatchdogCount = 0;
    int32_t M1Bank = 0;
    int32_t FlipPhase = 0;  // 0 the long phase, 1 the short one
    int32_t FlipCycles = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "RAMEnable", RAMEnable);
        v(1, "AlarmEnable", AlarmEnable);
        v(2, "Enable", Enable);
        v(3, "PSURelay", PSURelay);
        v(4, "WatchdogCount", WatchdogCount);
        v(5, "M1Bank", M1Bank);
        v(6, "FlipPhase", FlipPhase);
        v(7, "FlipCycles", FlipCycles);
    }
};
static_assert(core::CheckedCells<M1Latch>() == 8);

// The loop's counters, the coin timing and the requests served at a frame.
struct M1LoopCounters {
    int32_t FrameCycleCount = 0;
    int32_t SoundCycleCount = 0;
    int32_t SampleTickCount = 0;
    int32_t BlockCount = 0;
    int32_t SecondCycleCount = 0;
    int32_t FrameCounter = 0;
    int32_t SpeedMeterFPS = 0;
    int32_t WindowStartCycles = 0;
    float SpeedMeterMHz = 0.0f;
    int32_t TestSwitchRelease = 0;
    int32_t CoinInputs = 0;
    int32_t CoinDelay = 0;
    int32_t CoinLockout = 0;
    int32_t CoinBusy = 0;
    int32_t SaveStateRequest = 0;
    int32_t EndOnlineGameRequest = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "FrameCycleCount", FrameCycleCount);
        v(1, "SoundCycleCount", SoundCycleCount);
        v(2, "SampleTickCount", SampleTickCount);
        v(3, "BlockCount", BlockCount);
        v(4, "SecondCycleCount", SecondCycleCount);
        v(5, "FrameCounter", FrameCounter);
        v(6, "SpeedMeterFPS", SpeedMeterFPS);
        v(7, "WindowStartCycles", WindowStartCycles);
        v(8, "SpeedMeterMHz", SpeedMeterMHz);
        v(9, "TestSwitchRelease", TestSwitchRelease);
        v(10, "CoinInputs", CoinInputs);
        v(11, "CoinDelay", CoinDelay);
        v(12, "CoinLockout", CoinLockout);
        v(13, "CoinBusy", CoinBusy);
        v(14, "SaveStateRequest", SaveStateRequest);
        v(15, "EndOnlineGameRequest", EndOnlineGameRequest);
    }
};
static_assert(core::CheckedCells<M1LoopCounters>() == 16);

// The automatic-speed ladder: the next CyclesPerFrame after a 20 ms window
// in which d cycles ran (40,000 is the board's real speed). The rules add up.
int32_t M1AutoSpeedStep(int32_t cyclesPerFrame, int32_t d);

class M1Board final : public m1sys85::M1SYS85Board<M1Board, M1Machine, M1Services, M1LoopCounters> {
    using Base = M1SYS85Board<M1Board, M1Machine, M1Services, M1LoopCounters>;
    friend Base;

  public:
    static constexpr const char* kBoardName = "M1";
    static constexpr const char* kLogName = "M1";
    static constexpr int32_t kDefaultFPS = 60;
    static constexpr int32_t kCyclesPerSecond = kM1CyclesPerSecond;
    static constexpr size_t kRAMSize = kM1RAMSize;
    static int32_t AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
        return M1AutoSpeedStep(cyclesPerFrame, d);
    }

    M1Board(M1Machine machine, M1Services services);

    // Board
    core::TechType Tech() const override { return core::TechType::M1; }
    bool LoadROMs() override { return LoadM1ROM(); }
    void Reset() override { ResetM1(); }
    boards::SliceEnd RunSlice() override;
    // A halt from inside an instruction (a breakpoint, an undefined opcode)
    // ends a quiet run there, as it ends the eager pass.
    void Stop() override {
        m_.Running.Stop();
        quietCycles_ = checkAt_ = 0;
    }
    std::vector<boards::NamedValue> Counters() const override;
    void PostLoad() override {
        piaLive_ = true;
        Base::PostLoad();
    }
    uint8_t Peek(uint16_t address) const override;
    void HoldTestSwitch(int32_t, int32_t blocks) override { loop_.TestSwitchRelease = blocks; }

    // m1_rom_loader.cpp
    bool LoadM1ROM();
    int32_t ROMSizeBytes() const { return romSize_; }

    // m1_board.cpp
    void ResetM1();
    void ServiceInterrupts();

    // m1_memory_map.cpp
    uint8_t M1Read8(int32_t address) noexcept;
    uint16_t M1Read16(int32_t address) noexcept;
    void M1Write8(int32_t address, int32_t value) noexcept;
    void M1Write16(int32_t address, int32_t value) noexcept;
    std::string M1ReadAddressName(int32_t address) const;
    std::string M1WriteAddressName(int32_t address) const;
    std::string M1PIAReadName(int32_t reg, int32_t pia) const;
    std::string M1PIAWriteName(int32_t reg, int32_t pia) const { return M1PIAReadName(reg, pia); }

    // m1_peripherals.cpp
    void M1AlphaSerialInput(int32_t d);
    void RunM1Meters();

    // The machine's parts, for the windows, tests and tools.
    M1CPU& CPU() { return cpu_; }
    const M1CPU& CPU() const { return cpu_; }
    M1IRQ& Interrupts() { return irq_; }
    M1Latch& Latch() { return latch_; }
    chips::I8279& Keyboard() { return i8279_; }
    chips::PIAState& PIA() { return pia_.PIAs[1]; }
    // Every PIA record, as the saved-state stream carries them.
    std::span<chips::PIAState> PIAs() { return pia_.PIAs; }
    chips::DUART68681& DUART() { return duart_; }
    const M1Machine& Machine() const { return m_; }
    // Every part clocked every pass, no quiet runs: the reference the lazy
    // board is held to.
    void SetEager(bool eager) {
        eager_ = eager;
        reelsClock_.SetEager(eager);
    }
    // Watchdog resets since the board was made.
    int64_t WatchdogResets() const { return watchdogResets_; }

    // The debug refresh: once per emulated frame, after a single step and
    // from the debugger's "Update Debug".
    void DisplayDebug();

  private:
    friend struct M1Bus;

    // m1_board.cpp
    PassEnd Pass();
    void FirstHalf();
    void SampleTick(int32_t type);
    [[gnu::noinline]] void SampleTickInRun();
    [[gnu::noinline]] void ClockInRun(int32_t pass);
    [[gnu::noinline]] void StepLampMuxInRun(int32_t cycles);
    void QuietRun();
    bool FIRQInRun() const;
    void FIRQEntryInRun();
    template <bool kDecoderChecks>
    void QuietLoop();
    void FlushQuietRun(int32_t total, int32_t lastCycles);
    void PlanQuietRun();
    void FlushFirstHalves(int32_t cycles, int32_t passes);
    // Before a device access: the quiet run so far. Inside an instruction
    // the processor's totals still stand before it.
    void TouchDevice() {
        if (!inQuietRun_) return;
        FlushQuietRun(cpu_.regs.TotalCycles, cpu_.regs.InstrCycles);
        quietCycles_ = checkAt_ = 0;  // the instruction is its pass's own
    }
    // The sample chip asks for the FIRQ. Inside a quiet run the loop looks
    // at the line after the instruction, where the pass would.
    void RaiseFIRQSource() {
        irq_.FIRQSource = 1;
        checkAt_ = 0;
    }
    // The total `cycles` before `total`, on the processor's wrapping total.
    static int32_t CyclesBefore(int32_t total, int32_t cycles) {
        const int32_t t = total - cycles;
        return t < 0 ? t + cpu6809::kTotalCyclesWrap : t;
    }
    void WindowStep();

    // m1_memory_map.cpp
    uint8_t M1Read8Decoded(int32_t address) noexcept;
    [[gnu::noinline]] uint8_t M1Read8Other(int32_t address) noexcept;
    void M1Write8Decoded(int32_t address, int32_t value) noexcept;
    [[gnu::noinline]] void M1Write8Other(int32_t address, int32_t value) noexcept;
    // The 8279s (chip 0 or 1) inline into the decoded read; every other
    // device out of line.
    [[gnu::always_inline]] inline uint8_t ReadKeys(int32_t chip, int32_t address);
    [[gnu::noinline]] uint8_t ReadDevice(int32_t address) noexcept;
    [[gnu::noinline]] uint8_t ReadFIRQLines(int32_t address) noexcept;
    void WriteIO(int32_t address, int32_t value);
    int32_t ReadPIA(int32_t reg);
    void WritePIA(int32_t reg, int32_t value);
    void WriteLatch(int32_t bit, int32_t value);
    void LampColumnFromDisplay(int32_t chip);
    void MeterOutputs();
    void CoinSolenoids();
    int32_t ReadSound(int32_t address);
    void WriteSound(int32_t address, int32_t value);
    void ReadWatchesAndTrace(int32_t address, int32_t value);
    void WriteWatchesAndTrace(int32_t address, int32_t value);
    // The bus's pages (see M1Bus).
    void MapReadPages();
    void UnmapReadPages() { bus_.readPages.fill(nullptr); }
    M1CPU cpu_;
    M1Bus& bus_ = cpu_.HeldBus();  // the processor's own (see M1Bus)
    chips::PIAm6821 pia_;
    chips::I8279 i8279_;
    chips::DUART68681 duart_;
    M1IRQ irq_;
    M1Latch latch_;
    int64_t watchdogResets_ = 0;
    int32_t romSize_ = 0;
    // The files of the last load, joined; kept so that the next load reads
    // into pages it already has.
    m1sys85::JoinedImage romImage_;
    // Settled between slices, when the sound ROMs can change: the sound
    // system the loop serves.
    int32_t soundType_ = 0;
    // The instruction trace or register checks, which every instruction
    // answers: no quiet runs while either is on.
    bool stepChecks_ = false;
    // The PIA's per-pass line update runs while a pass could change it;
    // once a pass would keep the record as it is, it waits for the next
    // register access.
    bool piaLive_ = true;
    // The quiet run's plan and what it owes (see QuietRun). The owed cycles
    // are read off the processor's total, so the run's loop keeps only its
    // pass count in memory for the device accesses that flush it.
    int32_t quietCycles_ = 0;  // 0: no run planned
    // The run's cycles at which its loop looks past the instruction's
    // count: the nearest of its own end and the owed first halves' next
    // event, or 0 once something inside an instruction asks it to look.
    int32_t checkAt_ = 0;
    int32_t quietPasses_ = 0;
    int32_t runStart_ = 0;    // the total where the owed second halves start
    int32_t runPasses_ = 0;   // owed second halves
    int32_t firstStart_ = 0;  // the total where the owed first halves start
    int32_t firstMark_ = 0;   // the run's pass whose first half was done last
    // The first halves are owed the sample tick's count, which goes round:
    // set where a quiet run starts.
    bool tickRound_ = false;
    int32_t runReelCycles_ = 0;  // of the owed cycles, those the reels took
    int32_t runMuxCycles_ = 0;   // and those the lamp multiplex took
    bool inQuietRun_ = false;
    bool quietIRQHeld_ = false;  // the DUART's source stands, masked
    bool eager_ = false;
    // A slice takes the columns once and the 8279 reads their bytes inline.
    boards::SwitchColumns columns_{m_.Switches, m_.CurrentProfile,
                                   boards::SwitchColumns::ComposeAnyOn};
    // The hopper line a read of the switch scan last put on switch 31 while
    // the slice runs, -1 none: the switches change only between slices, so
    // a line that stays need not be put there again.
    int32_t hopperLine_ = -1;
    bool inSlice_ = false;
};

// RAM and ROM take no I/O decoding and, while a slice runs unwatched, no
// further test than their page's entry: that path is inlined into the
// processor's steps.
[[gnu::always_inline]] inline uint8_t M1Bus::Read8(uint16_t address) noexcept {
    if (const uint8_t* page = readPages[address >> 8]) return page[address & 0xFF];
    return board.M1Read8Decoded(address);
}
[[gnu::always_inline]] inline uint16_t M1Bus::Read16(uint16_t address) noexcept {
    // Both bytes on one mapped page: one lookup.
    if (const uint8_t* page = readPages[address >> 8];
        page != nullptr && (address & 0xFF) != 0xFF) {
        const uint8_t* at = page + (address & 0xFF);
        return static_cast<uint16_t>((at[0] << 8) | at[1]);
    }
    const int32_t high = Read8(address);
    return static_cast<uint16_t>((high << 8) | Read8(static_cast<uint16_t>(address + 1)));
}
[[gnu::always_inline]] inline void M1Bus::Write8(uint16_t address, uint8_t value) noexcept {
    if (address < 0x2000 && ram != nullptr) {
        ram[address] = value;
        return;
    }
    board.M1Write8Decoded(address, value);
}
inline void M1Bus::Write16(uint16_t address, uint16_t value) noexcept {
    Write8(address, static_cast<uint8_t>(value >> 8));
    Write8(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

inline uint8_t M1Board::M1Read8(int32_t address) noexcept {
    return bus_.Read8(static_cast<uint16_t>(address));
}
inline uint16_t M1Board::M1Read16(int32_t address) noexcept {
    return bus_.Read16(static_cast<uint16_t>(address));
}
inline void M1Board::M1Write8(int32_t address, int32_t value) noexcept {
    bus_.Write8(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
}
inline void M1Board::M1Write16(int32_t address, int32_t value) noexcept {
    bus_.Write16(static_cast<uint16_t>(address), static_cast<uint16_t>(value));
}

}  // namespace orvex::m1

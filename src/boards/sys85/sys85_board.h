#pragma once
// The System 85 board: a 6809 at 1 MHz, 8 KB of RAM, a scrambled program ROM
// seen at 4000-FFFF, a switch and lamp multiplexer, two Starpoint reel ports
// and two single-reel ports, the serial display and coin-inhibit port, the
// meter and triac ports, the interrupt status latch, an AY-3-8912 and the
// MC6850 data port.
//
//   sys85_board.cpp        construction, reset, the run loop, interrupts,
//                          the board's state
//   sys85_memory_map.cpp   the address decoder, the meter and payout ports,
//                          Peek and the debugger's address names
//   sys85_peripherals.cpp  set-up, display, coin timing, the frame refresh
//   sys85_rom_loader.cpp   the program image, descrambled
//
// Interrupts: IRQ every 1000 cycles from the board's timer, FIRQ on every
// nonzero write to the meter port; both are taken on a rising line.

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
#include "boards/common/psg_output.h"
#include "boards/common/slice_loop.h"
#include "boards/common/switch_columns.h"
#include "boards/m1sys85/m1sys85_board.h"
#include "boards/m1sys85/m1sys85_options.h"
#include "chips/ay8910/ay_8910.h"
#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/dataport/data_port_state.h"
#include "chips/deferred_clock.h"
#include "chips/hoppers/hoppers.h"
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

namespace orvex::sys85 {

class SYS85Board;

struct SYS85Bus {
    SYS85Board& board;
    uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
};

using SYS85CPU = cpu6809::M6809<SYS85Bus, cpu6809::Sys85Traits>;

inline constexpr int32_t kSYS85CyclesPerSecond = 1000000;
inline constexpr size_t kSYS85RAMSize = 0x2000;
// The ROM image's eight banks; the descrambler works within each 64 KB bank.
inline constexpr size_t kSYS85ImageLimit = 0x80000;
inline constexpr int32_t kSYS85TimerPeriod = 1000;
inline constexpr int32_t kSYS85BlockPasses = 1000;

using SYS85RunFlags = boards::RunFlags;

struct SYS85Machine : boards::BoardRecords {
    m1sys85::SYS85Config& Config;
};

struct SYS85Services : boards::BoardServices {
    boards::PSGOutput& PSG;
};

// `SYS85IRQ`, with the timer and the status latch beside it.
struct SYS85IRQ {
    int32_t FIRQRequest = 0;
    int32_t FIRQLine = 0;
    int32_t IRQRequest = 0;
    int32_t IRQLine = 0;
    int32_t Spare = 0;
    int32_t NMILine = 0;
    int32_t PrevIRQLine = 0;
    int32_t PrevFIRQLine = 0;
    int32_t IRQTimer = 0;
    int32_t IRQStatus = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "FIRQRequest", FIRQRequest);
        v(1, "FIRQLine", FIRQLine);
        v(2, "IRQRequest", IRQRequest);
        v(3, "IRQLine", IRQLine);
        v(4, "Spare", Spare);
        v(5, "NMILine", NMILine);
        v(6, "PrevIRQLine", PrevIRQLine);
        v(7, "PrevFIRQLine", PrevFIRQLine);
        v(8, "IRQTimer", IRQTimer);
        v(9, "IRQStatus", IRQStatus);
    }
};
static_assert(core::CheckedCells<SYS85IRQ>() == 10);

struct SYS85LoopCounters {
    int32_t FrameCycleCount = 0;
    int32_t BlockCount = 0;
    int32_t SoundCycleCount = 0;
    int32_t SecondCycleCount = 0;
    int32_t FrameCounter = 0;
    int32_t SpeedMeterFPS = 0;
    int32_t WindowStartCycles = 0;
    float SpeedMeterMHz = 0.0f;
    int32_t MuxRow = 0;
    int32_t MeterLatch = 0;
    int32_t TriacLatch = 0;
    int32_t CoinInputs = 0;
    int32_t CoinDelay = 0;
    int32_t CoinLockout = 0;
    int32_t CoinBusy = 0;
    int32_t SaveStateRequest = 0;
    int32_t EndOnlineGameRequest = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "FrameCycleCount", FrameCycleCount);
        v(1, "BlockCount", BlockCount);
        v(2, "SoundCycleCount", SoundCycleCount);
        v(3, "SecondCycleCount", SecondCycleCount);
        v(4, "FrameCounter", FrameCounter);
        v(5, "SpeedMeterFPS", SpeedMeterFPS);
        v(6, "WindowStartCycles", WindowStartCycles);
        v(7, "SpeedMeterMHz", SpeedMeterMHz);
        v(8, "MuxRow", MuxRow);
        v(9, "MeterLatch", MeterLatch);
        v(10, "TriacLatch", TriacLatch);
        v(11, "CoinInputs", CoinInputs);
        v(12, "CoinDelay", CoinDelay);
        v(13, "CoinLockout", CoinLockout);
        v(14, "CoinBusy", CoinBusy);
        v(15, "SaveStateRequest", SaveStateRequest);
        v(16, "EndOnlineGameRequest", EndOnlineGameRequest);
    }
};
static_assert(core::CheckedCells<SYS85LoopCounters>() == 17);

// The automatic-speed ladder (20,000 cycles per 20 ms is the board's speed).
int32_t SYS85AutoSpeedStep(int32_t cyclesPerFrame, int32_t d);

class SYS85Board final
    : public m1sys85::M1SYS85Board<SYS85Board, SYS85Machine, SYS85Services, SYS85LoopCounters> {
    using Base = M1SYS85Board<SYS85Board, SYS85Machine, SYS85Services, SYS85LoopCounters>;
    friend Base;

  public:
    static constexpr const char* kBoardName = "System 85";
    static constexpr const char* kLogName = "SYS85";
    static constexpr int32_t kDefaultFPS = 40;
    static constexpr int32_t kCyclesPerSecond = kSYS85CyclesPerSecond;
    static constexpr size_t kRAMSize = kSYS85RAMSize;
    static int32_t AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
        return SYS85AutoSpeedStep(cyclesPerFrame, d);
    }

    SYS85Board(SYS85Machine machine, SYS85Services services);

    // Board
    core::TechType Tech() const override { return core::TechType::System85; }
    bool LoadROMs() override { return LoadSYS85ROM(); }
    void Reset() override { ResetSYS85(); }
    boards::SliceEnd RunSlice() override;
    // A halt from inside an instruction (a breakpoint, a reel's stop) ends a
    // quiet run there, as it ends the eager pass.
    void Stop() override {
        m_.Running.Stop();
        quietCycles_ = checkAt_ = 0;
    }
    uint8_t Peek(uint16_t address) const override;

    // sys85_rom_loader.cpp
    bool LoadSYS85ROM();

    // sys85_board.cpp
    void ResetSYS85();
    void CheckInterrupts(int32_t cycles);
    void ServiceInterrupts();

    // sys85_memory_map.cpp
    [[gnu::always_inline]] uint8_t SYS85Read8(int32_t address) noexcept;
    uint16_t SYS85Read16(int32_t address) noexcept;
    [[gnu::always_inline]] void SYS85Write8(int32_t address, int32_t value) noexcept;
    void SYS85Write16(int32_t address, int32_t value) noexcept;
    std::string SYS85ReadMemLookup(int32_t address) const;
    std::string SYS85WriteMemLookup(int32_t address) const { return SYS85ReadMemLookup(address); }
    void WriteMeters(int32_t value);
    void WriteTriacs(int32_t value);
    void RunSYS85Meters();

    // sys85_peripherals.cpp
    void SYS85AlphaSerialInput(int32_t value);

    SYS85CPU& CPU() { return cpu_; }
    const SYS85CPU& CPU() const { return cpu_; }
    SYS85IRQ& Interrupts() { return irq_; }
    const SYS85Machine& Machine() const { return m_; }
    // Every part clocked every pass, no quiet runs: the reference the quiet
    // runs are held to.
    void SetEager(bool eager) {
        eager_ = eager;
        reelsClock_.SetEager(eager);
    }

    // The debug refresh: once per emulated frame, after a single step, at
    // the board's reset and from the debugger's "Update Debug".
    void DisplayDebug();

  private:
    friend struct SYS85Bus;

    PassEnd Pass();
    void FirstHalf();
    template <bool kDecoderChecks>
    void Step();
    void QuietRun();
    template <bool kDecoderChecks>
    void QuietLoop();
    void LookAgain();
    void FinishQuietRun(int32_t run, int32_t passes);
    void PlanQuietRun();
    void FlushFirstHalves(int32_t cycles, int32_t passes);
    void FlushQuietRun(int32_t cycles, int32_t passes);
    void WindowStep();

    uint8_t SYS85Read8Decoded(int32_t address) noexcept;
    void SYS85Write8Decoded(int32_t address, int32_t value) noexcept;
    uint8_t ReadIO(int32_t address);
    void WriteIO(int32_t address, int32_t value);
    int32_t MuxData() const;
    void ReadWatchesAndTrace(int32_t address, int32_t value);
    void WriteWatchesAndTrace(int32_t address, int32_t value);

    SYS85Bus bus_{*this};
    SYS85CPU cpu_;
    SYS85IRQ irq_;
    // Settled with watchAccesses_: whether the processor steps with the
    // decoder's checks, and whether a step is traced or its registers
    // checked.
    bool decoderChecks_ = true;
    bool stepChecks_ = true;
    bool eager_ = false;
    // A slice takes the switch rows once: the switches change only between
    // slices.
    boards::SwitchColumns rows_{m_.Switches, m_.CurrentProfile,
                                boards::SwitchColumns::ComposeAnyOn};
    // The quiet run's plan (see QuietRun): the cycles and passes its second
    // halves may owe, 0 when none is planned.
    int32_t quietCycles_ = 0;
    int32_t quietPasses_ = 0;
    // The run's cycles at which its loop looks past the instruction's count:
    // the nearest of its own end and the owed first halves' next event, or 0
    // once something inside an instruction asks it to look.
    int32_t checkAt_ = 0;
    // Where the owed first halves start, in the run's cycles and passes, how
    // far from there they reach no event, and the run's pass at which its
    // loop looks.
    int32_t firstRun_ = 0, firstPasses_ = 0;
    int32_t firstDue_ = 0, firstPassDue_ = 0;
    int32_t passAt_ = 0;
    int32_t runStart_ = 0;       // the total where the owed second halves start
    int32_t runReelCycles_ = 0;  // of the owed cycles, those the reels took
    bool inQuietRun_ = false;
};

// RAM and ROM are decided by the first two comparisons and, while nothing
// is watched, need no further test: that path is inlined into the
// processor's steps.
inline uint8_t SYS85Board::SYS85Read8(int32_t address) noexcept {
    if (!watchAccesses_) {
        if (address < 0x2000) return m_.Memory.RAMSpace[static_cast<size_t>(address)];
        if (address >= 0x4000) return m_.Memory.ROMSpace[static_cast<size_t>(address)];
    }
    return SYS85Read8Decoded(address);
}

[[gnu::always_inline]] inline uint16_t SYS85Board::SYS85Read16(int32_t address) noexcept {
    const int32_t high = SYS85Read8(address);
    return static_cast<uint16_t>((high << 8) | SYS85Read8((address + 1) & 0xFFFF));
}

inline void SYS85Board::SYS85Write8(int32_t address, int32_t value) noexcept {
    if (!watchAccesses_ && address < 0x2000) {
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
        return;
    }
    SYS85Write8Decoded(address, value);
}

inline void SYS85Board::SYS85Write16(int32_t address, int32_t value) noexcept {
    SYS85Write8(address, (value >> 8) & 0xFF);
    SYS85Write8((address + 1) & 0xFFFF, value & 0xFF);
}

[[gnu::always_inline]] inline uint8_t SYS85Bus::Read8(uint16_t address) noexcept {
    return board.SYS85Read8(address);
}
[[gnu::always_inline]] inline uint16_t SYS85Bus::Read16(uint16_t address) noexcept {
    return board.SYS85Read16(address);
}
[[gnu::always_inline]] inline void SYS85Bus::Write8(uint16_t address, uint8_t value) noexcept {
    board.SYS85Write8(address, value);
}
inline void SYS85Bus::Write16(uint16_t address, uint16_t value) noexcept {
    board.SYS85Write16(address, value);
}

}  // namespace orvex::sys85

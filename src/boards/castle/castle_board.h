#pragma once
// The Castle Rev 1E board: an HD6303Y, its 34 on-chip register cells, 256
// bytes of internal RAM at 0040-013F, 2 KB of external RAM at 4000-47FF and
// a 32 KB program ROM window at 8000-FFFF. The board is modelled in part: the
// map reaches no PIA, timer, lamp, reel, coin or display hardware, so a
// Castle machine runs its program with the panel at rest. The loop still
// polls its PIA 1 and its timer for interrupts and follows the PIAs' strobe
// lines, which only a reset touches.
//
//   castle_board.cpp        construction, reset, the run loop, interrupts
//   castle_memory_map.cpp   the address decoder with the debugger's watches
//                           and traces, Peek and the debugger's address names
//   castle_rom_loader.cpp   the program image from the profile's ROM files
//   castle_peripherals.cpp  the once-a-frame lamp and display update
//   castle_debug.cpp        the instruction trace and the debug refresh

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "boards/board.h"
#include "boards/castle/castle_debug.h"
#include "boards/common/board_records.h"
#include "boards/common/loop_board.h"
#include "chips/logic/logic_chips.h"
#include "chips/pia6821/pia_6821.h"
#include "chips/ptm6840/ptm_6840.h"
#include "cpu6303/hd6303y.h"

namespace orvex::castle {

class CastleBoard;

// The HD6303Y's view of the board: every access goes to the board's decoder.
// A read is in every instruction's fetch: it is kept inside the step however
// large the core's step grows. The core holds the bus by value, so the RAM's
// and ROM's bytes are one load away, not three (board, records, image).
struct CastleBus {
    static constexpr bool kHeldByValue = true;
    CastleBoard& board;
    uint8_t* ram;
    const uint8_t* rom;
    [[gnu::always_inline]] uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
};

// The core with the step a quiet pass takes: the opcode already fetched and
// the debugger's breaks not tested, for a loop that runs only while none is
// set.
class CastleCPU : public cpu6303::HD6303Y<CastleBus> {
  public:
    using cpu6303::HD6303Y<CastleBus>::HD6303Y;
    ORVEX_QUIET_DECODE_INLINE void ExecuteQuiet(int32_t opcode) {
        this->template Decode<false>(opcode);
    }
};

inline constexpr int32_t kCastleCyclesPerSecond = 1000000;
inline constexpr int32_t kCastleStartCyclesPerFrame = 34400;
// The speed window: 50 ms of wall time, in which the board's 1 MHz runs
// 50,000 cycles.
inline constexpr int32_t kCastleSpeedWindowMs = 50;
inline constexpr float kCastleSpeedWindowCycles = 50000.0f;
inline constexpr int32_t kCastleMaxCyclesPerFrame = 96000;
inline constexpr size_t kCastleRAMTop = 0x4800;

// The board adds nothing of its own to what every board is handed.
using CastleMachine = boards::BoardRecords;
using CastleServices = boards::BoardServices;
using CastleRunFlags = boards::RunFlags;

// The interrupt poll's requests and the lines being served.
struct Castle1IRQState {
    int32_t IRQPending = 0;
    int32_t NMIPending = 0;  // nothing on this board raises it
    int32_t IRQInService = 0;
    int32_t NMIInService = 0;
};

// The loop's counters and meters.
struct CastleLoopCounters {
    int32_t FrameCycleCount = 0;
    int32_t SecondCycleCount = 0;
    int32_t FrameCounter = 0;
    int32_t FramesPerEmuSecond = 0;
    int32_t WindowStartCycles = 0;
    float ShownSpeed = 0.0f;
    int32_t Castle1FPSDefault = 0;  // frames per emulated second; 0 counts as 60
};

// The speed ladder: the next CyclesPerFrame after a window whose cycles were
// `ratio` times the board's real speed. The steps add up.
int32_t CastleSpeedStep(int32_t cyclesPerFrame, float ratio);

class CastleBoard final : public boards::LoopBoard<CastleBoard> {
  public:
    CastleBoard(CastleMachine machine, CastleServices services);
    CastleBoard(const CastleBoard&) = delete;
    CastleBoard& operator=(const CastleBoard&) = delete;

    // Board
    core::TechType Tech() const override { return core::TechType::CastleRev1E; }
    bool LoadROMs() override { return LoadCastle1ROM(); }
    void Reset() override { ResetCastle1(); }
    bool Start() override;
    boards::SliceEnd RunSlice() override;
    void SingleStep() override;
    // The board keeps no saved state: its loop keeps no save request.
    bool SavesState() const override { return false; }
    uint8_t Peek(uint16_t address) const override;
    std::vector<boards::NamedValue> Registers() const override;
    std::vector<boards::NamedValue> Counters() const override {
        return {{"irq_entries", irqEntries_}};
    }
    boards::CycleCount Cycles() const override {
        return {cpu_.regs.TotalCycles, int64_t{cpu6303::kTotalCyclesLimit} + 1};
    }
    // The image up to the end of the external RAM, addresses as indices:
    // the internal RAM at 0040-013F and the external RAM at 4000-47FF.
    std::span<const uint8_t> WorkRAM() const override {
        return {m_.Memory.RAMSpace.data(), kCastleRAMTop};
    }
    // The alphanumeric display's 16 characters as the peripherals viewer
    // mirrors them; nothing on this board writes them after a layout load.
    std::string DisplayText() const override;

    // castle_rom_loader.cpp
    bool LoadCastle1ROM();

    // castle_board.cpp
    void ResetCastle1();
    void InterruptsCastle1();
    void DoCastle1Interrupts();
    void DoCastle1NMI();
    void DoCastle1IRQ();

    // castle_memory_map.cpp
    [[gnu::always_inline]] uint8_t Castle1Read8(int32_t address) noexcept;
    uint16_t Castle1Read16(int32_t address) noexcept;
    void Castle1Write8(int32_t address, int32_t value) noexcept;
    void Castle1Write16(int32_t address, int32_t value) noexcept;
    static std::string Castle1ReadMemLookup(int32_t address);
    static std::string Castle1WriteMemLookup(int32_t address);

    // The watches and traces run whatever the Disable Debug box says; the
    // board looks at each access only while one of them is on. Taken again
    // at every slice, since the debugger changes them between slices.
    void RefreshDebugSwitches();

    // castle_debug.cpp
    // One instruction-trace entry: the registers after the instruction and
    // the mnemonic of the one that follows.
    void Castle1DoSuperTrace();
    // The debug refresh at every frame end, step, stop and reset: the
    // hardware view and the trace texts. The debug windows compare its
    // count with what they last took.
    void Castle1DisplayDebug();
    const CastleHardwareView& HardwareView() const { return view_; }
    // Runs the PIA pass, the poll and the strobe on every pass, as the
    // reference the settled shortcut is tested against.
    void SetEagerPasses(bool eager) { eagerPasses_ = eager; }

    // castle_peripherals.cpp
    void Castle1LampDispUpdate();

    // The machine's parts, for the debugger windows, tests and tools.
    CastleCPU& CPU() { return cpu_; }
    const CastleCPU& CPU() const { return cpu_; }
    chips::PIAm6821& PIA() { return pia_; }
    chips::PTMm6840& PTM() { return ptm_; }
    Castle1IRQState& Interrupts() { return irq_; }
    CastleLoopCounters& Loop() { return loop_; }
    const CastleLoopCounters& Loop() const { return loop_; }
    const CastleMachine& Machine() const { return m_; }
    bool ProgramLoaded() const { return programLoaded_; }
    int64_t IrqEntries() const { return irqEntries_; }
    int64_t FramesDrawn() const { return framesDrawn_; }

  private:
    friend struct CastleBus;
    friend class boards::LoopBoard<CastleBoard>;

    enum class PassEnd { Continue, EventPump, Stepped };

    PassEnd Pass();
    // Whether the passes ahead may be quiet ones: PIA 1 settled with no
    // request on, no NMI, and no trace, break, watch or single step. Only a
    // full pass's device work or the debugger between slices changes these.
    bool QuietPassesAllowed() const;
    // Passes as Pass makes them under those conditions, without the work
    // they make void, up to a frame's end (EventPump) or a halt or a zero
    // cycle step (Continue, the loop to look again).
    PassEnd QuietPasses();
    // The emulated second's count and the clock's retune, ahead of every step.
    void CountSecond(int32_t lastCycles);
    void Retune();
    void TrackStrobe();
    void StopPass();
    uint8_t ReadRegister(int32_t address) const;
    void WriteRegister(int32_t address, int32_t value);
    [[gnu::cold]] void ReadWatchesAndTrace(int32_t address, int32_t value);
    // The decoder, over the images the caller holds.
    [[gnu::always_inline]] uint8_t DecodeRead(const uint8_t* ram, const uint8_t* rom,
                                              int32_t address) noexcept;
    [[gnu::always_inline]] void DecodeWrite(uint8_t* ram, int32_t address, int32_t value) noexcept;
    [[gnu::cold]] void WriteWatchesAndTrace(int32_t address, int32_t value);

    CastleMachine m_;
    CastleServices s_;
    CastleBus bus_{*this, m_.Memory.RAMSpace.data(), m_.Memory.ROMSpace.data()};
    CastleCPU cpu_;
    chips::PIAm6821 pia_;
    chips::PTMm6840 ptm_;
    chips::LS138WithRetrigger ls138_;
    Castle1IRQState irq_;
    CastleLoopCounters loop_;
    platform::Clock::TimePoint windowStart_{};
    int32_t clockCountdown_ = 0;
    int64_t irqEntries_ = 0;
    int64_t framesDrawn_ = 0;
    CastleHardwareView view_;
    bool inLoop_ = false;
    // The watches and traces: looked at per access only while one is on.
    bool accessChecks_ = false;
    // PIA 1, the strobe and the interrupt sources as they stand this slice.
    bool devicesSettled_ = false;
    bool requestActive_ = false;
    bool eagerPasses_ = false;
};

inline bool InRAM(int32_t address) {
    return (address >= 0x4000 && address < 0x4800) || (address >= 0x0040 && address < 0x0140);
}

inline uint8_t CastleBoard::DecodeRead(const uint8_t* ram, const uint8_t* rom,
                                       int32_t address) noexcept {
    uint8_t value = 0;
    if (address >= 0x8000)
        value = rom[static_cast<size_t>(address)];
    else if (InRAM(address))
        value = ram[static_cast<size_t>(address)];
    else if (address < 0x28)
        value = ReadRegister(address);
    if (accessChecks_) [[unlikely]]
        ReadWatchesAndTrace(address, value);
    return value;
}

inline void CastleBoard::DecodeWrite(uint8_t* ram, int32_t address, int32_t value) noexcept {
    if (InRAM(address))
        ram[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
    else if (address < 0x28)
        WriteRegister(address, value & 0xFF);
    if (accessChecks_) [[unlikely]]
        WriteWatchesAndTrace(address, value & 0xFF);
}

inline uint8_t CastleBoard::Castle1Read8(int32_t address) noexcept {
    return DecodeRead(m_.Memory.RAMSpace.data(), m_.Memory.ROMSpace.data(), address);
}

inline uint16_t CastleBoard::Castle1Read16(int32_t address) noexcept {
    const int32_t high = Castle1Read8(address);
    return static_cast<uint16_t>((high << 8) | Castle1Read8((address + 1) & 0xFFFF));
}

inline void CastleBoard::Castle1Write8(int32_t address, int32_t value) noexcept {
    DecodeWrite(m_.Memory.RAMSpace.data(), address, value);
}

inline void CastleBoard::Castle1Write16(int32_t address, int32_t value) noexcept {
    Castle1Write8(address, (value >> 8) & 0xFF);
    Castle1Write8((address + 1) & 0xFFFF, value & 0xFF);
}

inline uint8_t CastleBus::Read8(uint16_t address) noexcept {
    return board.DecodeRead(ram, rom, address);
}
inline uint16_t CastleBus::Read16(uint16_t address) noexcept {
    const int32_t high = Read8(address);
    return static_cast<uint16_t>((high << 8) | Read8(static_cast<uint16_t>(address + 1)));
}
inline void CastleBus::Write8(uint16_t address, uint8_t value) noexcept {
    board.DecodeWrite(ram, address, value);
}
inline void CastleBus::Write16(uint16_t address, uint16_t value) noexcept {
    Write8(address, static_cast<uint8_t>(value >> 8));
    Write8(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

}  // namespace orvex::castle

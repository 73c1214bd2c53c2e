#pragma once
// The dot-matrix display board a Scorpion 2 machine may carry: its own 6809
// on 8 KB of RAM and up to 48 KB of visible program ROM, a 500-byte receive
// ring the main board fills, a Status latch the main board reads back, a
// 1000-cycle timer raising NMI, and a 21 x 9 byte frame the program fills
// and that is unpacked into 21 x 65 dots when a changed frame completes.
//
// Only the Scorpion 2 loop runs it, in turns of 50 cycles beside the main
// processor; the Scorpion 2 map feeds the ring and resets the board.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cpu6809/m6809.h"
#include "render/displays/board_views.h"

namespace orvex::core {
class MessageLog;
class ErrorList;
}  // namespace orvex::core
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::dotmatrix {

inline constexpr int32_t kRingSize = 500;
inline constexpr int32_t kFrameBytes = 189;
inline constexpr int32_t kRowBytes = 9;
inline constexpr int32_t kRows = 21;
inline constexpr int32_t kColumns = 65;
inline constexpr int32_t kDots = kRows * kColumns;
inline constexpr int32_t kRAMSize = 0x2000;
inline constexpr int32_t kNmiPeriod = 1000;
inline constexpr int32_t kTurnCycles = 50;
// A board stopped while the main processor runs on falls behind; a restart
// catches up at most one emulated second of it, so the debt can neither
// freeze the program on Go nor run past the counter's range.
inline constexpr int32_t kMaxTurnDebt = 2'000'000;
// A stopped board's parked turns: more than any run of the main board owes.
inline constexpr int32_t kParkedForever = 1 << 20;

// The board's I/O addresses and the names the traces give them.
inline constexpr int32_t kStatusPort = 0x2000;
inline constexpr int32_t kDisplayPort = 0x2800;
inline constexpr int32_t kReadBufPort = 0x3000;
inline constexpr int32_t kClearIrqPort = 0x3800;
std::string DotMatrixPortName(int32_t address);
// The trace views' names of the board's addresses.
std::string DotMatrixReadMemLookup(int32_t address);
std::string DotMatrixWriteMemLookup(int32_t address);

struct DotMatrixState {
    int32_t Running = 0;
    int32_t ReadPos = 0;
    int32_t WritePos = 0;
    std::array<int32_t, kRingSize> ReadBuf{};
    int32_t Status = 0;
    std::array<int32_t, kFrameBytes> FrameBuf{};
    render::DotMatrixView Dots{};
    int32_t FramePos = 0;
    int32_t RowByte = 0;
    int32_t Row = 0;
    int32_t FrameChanged = 0;
};

struct DotMatrixInterruptState {
    int32_t NmiTimer = 0;
    int32_t IrqRequest = 0;
    int32_t FirqRequest = 0;
    int32_t NmiRequest = 0;
    int32_t DataPending = 0;
    int32_t NmiLatch = 0;
    // Words of the interrupt record that this board never uses: a saved
    // state carries them, so a loaded state's values are saved again.
    int32_t SpareB = 0, UnusedFirqRequest = 0, PrevFirqLine = 0, PrevIrqLine = 0, SpareA = 0;
};

// What the board's debug refresh last wrote for the secondary debugger's
// trace panes; `Refreshes` counts the refreshes.
struct DotMatrixDebugView {
    std::string SuperTrace;
    std::string MemRdTrace;
    std::string MemWrTrace;
    int64_t Refreshes = 0;
};

class DotMatrixBoard;

struct DotMatrixBus {
    static constexpr bool kHeldByValue = true;
    DotMatrixBoard& board;
    uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
};

using DotMatrixCPU = cpu6809::M6809<DotMatrixBus, cpu6809::DotMatrixTraits>;

class DotMatrixBoard {
  public:
    DotMatrixBoard(core::MessageLog& log, debugger::DebuggerSettings& debug,
                   core::ErrorList& errors, platform::MessageBoxes& boxes);

    // ROM load: the layout's four file-name slots of the current profile,
    // in image order. An empty slot 0 disables the board; a named one fits
    // it. A missing or unreadable file or an image over 64 KB fails the
    // load (false) with a status line; the board then stays fitted with the
    // image it had, which its reset starts from.
    bool LoadDotMatrixROM(const std::filesystem::path& folder,
                          const std::array<std::string, 4>& names);
    // The emulator's clear between layouts.
    void ClearROM();
    // The secondary debugger's "ROM Clear": the image zeroed, the board
    // still fitted; a polling loop is found afresh.
    void ZeroROM();
    bool Enabled() const { return enabled_; }

    // The main board's side.
    void SendToDotMatrix(int32_t value);
    void ResetDotMatrix();
    int32_t Status() const { return state_.Status; }

    // One turn of the Scorpion 2 loop: steps the board until its slice
    // counter reaches 50, then takes 50 off it. Returns false when the
    // turn stopped the board (an error or a zero-cycle instruction).
    bool RunTurn();
    // Nothing of the debugger looks at either processor's steps or at this
    // board's accesses, and no interrupt entry halts: a turn may then run
    // at another point of the main processor's pass than the pass's end.
    bool Undebugged() const;
    // How many of the next turns would each be one skip of the polling loop
    // the program is parked in, the timer not reached: turns that change
    // nothing but the cycles, the timer and the loop's place, so the main
    // board may run them late. All of them while the processor is stopped;
    // none while eager, debugged, waiting or with an interrupt to take.
    int32_t ParkedTurns();
    // `turns` turns, as many RunTurn calls would leave the board: at once
    // when ParkedTurns covers them, else turn by turn.
    void RunParkedTurns(int32_t turns);
    // Eager: every instruction of a polling loop is stepped, the reference
    // the skipped loops are held to.
    void SetEager(bool eager) {
        eager_ = eager;
        Touched();
    }
    // How many times a polling loop was skipped ahead, and how many turns
    // ran late in one go.
    int64_t PollSkips() const { return pollSkips_; }
    int64_t LateTurns() const { return lateTurns_; }
    // The secondary debugger's Step ends once the board has run its one
    // instruction: the machine that runs the board is stopped with it.
    void SetMachineStop(std::function<void()> stopMachine) {
        stopMachine_ = std::move(stopMachine);
    }
    // Every stop of the machine, and a watch on the board, ends here.
    void Stop() {
        state_.Running = 0;
        cpu_.regs.Running = 0;
        Touched();
    }
    bool CpuRunning() const { return cpu_.regs.Running != 0; }
    bool BoardRunning() const { return state_.Running != 0; }
    void SetRunFlags(int32_t running, int32_t cpuRunning) {
        state_.Running = running;
        cpu_.regs.Running = cpuRunning;
        Touched();
    }

    // The secondary debugger's refresh: unless "Disable Debug" of the
    // board is ticked, the three trace texts from the second processor's
    // traces.
    void DisplayDebug();
    const DotMatrixDebugView& DebugView() const { return debugView_; }

    // The memory map, as the processor sees it.
    uint8_t DotMatrixRead8(int32_t address) noexcept;
    uint16_t DotMatrixRead16(int32_t address) noexcept;
    void DotMatrixWrite8(int32_t address, int32_t value) noexcept;
    void DotMatrixWrite16(int32_t address, int32_t value) noexcept;
    // The byte at an address without a side effect (the ring is not read).
    uint8_t Peek(int32_t address) const;
    // The processor's reads: program and RAM bytes straight from memory
    // while a turn runs with no watch or trace on the board. The inline
    // paths make no call but the one out-of-line slow path: a call on any
    // of their branches makes every step that reaches memory keep its
    // values in registers the call preserves, saved and restored on every
    // step.
    [[gnu::always_inline]] uint8_t BusRead8(int32_t address) noexcept {
        if (!turnHooks_) [[likely]] {
            if (address >= 0x4000) return rom_[static_cast<size_t>(address)];
            if (address < kRAMSize) return ram_[static_cast<size_t>(address)];
        }
        return SlowRead8(address);
    }
    // And its writes: RAM bytes straight to memory on the same terms; the
    // display port's bytes go straight to the frame out of line.
    [[gnu::always_inline]] void BusWrite8(int32_t address, int32_t value) noexcept {
        if (!turnHooks_ && address < kRAMSize) [[likely]] {
            ram_[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
            return;
        }
        SlowWrite8(address, value);
    }
    // A word wholly in ROM or wholly in RAM is read as its two bytes
    // inline; any other is one out-of-line call for both.
    [[gnu::always_inline]] uint16_t BusRead16(int32_t address) noexcept {
        if (!turnHooks_ && ((address >= 0x4000 && address < 0xFFFF) || address < kRAMSize - 1))
            [[likely]] {
            const uint8_t* at = (address >= 0x4000 ? rom_.data() : ram_.data()) + address;
            return static_cast<uint16_t>((at[0] << 8) | at[1]);
        }
        return SlowRead16(address);
    }
    // A word wholly in RAM is two stores; any other is one out-of-line call.
    [[gnu::always_inline]] void BusWrite16(int32_t address, int32_t value) noexcept {
        if (!turnHooks_ && address < kRAMSize - 1) [[likely]] {
            uint8_t* at = ram_.data() + address;
            at[0] = static_cast<uint8_t>(value >> 8);
            at[1] = static_cast<uint8_t>(value);
            return;
        }
        SlowWrite16(address, value);
    }

    void UnpackDisplay();
    void CheckInterrupts();
    void DoNMI();
    void DoIRQ();
    void DoFIRQ();

    // Whoever takes the board's parts to change them (a saved state's load,
    // the debugger, a test) may change what the parked count was found
    // from: it is found afresh.
    DotMatrixCPU& CPU() {
        Touched();
        return cpu_;
    }
    const DotMatrixCPU& CPU() const { return cpu_; }
    DotMatrixState& State() {
        Touched();
        return state_;
    }
    const DotMatrixState& State() const { return state_; }
    DotMatrixInterruptState& Interrupts() {
        Touched();
        return irq_;
    }
    const DotMatrixInterruptState& Interrupts() const { return irq_; }
    std::span<uint8_t> RAM() {
        Touched();
        return {ram_.data(), ram_.size()};
    }
    std::span<const uint8_t> RAM() const { return {ram_.data(), ram_.size()}; }
    const render::DotMatrixView& Dots() const { return state_.Dots; }
    int32_t ROMSize() const { return romSize_; }

  private:
    [[gnu::noinline]] uint8_t SlowRead8(int32_t address) noexcept;
    [[gnu::noinline]] uint16_t SlowRead16(int32_t address) noexcept;
    [[gnu::noinline]] void SlowWrite8(int32_t address, int32_t value) noexcept;
    [[gnu::noinline]] void SlowWrite16(int32_t address, int32_t value) noexcept;
    [[gnu::cold]] void ReadHooks(int32_t address, int32_t value);
    [[gnu::cold]] void WriteHooks(int32_t address, int32_t value);
    void DisplayByte(int32_t value);
    int32_t ReadRing();
    bool HooksOn() const;
    // Nothing of the debugger looks at the board's accesses or steps, or
    // at the main processor's instructions: what a parked turn and a skip
    // need of it, read in one go.
    bool DebugQuiet() const;
    // Anything that may change the board's registers, interrupt cells,
    // memory or mode ends the remembered parked count.
    void Touched() {
        parked_.known = false;
        parkedAt_ = nullptr;
    }
    struct PollLoop {
        int32_t pc = -1;  // where it was looked for, with dp
        int32_t dp = -1;
        bool found = false;
        int32_t head = 0;  // the TST, or the BRA of "BRA *"
        int32_t branchAt = 0;
        int32_t testCycles = 0;  // 0: "BRA *"
        int32_t ea = 0;
        bool exitOnZero = false;  // BNE: the loop ends on a zero byte
    };
    uint8_t PlainByte(int32_t address) const {
        address &= 0xFFFF;
        return address < kRAMSize ? ram_[static_cast<size_t>(address)]
                                  : rom_[static_cast<size_t>(address)];
    }
    // The opcodes a polling loop can stand at (BRA, BNE, BEQ, TST).
    static constexpr std::array<bool, 256> kPollOpcodes = [] {
        std::array<bool, 256> ops{};
        for (const int32_t op : {0x20, 0x26, 0x27, 0x7D, 0x0D}) ops[static_cast<size_t>(op)] = true;
        return ops;
    }();
    // Those, and the two that start a wait (SYNC, CWAI): the opcodes a run
    // of quick steps stops at, past its first step.
    static constexpr std::array<bool, 256> kCarefulOpcodes = [] {
        std::array<bool, 256> ops = kPollOpcodes;
        ops[0x13] = ops[0x3C] = true;
        return ops;
    }();
    // The opcodes a polling loop can stand at, looked at before anything
    // else so that other code pays one read.
    bool MayPoll(int32_t pc) const {
        if (pc >= kRAMSize && pc < 0x4000) return false;
        return kPollOpcodes[PlainByte(pc)];
    }
    static int32_t NotPollingKey(int32_t pc, int32_t dp) { return pc | dp << 16; }
    bool KnownNotPolling(int32_t pc, int32_t dp) const {
        return pc >= 0x4000 && notPolling_[static_cast<size_t>(pc & 15)] == NotPollingKey(pc, dp);
    }
    // A turn while the debugger looks at none of the board's steps.
    [[gnu::always_inline]] inline bool PlainTurn();
    // How a run of quick steps ended: short of the timer's deadline (at the
    // turn's end, a stop, or an opcode the quick steps leave), at it, or on
    // a step of no cycles (the board stopped).
    enum class Quick { Going, Deadline, NoCycles };
    [[gnu::always_inline]] inline Quick QuickSteps();
    // Nothing latched, pending, requested or awaited. Within a turn only an
    // interrupt check or a skip can end that: a step can clear the cells
    // (reading the ring, the acknowledge) but sets none, and only SYNC and
    // CWAI start a wait.
    bool Calm() const {
        const DotMatrixInterruptState& q = irq_;
        return (q.NmiLatch | q.DataPending | q.NmiRequest | q.FirqRequest | q.IrqRequest |
                cpu_.regs.CwaiWait | cpu_.regs.SyncWait) == 0;
    }
    // A step that counts no cycles would hold the turn for ever: the board
    // stops and says so.
    [[gnu::cold]] void ZeroCycles();
    PollLoop FindPollLoop(int32_t pc, int32_t dp) const;
    // The skip's conditions outside the loop itself: nothing to take, no
    // debugger looking.
    bool SkipAllowed() const;
    // The loop pc stands in, going round once more; null when there is
    // none or its branch would leave it.
    const PollLoop* TakenLoop();
    // Where pc is no loop found before: finds whether it is one.
    [[gnu::noinline]] bool LookForLoop();
    // The loop's steps from pc on: the first one's cycles and the next's.
    std::pair<int32_t, int32_t> LoopSteps(const PollLoop& loop) const;
    void AdvanceLoop(const PollLoop& loop, int32_t cycles);
    bool SkipPollingLoop();
    // The skip of a calm plain turn, whose conditions outside the loop hold.
    bool SkipCalmLoop();
    // The loop's steps to the end of the turn or to just before the
    // timer's deadline; false when not one fits.
    bool SkipLoop(const PollLoop& loop);
    // ParkedTurns, and the loop it found the board parked in (left alone
    // when there is none).
    int32_t ParkedTurns(const PollLoop*& loop);
    // The board's side of it, nothing of the debugger asked.
    int32_t FindParkedTurns(const PollLoop*& loop);
    // The count in a loop the board is parked in.
    int32_t CountParkedTurns(const PollLoop& loop) const;
    void CheckRegisters();
    void RecordTrace();

    core::MessageLog& log_;
    debugger::DebuggerSettings& debug_;
    core::ErrorList& errors_;
    platform::MessageBoxes& boxes_;
    std::function<void()> stopMachine_;
    DotMatrixDebugView debugView_;
    DotMatrixBus bus_{*this};
    DotMatrixCPU cpu_;
    DotMatrixState state_;
    DotMatrixInterruptState irq_;
    std::vector<uint8_t> ram_;
    std::vector<uint8_t> rom_;
    int32_t romSize_ = 0;
    bool enabled_ = false;
    bool eager_ = false;
    int64_t pollSkips_ = 0;
    int64_t lateTurns_ = 0;
    PollLoop pollLoop_;
    // ROM places found to be no polling loop, by pc and dp (a direct TST
    // reads through dp), so that the branches of busy code pay one look.
    std::array<int32_t, 16> notPolling_{};
    // Watches or traces look at every access; fixed for a turn, and on
    // outside turns so that every other read takes the full map.
    bool turnHooks_ = true;
    // The board's side of the last parked count, kept until a turn, a
    // late turn, a byte, a reset, a stop, a load or a taking of the board's
    // parts (Touched) could have changed it. The main board asks for the
    // count after a turn and runs the turns later: without it, each would
    // find the loop and count again.
    struct ParkedMemo {
        bool known = false;
        int32_t turns = 0;
        const PollLoop* loop = nullptr;
    };
    ParkedMemo parked_;
    // A plain turn that a skip of this loop ended left the board parked in
    // it, as FindParkedTurns would find: the count needs no look for it.
    const PollLoop* parkedAt_ = nullptr;
};

// Keeps the board's run flags as they stand across a stop of the main
// machine: a halt or the main debugger's Pause and Step stop the Scorpion 2
// alone, so Go runs the board again with it.
class KeepRunFlags {
  public:
    explicit KeepRunFlags(DotMatrixBoard& board)
        : board_(board),
          running_(board.BoardRunning() ? 1 : 0),
          cpuRunning_(board.CpuRunning() ? 1 : 0) {}
    ~KeepRunFlags() { board_.SetRunFlags(running_, cpuRunning_); }
    KeepRunFlags(const KeepRunFlags&) = delete;
    KeepRunFlags& operator=(const KeepRunFlags&) = delete;

  private:
    DotMatrixBoard& board_;
    int32_t running_;
    int32_t cpuRunning_;
};

[[gnu::always_inline]] inline uint8_t DotMatrixBus::Read8(uint16_t address) noexcept {
    return board.BusRead8(address);
}
[[gnu::always_inline]] inline uint16_t DotMatrixBus::Read16(uint16_t address) noexcept {
    return board.BusRead16(address);
}
[[gnu::always_inline]] inline void DotMatrixBus::Write8(uint16_t address, uint8_t value) noexcept {
    board.BusWrite8(address, value);
}
[[gnu::always_inline]] inline void DotMatrixBus::Write16(uint16_t address,
                                                         uint16_t value) noexcept {
    board.BusWrite16(address, value);
}

}  // namespace orvex::dotmatrix

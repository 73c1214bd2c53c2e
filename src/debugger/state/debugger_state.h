#pragma once
// The debugger settings that the processor cores, memory maps and run loops
// read on every access and instruction. The debugger windows write these
// plain values between emulation slices; the boards only read them, mark the
// first-use flags and push the traces.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "debugger/state/disassembly_tables.h"

namespace orvex::debugger {

// The value a page or data box holds for "*": any page, any value.
inline constexpr int32_t kAnyValue = 9999;
inline constexpr int32_t kWatchCount = 5;

// One read or write watch.
struct MemoryWatch {
    int32_t Enabled = 0;
    int32_t Address = 0;
    int32_t EndAddress = 0;
    int32_t IsRange = 0;  // the End box is not empty: Address..EndAddress inclusive
    int32_t Bank = kAnyValue;
    int32_t Data = kAnyValue;
    int32_t Not = 0;
};

// Whether a watch fires for one byte moved at an address while the board
// shows the given page. A 16-bit read asks once per byte with its first
// address.
constexpr bool WatchHits(const MemoryWatch& w, int32_t address, int32_t page, int32_t byte) {
    if (w.Enabled == 0) return false;
    const bool inAddress =
        w.IsRange != 0 ? (address >= w.Address && address <= w.EndAddress) : address == w.Address;
    if (!inAddress) return false;
    if (w.Bank != kAnyValue && w.Bank != page) return false;
    const bool match = w.Data == kAnyValue || w.Data == byte;
    return match != (w.Not != 0);
}

// One memory access of a read or write trace.
struct TraceEntry {
    int32_t PC = 0;
    int32_t Value = 0;
    int32_t Address = 0;
    int32_t TotalCycles = 0;
    int32_t Kind = 0;  // 0 a byte, 1 a 16-bit word read as one access
};

// One executed instruction of the instruction trace.
struct InstructionTrace {
    std::string_view Mnemonic;
    int32_t PC = 0;
    int32_t X = 0, Y = 0, U = 0, S = 0;
    int32_t A = 0, B = 0, DP = 0, CC = 0;
    int32_t TotalCycles = 0;
};

// The boxes take any number; a trace keeps at most this many entries
// beyond the newest, and a longer length reads as this one. A negative
// length stands: its pane shows the header alone.
inline constexpr int32_t kMaxTraceLen = 999;

constexpr int32_t ClampTraceLen(int32_t length) {
    return length > kMaxTraceLen ? kMaxTraceLen : length;
}

// A trace list: entry 0 the newest. The storage is made once, so a push
// never allocates; it is a ring, so a push moves no entries.
template <class Entry>
class TraceRing {
  public:
    TraceRing() : entries_(static_cast<size_t>(kMaxTraceLen) + 1) {}

    void Push(const Entry& e) {
        head_ = head_ == 0 ? entries_.size() - 1 : head_ - 1;
        entries_[head_] = e;
    }
    // Entry i (0 newest); i is clamped to the list.
    const Entry& At(int32_t i) const {
        const size_t k = static_cast<size_t>(i < 0 ? 0 : ClampTraceLen(i));
        return entries_[(head_ + k) % entries_.size()];
    }
    void Clear() {
        std::fill(entries_.begin(), entries_.end(), Entry{});
        head_ = 0;
    }

  private:
    std::vector<Entry> entries_;
    size_t head_ = 0;
};

// The three traces of one processor.
struct ProcessorTraces {
    TraceRing<TraceEntry> Reads;
    TraceRing<TraceEntry> Writes;
    TraceRing<InstructionTrace> Instructions;
};

// Settings of one debugged processor. Flags hold 0 for off, non-zero for on.
struct DebuggerState {
    static constexpr int32_t kAnyBank = kAnyValue;

    int32_t CoreErrors = 0;
    int32_t GeneralErrors = 0;
    std::array<MemoryWatch, kWatchCount> ReadWatches{};
    std::array<MemoryWatch, kWatchCount> WriteWatches{};
    int32_t BreakOpcodeEnabled = 0;
    int32_t BreakOpcodeValue = 0;
    int32_t BreakOpcodePage = 0;  // 0 page 0, 1 after prefix 0x10, 2 after prefix 0x11
    int32_t BreakPCEnabled = 0;
    int32_t BreakPCAddress = 0;
    int32_t BreakPCBank = kAnyBank;
    int32_t BreakCyclesEnabled = 0;
    int32_t BreakCyclesValue = 0;
    int32_t RTrace = 0;
    int32_t WTrace = 0;
    int32_t STrace = 0;
    // The highest index each trace shows, at most kMaxTraceLen; below 0
    // none is shown.
    int32_t RTraceLen = 14;
    int32_t WTraceLen = 14;
    int32_t STraceLen = 4;
    int32_t OpcodeFirstUse = 0;
    int32_t AddressFirstUse = 0;
    int32_t LockMemViewToPC = 0;
    int32_t LockToSelect = 0;  // 0 Custom, 1 PC, 2 X, 3 Y, 4 U, 5 S
    int32_t MemViewPage = 0;
    int32_t CustomAddress = 0;
    int32_t LockToBank = 0;
    int32_t LockDisAsmToPC = 0;

    // True when any per-instruction check may fire, so that a core with every
    // box clear pays one well-predicted branch per instruction.
    bool AnyInstructionCheck() const {
        return (BreakOpcodeEnabled | BreakPCEnabled | BreakCyclesEnabled | OpcodeFirstUse) != 0;
    }
    // True when the memory map must look at an access.
    bool AnyAccessCheck() const {
        if ((RTrace | WTrace) != 0) return true;
        for (const MemoryWatch& w : ReadWatches)
            if (w.Enabled != 0) return true;
        for (const MemoryWatch& w : WriteWatches)
            if (w.Enabled != 0) return true;
        return false;
    }
};

// First-use flags of one opcode value (three pages) and of the indexed
// postbyte of the same value. 0 = not reported yet.
struct OpcodeUsageEntry {
    int32_t Page0 = 0;
    int32_t Page10 = 0;
    int32_t Page11 = 0;
    int32_t Postbyte = 0;
};

using OpcodeUsage = std::array<OpcodeUsageEntry, 256>;

// Everything the cores, maps and loops consult, one object per emulator.
struct DebuggerSettings {
    DebuggerState MainDebugState;
    DebuggerState SecondDebugState;
    OpcodeUsage MainOpcodeUsage{};
    // The second processor's table is cleared by nothing: it keeps its marks
    // until the program ends.
    OpcodeUsage SecondOpcodeUsage{};
    // Element 0 the main processor, element 1 the dot-matrix processor; the
    // start-up sequence ticks the "Disable Debug" boxes that set them.
    std::array<int32_t, 2> DebugDisabled{};
    ProcessorTraces MainTraces;
    ProcessorTraces SecondTraces;

    // Shared by both windows. The interrupt halts compare with 1.
    int32_t HaltOnIRQ = 0;
    int32_t HaltOnFIRQ = 0;
    int32_t HaltOnNMI = 0;
    // Entries 1-4: "MPU PIA", "Snd PIA", "Timer 1", "Timer 2" (entry 0 unused).
    std::array<int32_t, 5> HaltIrqSource{};
    int32_t HaltFF = 0;
    // The second window's Step: stop after the next instruction of the
    // second processor.
    int32_t SingleStepSecond = 0;
    int32_t PeripheralsViewerEnabled = 0;

    // The mnemonics and lengths the listings and traces read; each board
    // reset writes its processor family's entries.
    DisassemblyTables Tables;

    // Clears the main processor's first-use flags; every board reset calls it.
    void INITDebug();
    // The emulator clear: the debugger's settings and traces outlive the
    // layout, but a second-processor step that no board served would stop
    // the next machine after its display board's first instruction.
    void DropPendingStep() { SingleStepSecond = 0; }
};

}  // namespace orvex::debugger
